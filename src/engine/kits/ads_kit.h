#pragma once
// The ads mediation kit: our own house ads (promoting Street Rumble's fighters), served through two network
// adapters, Brisa and Corvo. Each adapter copies its identifiers once, when the kit initialises, from the
// advertising manager's fields (handed over as a function so the engine does not depend on game code), and
// serves a format only when it has a unit id for it. Ads are shown on a persistent overlay canvas; a request
// the kit cannot serve shows nothing and calls nothing back. No ad changes coins or progress.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/scene.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace rumble {

// The advertising manager's seven identifiers, as the adapters read them.
struct AdNetworkIds {
  std::string BrisaBannerID;
  std::string BrisaInterstitialID;
  std::string BrisaRewaredID;
  std::string CorvoAppID;
  std::string CorvoBannerID;
  std::string CorvoInterstitialID;
  std::string CorvoRewaredID;
};

enum class AdFormat { Banner, Interstitial, Rewarded };

class AdNetworkAdapter {
 public:
  AdNetworkAdapter(std::string name, bool needsAppId) : name_(std::move(name)), needsAppId_(needsAppId) {}
  const std::string& name() const { return name_; }
  void configure(std::string appId, std::string banner, std::string interstitial, std::string rewarded);
  bool canServe(AdFormat format) const;
  const std::string& unitId(AdFormat format) const;
  const std::string& appId() const { return appId_; }

 private:
  std::string name_;
  bool needsAppId_;
  std::string appId_, banner_, interstitial_, rewarded_;
};

// The overlay that shows the kit's ads; "Close" and "Finish" let a scenario end the ad on screen. While an
// interstitial or a video covers the screen the game clock holds (the caller's own steps have run at once;
// only game time waits), and the video counts down in real time.
class AdOverlay : public Component {
  RUMBLE_COMPONENT(AdOverlay)
 public:
  enum class Showing { Nothing, Interstitial, Video };

  Ref<GameObject> bannerStrip;
  Ref<Text> bannerText;
  Ref<GameObject> adPanel;
  Ref<Text> adTitle;
  Ref<Text> adBody;
  Ref<Text> adNetwork;
  Ref<Text> countdown;
  Ref<GameObject> closeButton;
  double videoSeconds = 5;
  std::function<void()> onFrame;  // the kit's own per-frame work (a banner waiting to go up)

  void update() override;
  void onDestroy() override;

  // The close button: ends an interstitial, or a video before its end.
  void Close();
  // Ends the ad on screen as if watched to the end.
  void Finish();

  Showing showing() const { return showing_; }
  bool bannerShown() const { return bannerStrip && bannerStrip->activeSelf(); }
  double videoRemaining() const { return remaining_; }

  void showBanner(AdsKit::BannerPosition position, AdsKit::BannerFormat format, const std::string& network,
                  const std::string& line);
  void hideBanner();
  void showInterstitial(const std::string& network, const std::string& title, const std::string& body,
                        std::function<void()> onClosed);
  void showVideo(const std::string& network, const std::string& title, const std::string& body,
                 std::function<void(bool, std::string)> onClosed);

  static void reflect(Reflect<AdOverlay>& r) {
    r.op("Close", &AdOverlay::Close).op("Finish", &AdOverlay::Finish);
  }

 private:
  void end(bool watched);
  // A full-screen ad holds the game clock: the level's time is not spent under it.
  void holdClock(bool hold);
  bool holding_ = false;
  Showing showing_ = Showing::Nothing;
  double remaining_ = 0;
  std::string network_;
  std::function<void()> onInterstitialClosed_;
  std::function<void(bool, std::string)> onVideoClosed_;
};

class HouseAdsKit final : public AdsKit {
 public:
  struct Options {
    World* world = nullptr;                     // where the overlay lives; none: nothing is ever shown
    std::function<AdNetworkIds()> identifiers;  // the advertising manager's fields at the moment of the call
    std::function<bool()> mayServe;             // consent obtained or not required; none: always
    double videoSeconds = 5;                    // real time until a video counts as watched
    int sortOrder = 1000;                       // above every screen of the game
  };
  static constexpr const char* kOverlayName = "AdOverlay";

  explicit HouseAdsKit(Options options);
  ~HouseAdsKit() override;

  void initialize() override;
  bool isInitialized() const override { return initialized_; }
  void showBanner(BannerPosition position, BannerFormat format) override;
  void hideBanner() override;
  void showInterstitial(std::function<void()> onClosed) override;
  void showRewardedVideo(std::function<void(bool completed, std::string network)> onClosed) override;

  const AdNetworkAdapter& brisa() const { return brisa_; }
  const AdNetworkAdapter& corvo() const { return corvo_; }
  // The overlay, built on first use; null without a world.
  AdOverlay* overlay();

 private:
  // The adapter that will serve `format`, or null when the kit may not or cannot serve it.
  const AdNetworkAdapter* pick(AdFormat format) const;
  void serveWantedBanner();
  struct WantedBanner {
    BannerPosition position;
    BannerFormat format;
  };
  std::optional<WantedBanner> wantedBanner_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::string nextPromotion(std::string* body);

  Options options_;
  bool initialized_ = false;
  AdNetworkAdapter brisa_{"Brisa", false};
  AdNetworkAdapter corvo_{"Corvo", true};
  Ref<AdOverlay> overlay_;
  std::size_t promo_ = 0;
};

}  // namespace rumble
