/*
 * Serves the game's own promotions as banners, interstitials and rewarded videos. A request goes
 * to the kit, which picks the first network able to serve the format, builds the overlay if there
 * is none yet, takes the next promotion and hands both to the overlay. The overlay then owns the
 * full-screen ad: it holds the game clock, counts a video down, and on closing releases the clock
 * before it calls the caller back. Full-screen requests that cannot be served are dropped, while a
 * banner request is kept and tried again each frame until it can go up or is hidden.
 */
#include "engine/kits/ads_kit.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/log.h"
#include "platform/world.h"

namespace rumble {

// --- adapters -------------------------------------------------------------------------------------

void AdNetworkAdapter::configure(std::string appId, std::string banner, std::string interstitial,
                                 std::string rewarded) {
  appId_ = std::move(appId);
  banner_ = std::move(banner);
  interstitial_ = std::move(interstitial);
  rewarded_ = std::move(rewarded);
}

const std::string& AdNetworkAdapter::unitId(AdFormat format) const {
  switch (format) {
    case AdFormat::Banner:
      return banner_;
    case AdFormat::Interstitial:
      return interstitial_;
    case AdFormat::Rewarded:
      return rewarded_;
  }
  // Reached only by a value outside the enum; the function returns a reference, so it must still
  // name a living string.
  return banner_;
}

bool AdNetworkAdapter::canServe(AdFormat format) const {
  // An adapter that needs an app id serves nothing without one, even when all its unit ids are
  // filled in.
  if (needsAppId_ && appId_.empty()) return false;
  return !unitId(format).empty();
}

// --- overlay --------------------------------------------------------------------------------------

void AdOverlay::update() {
  // Runs before the check below, so a waiting banner is served on frames with no ad on screen too.
  if (onFrame) onFrame();
  if (showing_ != Showing::Video) return;
  // Real time: a paused game does not hold the video.
  remaining_ -= world().clock().unscaledDeltaTime();
  // Rounded up, so 4.2 seconds left reads "5" and "1" stays until the time is out; the max keeps
  // the last frame's overshoot from showing a negative number.
  if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(std::max(remaining_, 0.0))));
  if (remaining_ <= 0) end(true);
}

// With nothing on screen this does nothing. For a video the callback gets false; an interstitial's
// callback takes no result, so Close and Finish are the same to it.
void AdOverlay::Close() {
  if (showing_ != Showing::Nothing) end(false);
}

void AdOverlay::Finish() {
  if (showing_ != Showing::Nothing) end(true);
}

// Passes on changes only, so end() and onDestroy() can both release without a second setHeld call
// reaching the clock.
void AdOverlay::holdClock(bool hold) {
  if (hold == holding_) return;
  holding_ = hold;
  world().clock().setHeld(hold);
}

// If the overlay goes while an ad is up, the clock would otherwise stay held with nothing left to
// release it. The closing callbacks are not called here.
void AdOverlay::onDestroy() {
  holdClock(false);
}

// The one way a full-screen ad ends. The state is cleared, the clock released and the panel hidden
// before any callback runs, so a callback that asks for another ad finds showing_ at Nothing and
// is not refused.
void AdOverlay::end(bool watched) {
  Showing was = showing_;
  showing_ = Showing::Nothing;
  remaining_ = 0;
  holdClock(false);
  if (adPanel) adPanel->setActive(false);
  // Taken out first: a closing callback may ask for the next ad at once.
  auto interstitialDone = std::move(onInterstitialClosed_);
  auto videoDone = std::move(onVideoClosed_);
  // A moved-from std::function may still hold something, so both are emptied explicitly.
  onInterstitialClosed_ = nullptr;
  onVideoClosed_ = nullptr;
  if (was == Showing::Interstitial && interstitialDone) interstitialDone();
  // The name is copied into the callback's by-value argument before its body runs, so a new ad
  // started in there may overwrite network_.
  if (was == Showing::Video && videoDone) videoDone(watched, network_);
}

