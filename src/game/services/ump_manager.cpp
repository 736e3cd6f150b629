/*
 * Runs consent gathering as a chain of SDK callbacks: update, load, show, then load again after a
 * dismissal. The chain ends when a load finds the status no longer Required. An error at any step
 * is logged and also ends it, with no retry here. Each callback captures a life token beside the
 * raw this pointer and tests it before touching the object.
 */
#include "game/services/ump_manager.h"

#include "platform/log.h"

namespace rumble {

void UmpManager::start() {
  ConsentSdk::DebugSettings debugSettings;
  debugSettings.geography = ConsentSdk::DebugGeography::EEA;
  debugSettings.testDeviceHashedIds = {"TEST-DEVICE-HASHED-ID"};
  ConsentSdk::RequestParameters request;
  request.tagForUnderAgeOfConsent = false;
  request.debugSettings = debugSettings;
  // The SDK may answer after this scene is gone; the life token drops such late answers.
  Services::consent().requestConsentInfoUpdate(request,
                                               [life = lifeToken(), this](const ConsentSdk::Error* error) {
                                                 if (!life.expired()) onConsentInfoUpdated(error);
                                               });
}

void UmpManager::onConsentInfoUpdated(const ConsentSdk::Error* error) {
  if (error) {
    logError(error->toString());
    return;
  }
  if (Services::consent().isConsentFormAvailable()) loadConsentForm();
}

void UmpManager::loadConsentForm() {
  Services::consent().loadConsentForm(
      [life = lifeToken(), this](std::shared_ptr<ConsentSdk::Form> form, const ConsentSdk::Error* error) {
        if (!life.expired()) onConsentFormLoaded(std::move(form), error);
      });
}

void UmpManager::onConsentFormLoaded(std::shared_ptr<ConsentSdk::Form> form, const ConsentSdk::Error* error) {
  if (error) {
    logError(error->toString());
    return;
  }
  // Stored before the status test, so form() can also return a form that was not shown because
  // consent was not required.
  consentForm = std::move(form);
  if (Services::consent().consentStatus() == ConsentSdk::Status::Required && consentForm) {
    consentForm->show([life = lifeToken(), this](const ConsentSdk::Error* e) {
      if (!life.expired()) onConsentFormDismissed(e);
    });
  }
}

void UmpManager::onConsentFormDismissed(const ConsentSdk::Error* error) {
  if (error) {
    logError(error->toString());
    return;
  }
  // Loading again leads back to the status test in onConsentFormLoaded, which decides whether the
  // player sees another form.
  loadConsentForm();
}

}  // namespace rumble
