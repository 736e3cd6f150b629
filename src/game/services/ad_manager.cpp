/*
 * Keeps one manager subscribed to the remote configuration service and passes ad requests on to
 * the ads kit. awake makes the first instance the kept one and subscribes it before asking for a
 * fetch; the completed fetch fills in the identifiers and then initialises the kit. Callbacks
 * given to the services carry a life token, so one that arrives after the manager is gone does
 * nothing.
 */
#include "game/services/ad_manager.h"

#include "platform/log.h"
#include "platform/world.h"

namespace rumble {

Ref<AdMAnagerRemote>& AdMAnagerRemote::instanceRef() {
  static Ref<AdMAnagerRemote> kept;
  return kept;
}

AdMAnagerRemote* AdMAnagerRemote::instance() {
  return instanceRef().get();
}

void AdMAnagerRemote::awake() {
  if (!instance()) {
    instanceRef() = Ref<AdMAnagerRemote>(this);
    world().dontDestroyOnLoad(gameObject());
    registeredWith_ = &Services::remoteConfig();
    // The handler may outlive us inside the service; the life token makes it a no-op then.
    fetchHandlerId_ =
        registeredWith_->addFetchCompleted([life = lifeToken(), this](const RemoteConfig::Response& r) {
          if (!life.expired()) onConfigFetched(r);
        });
  } else {
    // A later copy never subscribes, so its registeredWith_ stays null and its onDestroy leaves
    // the kept manager's handler in place. It still goes on to the fetch below, whose completion
    // refreshes the kept manager's identifiers.
    world().destroy(gameObject());
  }
  // Both attribute records are empty, so the service's fetch takes none.
  Services::remoteConfig().fetch();
}

void AdMAnagerRemote::onDestroy() {
  // The stored pointer is compared with the current service before it is used: if the service has
  // been replaced, the old one is not touched and the handler id is not handed to the wrong one.
  if (registeredWith_ && registeredWith_ == &Services::remoteConfig())
    registeredWith_->removeFetchCompleted(fetchHandlerId_);
  registeredWith_ = nullptr;
}

void AdMAnagerRemote::onConfigFetched(const RemoteConfig::Response&) {
  RemoteConfig& rc = Services::remoteConfig();
  BrisaBannerID = rc.getString("BrisaBannerID", "");
  BrisaInterstitialID = rc.getString("BrisaInterstitialID", "");
  BrisaRewaredID = rc.getString("BrisaRewaredID", "");
  CorvoAppID = rc.getString("CorvoAppID", "");
  CorvoBannerID = rc.getString("CorvoBannerID", "");
  CorvoInterstitialID = rc.getString("CorvoInterstitialID", "");
  CorvoRewaredID = rc.getString("CorvoRewaredID", "");
  // Comes after the assignments because the kit's adapters copy the identifiers as it initialises.
  // It runs again on each completed fetch.
  Services::ads().initialize();
}

// The "... now" lines are trace lines, at error level and in the wording the game has always logged.
void AdMAnagerRemote::showBanner() {
  logError("banner is showed now...");
  Services::ads().showBanner(AdsKit::BannerPosition::Top, AdsKit::BannerFormat::Standard);
}

void AdMAnagerRemote::hideBanner() {
  logError("banner is hided now...");
  Services::ads().hideBanner();
}

void AdMAnagerRemote::showInterstitial() {
  logError("interstitial is showed now...");
  Services::ads().showInterstitial([life = lifeToken(), this] {
    if (!life.expired()) onInterstitialClosed();
  });
}

void AdMAnagerRemote::showRewardedVideo() {
  logError("video showed...");
  Services::ads().showRewardedVideo([life = lifeToken(), this](bool completed, std::string network) {
    if (!life.expired()) onRewardedClosed(completed, network);
  });
}

void AdMAnagerRemote::onInterstitialClosed() {
  logError("interstitialclosed...");
}

void AdMAnagerRemote::onRewardedClosed(bool completed, const std::string& advertiser) {
  logInfo("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
}

}  // namespace rumble