void AdOverlay::showBanner(AdsKit::BannerPosition position, AdsKit::BannerFormat format,
                           const std::string& network, const std::string& line) {
  if (!bannerStrip) return;
  auto* img = bannerStrip->getComponent<Image>();
  // Used for both points of the layout below, so the strip sits against the top edge at 0 and the
  // bottom edge at 1.
  float y = position == AdsKit::BannerPosition::Top ? 0.f : 1.f;
  if (img) {
    if (format == AdsKit::BannerFormat::Standard) {
      img->layout = UiLayout::at({0.5f, y}, {960, 110}, {}, {0.5f, y});
    } else {
      img->layout = {{0, y}, {1, y}, {0.5f, y}, {}, {0, 110}};
    }
  }
  if (bannerText) bannerText->text = line + "   Ad - " + network;
  bannerStrip->setActive(true);
}

void AdOverlay::hideBanner() {
  if (bannerStrip) bannerStrip->setActive(false);
}

void AdOverlay::showInterstitial(const std::string& network, const std::string& title,
                                 const std::string& body, std::function<void()> onClosed) {
  // Expects no other full-screen ad to be up, which the kit checks first; a second call would
  // replace the waiting callback without calling it.
  showing_ = Showing::Interstitial;
  network_ = network;
  onInterstitialClosed_ = std::move(onClosed);
  if (adTitle) adTitle->text = title;
  if (adBody) adBody->text = body;
  if (adNetwork) adNetwork->text = "Ad - " + network;
  // update() counts down only for a video, so an interstitial stays until Close or Finish and has
  // no number to show.
  if (countdown) countdown->gameObject().setActive(false);
  if (adPanel) adPanel->setActive(true);
  holdClock(true);
}

void AdOverlay::showVideo(const std::string& network, const std::string& title, const std::string& body,
                          std::function<void(bool, std::string)> onClosed) {
  showing_ = Showing::Video;
  network_ = network;
  remaining_ = videoSeconds;
  onVideoClosed_ = std::move(onClosed);
  if (adTitle) adTitle->text = title;
  if (adBody) adBody->text = body;
  if (adNetwork) adNetwork->text = "Rewarded ad - " + network;
  if (countdown) {
    // An earlier interstitial may have hidden it.
    countdown->gameObject().setActive(true);
    countdown->text = std::to_string(static_cast<int>(std::ceil(videoSeconds)));
  }
  if (adPanel) adPanel->setActive(true);
  holdClock(true);
}

// --- kit ------------------------------------------------------------------------------------------

namespace {

Text& addAdText(World& w, GameObject& parent, const char* name, UiLayout layout, float size,
                Color color = {1, 1, 1, 1}) {
  GameObject& o = w.createObject(name, &parent);
  Text& t = o.addComponent<Text>("", size);
  t.layout = layout;
  t.color = color;
  return t;
}

struct Promotion {
  const char* title;
  const char* body;
};
// House ads: the game promotes itself.
constexpr Promotion kPromotions[] = {
    {"STREET RUMBLE", "New fighters are waiting in the shop. Punch, kick and throw cars!"},
    {"STREET RUMBLE: MISSION 4", "Twenty levels, four missions. How far can your fighter go?"},
    {"STREET RUMBLE FIGHTERS", "Unlock every brawler and clear the streets before the clock runs out."},
};

}  // namespace

HouseAdsKit::HouseAdsKit(Options options) : options_(std::move(options)) {}

// The overlay is kept across scene loads, so the kit has to remove it itself.
HouseAdsKit::~HouseAdsKit() {
  // A live overlay means its world is still there.
  if (AdOverlay* o = overlay_.get()) o->world().destroy(o->gameObject());
}

