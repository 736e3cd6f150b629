#pragma once
// The advertising manager: the single way the game shows ads. One manager lives on an object of the boot
// scene and is kept across every scene change; a later copy removes itself. Callers reach it only through
// AdMAnagerRemote::instance() and skip their ad request when it reads as none.
#include <string>

#include "platform/scene.h"
#include "platform/services.h"

namespace rumble {

class AdMAnagerRemote : public Component {
  RUMBLE_COMPONENT(AdMAnagerRemote)
 public:
  // Empty records handed to every fetch.
  struct UserAttributes {};
  struct AppAttributes {};

  // Ad unit identifiers, refreshed by every completed fetch; the kit's adapters copy them when it
  // initialises. Each is named after its remote configuration key, spelling and all ("Rewared"): the
  // configuration that is served uses these keys, and a key spelt right would find nothing.
  std::string BrisaBannerID;
  std::string BrisaInterstitialID;
  std::string BrisaRewaredID;
  std::string CorvoAppID;
  std::string CorvoBannerID;
  std::string CorvoInterstitialID;
  std::string CorvoRewaredID;

  // The kept manager, or null (also once its object has been destroyed).
  static AdMAnagerRemote* instance();

  void awake() override;
  void onDestroy() override;

  void showBanner();
  void hideBanner();
  void showInterstitial();
  void showRewardedVideo();

  // Called by the remote configuration service and the ads kit.
  void onConfigFetched(const RemoteConfig::Response& response);
  void onInterstitialClosed();
  void onRewardedClosed(bool completed, const std::string& advertiser);

  static void reflect(Reflect<AdMAnagerRemote>& r) {
    r.op("showBanner", &AdMAnagerRemote::showBanner)
        .op("hideBanner", &AdMAnagerRemote::hideBanner)
        .op("showInterstitial", &AdMAnagerRemote::showInterstitial)
        .op("showRewardedVideo", &AdMAnagerRemote::showRewardedVideo);
  }

 private:
  static Ref<AdMAnagerRemote>& instanceRef();
  RemoteConfig* registeredWith_ = nullptr;  // the service holding our fetch handler, if any
  int fetchHandlerId_ = -1;
};

}  // namespace rumble
