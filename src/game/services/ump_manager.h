#pragma once
// Consent gathering: at every start of its scene, updates the consent information, loads the consent form
// when one is offered, and shows it for as long as the consent SDK says consent is required.
#include <memory>

#include "platform/scene.h"
#include "platform/services.h"

namespace rumble {

class UmpManager : public Component {
  RUMBLE_COMPONENT(UmpManager)
 public:
  void start() override;

  void onConsentInfoUpdated(const ConsentSdk::Error* error);
  void loadConsentForm();
  void onConsentFormLoaded(std::shared_ptr<ConsentSdk::Form> form, const ConsentSdk::Error* error);
  void onConsentFormDismissed(const ConsentSdk::Error* error);

  // The form last loaded, or null before the first successful load.
  const std::shared_ptr<ConsentSdk::Form>& form() const { return consentForm; }

  static void reflect(Reflect<UmpManager>& r) { r.op("loadConsentForm", &UmpManager::loadConsentForm); }

 private:
  std::shared_ptr<ConsentSdk::Form> consentForm;
};

}  // namespace rumble