void HouseAdsKit::initialize() {
  if (initialized_) return;
  // Set before the end of this method, because pick() refuses everything until it is true and the
  // waiting banner could not go up.
  initialized_ = true;
  AdNetworkIds ids = options_.identifiers ? options_.identifiers() : AdNetworkIds{};
  // Brisa is built as needing no app id, so the empty one does not stop it from serving.
  brisa_.configure("", ids.BrisaBannerID, ids.BrisaInterstitialID, ids.BrisaRewaredID);
  corvo_.configure(ids.CorvoAppID, ids.CorvoBannerID, ids.CorvoInterstitialID, ids.CorvoRewaredID);
  // Which network can serve which format; the unit ids themselves stay out of the log.
  auto formats = [](const AdNetworkAdapter& a) {
    std::string f;
    if (a.canServe(AdFormat::Banner)) f += " banner";
    if (a.canServe(AdFormat::Interstitial)) f += " interstitial";
    if (a.canServe(AdFormat::Rewarded)) f += " rewarded";
    return f.empty() ? std::string(" nothing") : f;
  };
  logInfo("ads kit: initialised; Brisa serves" + formats(brisa_) + ", Corvo serves" + formats(corvo_));
  // Puts up a banner that was asked for before the kit was ready.
  serveWantedBanner();
}

const AdNetworkAdapter* HouseAdsKit::pick(AdFormat format) const {
  if (!initialized_) return nullptr;
  // Asked on every request, so a change of consent counts from the next one; an ad already on
  // screen is not taken down.
  if (options_.mayServe && !options_.mayServe()) return nullptr;
  // A plain waterfall: Brisa first, Corvo when Brisa has nothing for the format.
  if (brisa_.canServe(format)) return &brisa_;
  // For example, with no Brisa rewarded id, a video goes to Corvo if Corvo has both its app id and
  // a rewarded id.
  if (corvo_.canServe(format)) return &corvo_;
  return nullptr;
}

std::string HouseAdsKit::nextPromotion(std::string* body) {
  // One counter serves all formats: with three promotions the calls give 0, 1, 2, 0, so a banner
  // followed by an interstitial shows two different ones.
  const Promotion& p = kPromotions[promo_++ % std::size(kPromotions)];
  if (body) *body = p.body;
  return p.title;
}

AdOverlay* HouseAdsKit::overlay() {
  if (overlay_) return overlay_.get();
  if (!options_.world) return nullptr;
  World& w = *options_.world;
  GameObject& root = w.createObject(kOverlayName);
  auto& canvas = root.addComponent<Canvas>();
  canvas.sortOrder = options_.sortOrder;
  AdOverlay& ov = root.addComponent<AdOverlay>();
  ov.videoSeconds = options_.videoSeconds;

  GameObject& banner = w.createObject("Banner", &root);
  auto& strip = banner.addComponent<Image>(Color{0.98f, 0.74f, 0.12f, 1});
  strip.layout = UiLayout::at({0.5f, 0}, {960, 110}, {}, {0.5f, 0});
  strip.cornerRadius = 8;
  ov.bannerText = &addAdText(w, banner, "Text", UiLayout::fill({16, 8}), 34, {0.07f, 0.07f, 0.1f, 1});
  banner.setActive(false);
  ov.bannerStrip = &banner;

  GameObject& panel = w.createObject("AdPanel", &root);
  auto& back = panel.addComponent<Image>(Color{0.05f, 0.05f, 0.08f, 0.97f});
  back.layout = UiLayout::fill();
  back.bleed = true;  // over the whole screen, a wide phone's corners too
  // Swallows presses so nothing of the game underneath is pressed while an ad is up.
  GameObject& blocker = w.createObject("Blocker", &panel);
  auto& block = blocker.addComponent<Button>();
  block.layout = UiLayout::fill();
  block.bleed = true;
  block.color = {0, 0, 0, 0};
  block.pressedColor = {0, 0, 0, 0};
  block.bind([] {});
  ov.adTitle =
      &addAdText(w, panel, "Title", UiLayout::at({0.5f, 0.3f}, {1600, 120}), 84, {0.98f, 0.74f, 0.12f, 1});
  ov.adBody = &addAdText(w, panel, "Body", UiLayout::at({0.5f, 0.5f}, {1500, 200}), 44);
  ov.adNetwork = &addAdText(w, panel, "Network", UiLayout::at({0, 1}, {500, 60}, {24, -24}, {0, 1}), 28,
                            {0.72f, 0.75f, 0.82f, 1});
  ov.countdown = &addAdText(w, panel, "Countdown", UiLayout::at({0, 0}, {140, 100}, {40, 40}, {0, 0}), 64);
  GameObject& close = w.createObject("CloseButton", &panel);
  auto& closeLook = close.addComponent<Image>(Color{0.88f, 0.2f, 0.18f, 1});
  closeLook.layout = UiLayout::at({1, 0}, {120, 120}, {-40, 40}, {1, 0});
  // Half of the 120 side, which makes the button a disc.
  closeLook.cornerRadius = 60;
  auto& closeBtn = close.addComponent<Button>();
  // The same layout as the image, so the area that takes the press matches what is seen.
  closeBtn.layout = closeLook.layout;
  closeBtn.color = closeLook.color;
  // Bound by name: it must match the "Close" registered in AdOverlay::reflect.
  closeBtn.bind(ov, "Close");
  closeBtn.cancel = true;
  addAdText(w, close, "Label", UiLayout::fill(), 56).text = "X";
  ov.closeButton = &close;
  panel.setActive(false);
  ov.adPanel = &panel;

  w.dontDestroyOnLoad(root);
  overlay_ = &ov;
  return &ov;
}

