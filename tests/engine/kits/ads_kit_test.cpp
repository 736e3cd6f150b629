// The house-ads mediation kit: adapters configured once at initialisation, the waterfall between Brisa and
// Corvo, the consent gate, and the overlay that shows banners, interstitials and rewarded videos.
#include "engine/kits/ads_kit.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/world.h"

namespace rumble {
namespace {

constexpr double kDt = 1.0 / 60.0;

AdNetworkIds allIds() {
  return {"b-ban", "b-int", "b-rew", "c-app", "c-ban", "c-int", "c-rew"};
}

struct AdsKitTest : ::testing::Test {
  World world;
  AdNetworkIds ids = allIds();
  bool allowed = true;
  std::unique_ptr<HouseAdsKit> kit;
  void SetUp() override {
    world.registerScene("A", [](World&) {});
    world.registerScene("B", [](World&) {});
    world.loadSceneNow("A");
    HouseAdsKit::Options o;
    o.world = &world;
    o.identifiers = [this] { return ids; };
    o.mayServe = [this] { return allowed; };
    kit = std::make_unique<HouseAdsKit>(o);
  }
  void TearDown() override { kit.reset(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kDt);
  }
};

TEST_F(AdsKitTest, AdaptersCopyTheFieldsAtTheFirstInitialisationOnly) {
  kit->initialize();
  EXPECT_EQ(kit->brisa().unitId(AdFormat::Banner), "b-ban");
  EXPECT_EQ(kit->brisa().unitId(AdFormat::Rewarded), "b-rew");
  EXPECT_EQ(kit->corvo().appId(), "c-app");
  EXPECT_EQ(kit->corvo().unitId(AdFormat::Interstitial), "c-int");
  ids.BrisaBannerID = "changed";
  ids.CorvoAppID = "changed";
  kit->initialize();
  EXPECT_EQ(kit->brisa().unitId(AdFormat::Banner), "b-ban");
  EXPECT_EQ(kit->corvo().appId(), "c-app");
}

struct WaterfallCase {
  const char* name;
  AdNetworkIds ids;
  std::optional<std::string> network;  // who serves the rewarded video, none when nobody can
};
void PrintTo(const WaterfallCase& c, std::ostream* os) {
  *os << c.name;
}
struct Waterfall : AdsKitTest, ::testing::WithParamInterface<WaterfallCase> {};

TEST_P(Waterfall, ServesOnlyWithAUnitIdAndCorvoOnlyWithItsAppId) {
  ids = GetParam().ids;
  kit->initialize();
  std::optional<std::string> servedBy;
  kit->showRewardedVideo([&](bool, std::string network) { servedBy = network; });
  bool onScreen = kit->overlay()->showing() == AdOverlay::Showing::Video;
  EXPECT_EQ(onScreen, GetParam().network.has_value());
  kit->overlay()->Finish();
  EXPECT_EQ(servedBy, GetParam().network);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Waterfall,
    ::testing::Values(
        WaterfallCase{"BrisaFirst", allIds(), "Brisa"},
        WaterfallCase{"CorvoWhenBrisaHasNoUnit", {"", "", "", "c-app", "", "", "c-rew"}, "Corvo"},
        WaterfallCase{"CorvoNeedsItsAppId", {"", "", "", "", "c-ban", "c-int", "c-rew"}, std::nullopt},
        WaterfallCase{"NothingConfigured", {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsKitTest, RequestsItCannotServeShowNothingAndCallNothingBack) {
  int calls = 0;
  // Not initialised yet.
  kit->showBanner(AdsKit::BannerPosition::Top, AdsKit::BannerFormat::Standard);
  kit->showInterstitial([&] { ++calls; });
  kit->showRewardedVideo([&](bool, std::string) { ++calls; });
  auto onScreen = [&] {
    GameObject* o = world.find(HouseAdsKit::kOverlayName);
    return o && (o->findChild("Banner")->activeSelf() || o->findChild("AdPanel")->activeSelf());
  };
  EXPECT_FALSE(onScreen()) << "nothing is put on screen";
  // Initialised, but consent is not there.
  allowed = false;
  kit->initialize();
  kit->showInterstitial([&] { ++calls; });
  kit->showRewardedVideo([&](bool, std::string) { ++calls; });
  frames(400);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(onScreen());
  // Full-screen requests are not kept for later; the banner is (below).
  allowed = true;
  frames(1);
  EXPECT_EQ(kit->overlay()->showing(), AdOverlay::Showing::Nothing);
}

// A banner asked for before the kit was ready, or before consent, goes up once it can; hiding it first
// drops the wish. (The manager asks once, as it should; the kit keeps the request, as a real one would.)
TEST_F(AdsKitTest, ABannerAskedForBeforeTheKitIsReadyShowsOnceItIs) {
  kit->showBanner(AdsKit::BannerPosition::Top, AdsKit::BannerFormat::Standard);
  frames(10);
  allowed = false;
  kit->initialize();
  frames(10);
  EXPECT_FALSE(kit->overlay()->bannerShown()) << "consent is still outstanding";
  allowed = true;
  frames(1);
  EXPECT_TRUE(kit->overlay()->bannerShown());
  kit->hideBanner();
  frames(10);
  EXPECT_FALSE(kit->overlay()->bannerShown()) << "shown once, not again after a hide";

  // Asked for and then hidden before the kit could serve: never shown.
  allowed = false;
  kit->showBanner(AdsKit::BannerPosition::Top, AdsKit::BannerFormat::Standard);
  kit->hideBanner();
  allowed = true;
  frames(10);
  EXPECT_FALSE(kit->overlay()->bannerShown());
}

// Under an interstitial or a video the game clock holds: waits in game time do not run out under an ad,
// while the video counts its five seconds in real time.
TEST_F(AdsKitTest, AFullScreenAdHoldsTheGameClock) {
  kit->initialize();
  struct Case {
    const char* name;
    std::function<void()> show;
    std::function<void()> close;
  } cases[] = {{"interstitial", [&] { kit->showInterstitial([] {}); }, [&] { kit->overlay()->Close(); }},
               {"video", [&] { kit->showRewardedVideo([](bool, std::string) {}); }, [] {}}};
  for (const Case& c : cases) {
    const double before = world.clock().time();
    const double realBefore = world.clock().realTime();
    c.show();
    frames(240);
    EXPECT_EQ(world.clock().time(), before) << c.name << ": no game time under the ad";
    EXPECT_NEAR(world.clock().realTime() - realBefore, 4.0, 1e-6) << c.name;
    EXPECT_EQ(world.clock().timeScale(), 1) << c.name << ": the time scale is the game's own";
    frames(61);  // the video ends by itself at 5 s
    c.close();
    EXPECT_EQ(kit->overlay()->showing(), AdOverlay::Showing::Nothing) << c.name;
    EXPECT_LE(world.clock().time() - before, 1.0 / 60 + 1e-6) << c.name << ": at most the frame it ended in";
    const double after = world.clock().time();
    frames(60);
    EXPECT_NEAR(world.clock().time() - after, 1.0, 1e-6) << c.name << ": the clock runs again";
  }
}

TEST_F(AdsKitTest, BannerSitsAtTheTopAndSurvivesSceneChangesUntilHidden) {
  kit->initialize();
  kit->showBanner(AdsKit::BannerPosition::Top, AdsKit::BannerFormat::Standard);
  AdOverlay* ov = kit->overlay();
  ASSERT_TRUE(ov && ov->bannerShown());
  Rect r = ov->bannerStrip->getComponent<Image>()->screenRect({1920, 1080});
  EXPECT_FLOAT_EQ(r.y, 0);
  EXPECT_LT(r.w, 1920) << "the standard format is not stretched";
  EXPECT_NE(ov->bannerText->text.find("Street Rumble"), std::string::npos);
  world.loadSceneNow("B");
  ASSERT_EQ(kit->overlay(), ov);
  EXPECT_TRUE(ov->bannerShown());
  kit->hideBanner();
  EXPECT_FALSE(ov->bannerShown());
  kit->hideBanner();  // nothing on screen: no harm
  EXPECT_FALSE(ov->bannerShown());
}

TEST_F(AdsKitTest, InterstitialClosesByItsCloseButtonAndCallsBackOnce) {
  kit->initialize();
  int closed = 0;
  kit->showInterstitial([&] { ++closed; });
  AdOverlay* ov = kit->overlay();
  ASSERT_EQ(ov->showing(), AdOverlay::Showing::Interstitial);
  EXPECT_TRUE(ov->adPanel->activeInHierarchy());
  // A second full-screen request while one is up is not served.
  int other = 0;
  kit->showInterstitial([&] { ++other; });
  frames(600);
  EXPECT_EQ(closed, 0) << "an interstitial stays until closed";
  ASSERT_TRUE(ov->closeButton->getComponent<Button>()->press());
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(ov->adPanel->activeInHierarchy());
  ov->Close();
  EXPECT_EQ(closed, 1);
}

struct VideoCase {
  const char* name;
  float timeScale;
  int frames;          // of 1/60 s real time before the action
  const char* action;  // "" (just wait), "Close" or "Finish", called by name
  std::optional<bool> completed;
};
void PrintTo(const VideoCase& c, std::ostream* os) {
  *os << c.name;
}
struct Video : AdsKitTest, ::testing::WithParamInterface<VideoCase> {};

TEST_P(Video, EndsWatchedAfterFiveSecondsOfRealTimeOrEarlyByClose) {
  kit->initialize();
  world.clock().setTimeScale(GetParam().timeScale);
  std::optional<bool> completed;
  std::string network;
  int calls = 0;
  kit->showRewardedVideo([&](bool c, std::string n) {
    completed = c;
    network = n;
    ++calls;
  });
  frames(GetParam().frames);
  if (*GetParam().action) {
    std::string err;
    EXPECT_TRUE(kit->overlay()->call(GetParam().action, {}, &err)) << err;
  }
  EXPECT_EQ(completed, GetParam().completed);
  EXPECT_LE(calls, 1);
  if (completed) {
    EXPECT_EQ(network, "Brisa");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Video,
                         ::testing::Values(VideoCase{"NotYetAtFourSeconds", 1, 240, "", std::nullopt},
                                           VideoCase{"WatchedAtFiveSeconds", 1, 301, "", true},
                                           VideoCase{"PausedGameDoesNotHoldIt", 0, 301, "", true},
                                           VideoCase{"ClosedEarly", 1, 120, "Close", false},
                                           VideoCase{"FinishedByScenario", 1, 1, "Finish", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsKitTest, AClosingCallbackCanAskForTheNextAdAtOnce) {
  kit->initialize();
  int second = 0;
  kit->showInterstitial([&] { kit->showInterstitial([&] { ++second; }); });
  kit->overlay()->Close();
  EXPECT_EQ(kit->overlay()->showing(), AdOverlay::Showing::Interstitial);
  kit->overlay()->Close();
  EXPECT_EQ(second, 1);
}

TEST_F(AdsKitTest, FullScreenAdSitsAboveEverythingAndSwallowsPresses) {
  kit->initialize();
  GameObject& menu = world.createObject("Menu");
  menu.addComponent<Canvas>().sortOrder = 10;
  GameObject& play = world.createObject("Play", &menu);
  auto& btn = play.addComponent<Button>();
  btn.layout = UiLayout::fill();
  kit->showInterstitial([] {});
  auto hits = ui::buttonsAt(world, {960, 540}, {1920, 1080});
  ASSERT_FALSE(hits.empty());
  EXPECT_NE(hits.back(), &btn);
  EXPECT_EQ(hits.back()->canvas(), kit->overlay()->gameObject().getComponent<Canvas>());
}

}  // namespace
}  // namespace rumble
