/*
 * Builds the four outside services from one set of options and registers each in Services, the
 * consent SDK ahead of the ads kit because the kit's permission check reads the consent status.
 */
#include "engine/kits/install.h"

#include "engine/kits/app_services.h"
#include "engine/kits/consent_sdk.h"
#include "engine/net/http.h"
#include "engine/net/remote_config.h"

namespace rumble {

void installServices(const ServiceOptions& options) {
  // libcurl's global set-up must come before the first worker thread.
  net::globalInit();

  net::HttpRules rules;
  rules.connectTimeoutMs = options.connectTimeoutMs;
  rules.totalTimeoutMs = options.totalTimeoutMs;
  rules.caFile = options.caFile;

  HttpRemoteConfig::Options rc;
  rc.endpoint = options.configUrl;
  rc.dataDir = options.dataDir;
  rc.rules = rules;
  Services::setRemoteConfig(std::make_shared<HttpRemoteConfig>(rc));

  LocalConsentSdk::Options co;
  co.world = options.world;
  co.dataDir = options.dataDir;
  co.deviceHashedId = options.consentDeviceId;
  co.inEea = options.playerInEea;
  auto consent = std::make_shared<LocalConsentSdk>(co);
  Services::setConsent(consent);

  HouseAdsKit::Options ao;
  ao.world = options.world;
  ao.identifiers = options.adIdentifiers;
  std::weak_ptr<LocalConsentSdk> weakConsent = consent;
  // Asked through a weak pointer, so the ads kit does not keep the consent SDK alive; once that is
  // gone the reply is no. Undetermined and Required hold ads back, while a declined answer counts
  // as Obtained and lets them through.
  ao.mayServe = [weakConsent] {
    auto c = weakConsent.lock();
    if (!c) return false;
    auto s = c->consentStatus();
    return s == ConsentSdk::Status::Obtained || s == ConsentSdk::Status::NotRequired;
  };
  Services::setAds(std::make_shared<HouseAdsKit>(ao));

  DesktopAppServices::Options app;
  app.packageIdentifier = options.packageIdentifier;
  app.storeHost = options.storeHost;
  app.opener = options.linkOpener;
  // Set field by field, so the other limits from defaultPictureRules stay in force.
  app.pictureRules.connectTimeoutMs = options.connectTimeoutMs;
  app.pictureRules.totalTimeoutMs = options.totalTimeoutMs;
  app.pictureRules.caFile = options.caFile;
  Services::setApp(std::make_shared<DesktopAppServices>(app));
}

}  // namespace rumble