void HouseAdsKit::showBanner(BannerPosition position, BannerFormat format) {
  // A banner asked for before the kit is ready (or may serve) is shown once it is, as a mediation kit
  // loads one and puts it up when it arrives; hiding the banner drops the wish.
  wantedBanner_ = WantedBanner{position, format};
  serveWantedBanner();
  // Not up yet (the kit not ready, consent outstanding): the overlay asks again each frame.
  if (wantedBanner_ && options_.world)
    if (AdOverlay* ov = overlay(); ov && !ov->onFrame) {
      // The overlay may still hold this hook when the kit is gone; alive_ dies with the kit, so
      // the expired pointer keeps the hook from using a dangling this. Once set, the hook stays
      // and costs one check of the wish per frame.
      std::weak_ptr<bool> alive = alive_;
      ov->onFrame = [this, alive] {
        if (!alive.expired()) serveWantedBanner();
      };
    }
}

void HouseAdsKit::serveWantedBanner() {
  if (!wantedBanner_) return;
  const AdNetworkAdapter* net = pick(AdFormat::Banner);
  // With no network to serve it the wish is left in place for the next try.
  AdOverlay* ov = net ? overlay() : nullptr;
  if (!ov) return;
  const WantedBanner wanted = *wantedBanner_;
  // Dropped before showing; otherwise the frame hook would serve it again each frame and run
  // through the promotions.
  wantedBanner_.reset();
  const BannerPosition position = wanted.position;
  const BannerFormat format = wanted.format;
  std::string body;
  nextPromotion(&body);
  ov->showBanner(position, format, net->name(), "Street Rumble: " + body);
}

void HouseAdsKit::hideBanner() {
  wantedBanner_.reset();
  // Uses overlay_ and not overlay(), so hiding never builds an overlay.
  if (AdOverlay* ov = overlay_.get()) ov->hideBanner();
}

void HouseAdsKit::showInterstitial(std::function<void()> onClosed) {
  const AdNetworkAdapter* net = pick(AdFormat::Interstitial);
  AdOverlay* ov = net ? overlay() : nullptr;
  if (!ov || ov->showing() != AdOverlay::Showing::Nothing) return;  // one full-screen ad at a time
  // body is constructed before title's initialiser runs, so its address is valid there; swapping
  // the two would break this.
  std::string body, title = nextPromotion(&body);
  ov->showInterstitial(net->name(), title, body, std::move(onClosed));
}

void HouseAdsKit::showRewardedVideo(std::function<void(bool, std::string)> onClosed) {
  const AdNetworkAdapter* net = pick(AdFormat::Rewarded);
  AdOverlay* ov = net ? overlay() : nullptr;
  // A request made while another ad is up is dropped, not queued, and leaves the promotion counter
  // alone.
  if (!ov || ov->showing() != AdOverlay::Showing::Nothing) return;
  std::string body, title = nextPromotion(&body);
  ov->showVideo(net->name(), title, body, std::move(onClosed));
}

}  // namespace rumble
