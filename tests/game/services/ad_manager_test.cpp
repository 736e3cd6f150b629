// The advertising manager against a real remote configuration service fetching from 127.0.0.1: the seven
// identifiers, the single kept manager, and the four requests it passes to the ads kit.
#include "game/services/ad_manager.h"

#include <gtest/gtest.h>

#include "content/scenes.h"
#include "content/services_content.h"
#include "engine/kits/ads_kit.h"
#include "engine/net/remote_config.h"
#include "engine/net/test_support.h"
#include "game/services/fakes.h"

namespace rumble {
namespace {

using nettest::LogCapture;

// Each key has a value of its own, so a key read into the wrong field fails the comparison instead
// of matching by chance.
const char* kAllSeven = R"({"BrisaBannerID":"bb","BrisaInterstitialID":"bi","BrisaRewaredID":"br",
  "CorvoAppID":"ca","CorvoBannerID":"cb","CorvoInterstitialID":"ci","CorvoRewaredID":"cr"})";

// Every test gets a local HTTP server, a fresh data directory and a fake ads kit. The world is
// held by pointer so that a test, or TearDown, can end it at a chosen moment.
struct AdManagerTest : ::testing::Test {
  nettest::TestHttpServer server;
  std::string dir = nettest::makeTempDir();
  std::shared_ptr<fakes::Ads> ads = std::make_shared<fakes::Ads>();
  std::unique_ptr<World> world = std::make_unique<World>();

  void SetUp() override {
    // Clears what an earlier test left in the shared Services. It comes before the setters below,
    // because a reset after them would drop the services just installed.
    Services::reset();
    HttpRemoteConfig::Options o;
    o.endpoint = server.url("/config");
    o.dataDir = dir;
    Services::setRemoteConfig(std::make_shared<HttpRemoteConfig>(o));
    Services::setAds(ads);
    world->registerScene("Boot", [](World& w) { content::addBootServices(w); });
    // Calling the same content function twice puts two managers into one scene load, a case that
    // reloading "Boot" does not cover.
    world->registerScene("TwoManagers", [](World& w) {
      content::addBootServices(w);
      content::addBootServices(w);
    });
    world->registerScene("MenuScene", [](World& w) { w.createObject("Menu"); });
  }
  void TearDown() override {
    // The world goes first, so its objects are torn down while the services they use are still
    // installed.
    world.reset();
    Services::reset();
  }
  // Runs frames until `done` holds; the wait is for the server's answer, which comes in real time.
  bool framesUntil(const std::function<bool()>& done) {
    // A frame runs before each check, so at least one frame passes even if `done` already holds on
    // entry.
    return nettest::pumpUntil([&] {
      world->frame(1.0 / 60);
      return done();
    });
  }
  // The kit's initialise call serves as the sign that the fetch has ended, because the manager
  // makes it after a failure as well as after a success. Once the count is above zero the wait is
  // over at once, so tests that fetch again wait for a count of 2 themselves. The checks are
  // EXPECT because ASSERT cannot be used in a function that returns a value; callers assert the
  // returned pointer instead.
  AdMAnagerRemote* bootAndFetch() {
    EXPECT_TRUE(world->loadSceneNow("Boot"));
    EXPECT_TRUE(framesUntil([&] { return ads->initializeCalls > 0; }));
    return AdMAnagerRemote::instance();
  }
};

TEST_F(AdManagerTest, FetchFillsTheSevenFieldsAndInitialisesTheKitOnce) {
  server.route("/config", {200, kAllSeven});
  AdMAnagerRemote* m = bootAndFetch();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->BrisaBannerID, "bb");
  EXPECT_EQ(m->BrisaInterstitialID, "bi");
  EXPECT_EQ(m->BrisaRewaredID, "br");
  EXPECT_EQ(m->CorvoAppID, "ca");
  EXPECT_EQ(m->CorvoBannerID, "cb");
  EXPECT_EQ(m->CorvoInterstitialID, "ci");
  EXPECT_EQ(m->CorvoRewaredID, "cr");
  // Half a second of further frames gives a repeated fetch or a second initialise call the chance
  // to show up in the two counts below.
  for (int i = 0; i < 30; ++i) world->frame(1.0 / 60);
  EXPECT_EQ(ads->initializeCalls, 1);
  EXPECT_EQ(server.hits("/config"), 1);
}

TEST_F(AdManagerTest, MissingCorvoAppIdLeavesItEmptyAndReadsTheOthers) {
  // Six of the seven keys are present. The gap must leave only its own field empty and not stop
  // the reading of the keys around it.
  server.route("/config", {200, R"({"BrisaBannerID":"bb","BrisaInterstitialID":"bi","BrisaRewaredID":"br",
    "CorvoBannerID":"cb","CorvoInterstitialID":"ci","CorvoRewaredID":"cr"})"});
  AdMAnagerRemote* m = bootAndFetch();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->CorvoAppID, "");
  EXPECT_EQ(m->BrisaBannerID, "bb");
  EXPECT_EQ(m->CorvoRewaredID, "cr");
}

TEST_F(AdManagerTest, FailedFetchStillAsksTheKitToInitialise) {
  // Stopping the server before the scene loads makes the fetch fail. bootAndFetch still returns,
  // since a failed completion also leads to the initialise call.
  server.stop();
  AdMAnagerRemote* m = bootAndFetch();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->BrisaBannerID, "");
  EXPECT_EQ(ads->initializeCalls, 1);
}

TEST_F(AdManagerTest, SecondManagerDestroysItselfAndStartsOneMoreFetch) {
  server.route("/config", {200, kAllSeven});
  AdMAnagerRemote* kept = bootAndFetch();
  ASSERT_TRUE(kept);
  // The address of the object is remembered so that the reload can be shown to keep the same
  // object, not an equal replacement.
  GameObject* keptObject = &kept->gameObject();

  // The boot scene is loaded again: its copy of the manager goes, the kept one survives the change.
  server.route("/config", {200, R"({"BrisaBannerID":"bb2"})"});
  ASSERT_TRUE(world->loadSceneNow("Boot"));
  EXPECT_EQ(AdMAnagerRemote::instance(), kept);
  // The first boot made the count 1, and the fetch started by the reload brings it to 2 when it
  // completes. Waiting for this also means the fields have been read again before they are
  // checked.
  ASSERT_TRUE(framesUntil([&] { return ads->initializeCalls == 2; }));
  EXPECT_EQ(server.hits("/config"), 2);
  EXPECT_EQ(world->findObjectsOfType<AdMAnagerRemote>().size(), 1u);
  EXPECT_EQ(&AdMAnagerRemote::instance()->gameObject(), keptObject);
  // The kept manager read the seven keys again.
  EXPECT_EQ(kept->BrisaBannerID, "bb2");
  // This was "ca" after the first fetch. The second answer lacks the key, so the field is
  // overwritten with the empty default and not left at its old value.
  EXPECT_EQ(kept->CorvoAppID, "");
}

TEST_F(AdManagerTest, TwoInOneSceneKeepTheFirstAndFetchTwice) {
  server.route("/config", {200, kAllSeven});
  ASSERT_TRUE(world->loadSceneNow("TwoManagers"));
  // The instance is read before any frame has run, so the choice between the two managers is
  // already made when the load returns. It is compared again below, after both fetches are done.
  AdMAnagerRemote* kept = AdMAnagerRemote::instance();
  ASSERT_TRUE(kept);
  ASSERT_TRUE(framesUntil([&] { return ads->initializeCalls == 2; }));
  EXPECT_EQ(world->findObjectsOfType<AdMAnagerRemote>().size(), 1u);
  EXPECT_EQ(AdMAnagerRemote::instance(), kept);
  EXPECT_EQ(server.hits("/config"), 2);
}

TEST_F(AdManagerTest, SurvivesSceneChangesAndReadsAsNoneOnceDestroyed) {
  server.route("/config", {200, kAllSeven});
  AdMAnagerRemote* m = bootAndFetch();
  ASSERT_TRUE(m);
  // Unlike loadSceneNow, this only asks for the change; the frame after it carries it out, which
  // the scene name confirms.
  world->loadScene("MenuScene");
  world->frame(1.0 / 60);
  ASSERT_EQ(world->sceneName(), "MenuScene");
  EXPECT_EQ(AdMAnagerRemote::instance(), m);
  // The frame that follows lets the destruction take place before the instance is read.
  world->destroy(m->gameObject());
  world->frame(1.0 / 60);
  EXPECT_EQ(AdMAnagerRemote::instance(), nullptr);
  // The instance pointer is static and could outlive the world, so it is read once more with no
  // world left.
  world.reset();
  EXPECT_EQ(AdMAnagerRemote::instance(), nullptr);
}

// The server is stopped because the identifiers do not matter here: the test looks at what the
// manager logs and what it asks of the kit.
TEST_F(AdManagerTest, EachOperationIsOneErrorLineAndOneKitRequest) {
  server.stop();
  ASSERT_TRUE(world->loadSceneNow("Boot"));
  AdMAnagerRemote* m = AdMAnagerRemote::instance();
  ASSERT_TRUE(m);
  LogCapture log;
  // Before the first fetch completes: one request to a kit that is not ready, not repeated later.
  m->showBanner();
  ASSERT_TRUE(framesUntil([&] { return ads->initializeCalls > 0; }));
  m->hideBanner();
  m->showInterstitial();
  m->showRewardedVideo();
  // The fake builds "banner:top:standard" from the position and format it was given, so this
  // checks the arguments as well as the order. The single banner entry also shows that the early
  // request was not sent again once the kit was ready.
  EXPECT_EQ(ads->requests,
            (std::vector<std::string>{"banner:top:standard", "hide", "interstitial", "video"}));
  // One line for each of the four operations. The count is taken before the close callback below
  // adds its own line, and it leaves no room for an error line from the failed fetch.
  EXPECT_EQ(log.lines(LogLevel::Error).size(), 4u);
  EXPECT_TRUE(log.contains("banner is showed now...", LogLevel::Error));
  EXPECT_TRUE(log.contains("banner is hided now...", LogLevel::Error));
  EXPECT_TRUE(log.contains("interstitial is showed now...", LogLevel::Error));
  EXPECT_TRUE(log.contains("video showed...", LogLevel::Error));

  // The fake keeps this callback only if it was initialised when the request came, which the wait
  // above ensured. Calling it plays the user closing the ad.
  ASSERT_TRUE(ads->pendingInterstitial);
  ads->pendingInterstitial();
  EXPECT_TRUE(log.contains("interstitialclosed...", LogLevel::Error));
}

// How the video ended, and the text the log line must contain for it.
struct RewardCase {
  bool completed;
  const char* line;
};
// GoogleTest finds this overload by argument type and uses it to print a readable case in its
// output instead of raw bytes.
void PrintTo(const RewardCase& c, std::ostream* os) {
  *os << (c.completed ? "Watched" : "ClosedEarly");
}
// The base fixture is already a Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
struct RewardedVideo : AdManagerTest, ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedVideo, IsOnlyLoggedAndGrantsNothing) {
  server.stop();
  // Both values are stored before the video, so a reward of any size or a level change would show
  // as a difference at the end.
  Services::store().setInt("TotalReward", 120);
  Services::store().setInt("currentLevel", 3);
  AdMAnagerRemote* m = bootAndFetch();
  ASSERT_TRUE(m);
  // The capture starts after the fetch is over, so the single Info line expected below can only
  // come from the video.
  LogCapture log;
  m->showRewardedVideo();
  ASSERT_TRUE(ads->pendingVideo);
  ads->pendingVideo(GetParam().completed, "Brisa");
  auto info = log.lines(LogLevel::Info);
  ASSERT_EQ(info.size(), 1u);
  EXPECT_NE(info[0].find(GetParam().line), std::string::npos) << info[0];
  EXPECT_EQ(Services::store().getInt("TotalReward", 0), 120);
  EXPECT_EQ(Services::store().getInt("currentLevel", 0), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, RewardedVideo,
                         ::testing::Values(RewardCase{true, "Closed rewarded from: Brisa -> Completed True"},
                                           RewardCase{false,
                                                      "Closed rewarded from: Brisa -> Completed False"}));

// With the real kit: its adapters take the manager's identifiers as they stand when the first fetch
// completes, and later fetches reach only the fields.
TEST_F(AdManagerTest, RealKitAdaptersKeepTheIdentifiersOfTheFirstFetch) {
  HouseAdsKit::Options o;
  o.world = world.get();
  o.identifiers = content::adManagerIdentifiers();
  auto kit = std::make_shared<HouseAdsKit>(o);
  // Replaces the fake from SetUp before the scene is loaded. The fake's counter then stays at 0,
  // which is why this test waits on the real kit and not through bootAndFetch.
  Services::setAds(kit);
  server.route("/config", {200, kAllSeven});
  ASSERT_TRUE(world->loadSceneNow("Boot"));
  ASSERT_TRUE(framesUntil([&] { return kit->isInitialized(); }));
  EXPECT_EQ(kit->brisa().unitId(AdFormat::Banner), "bb");
  EXPECT_EQ(kit->corvo().appId(), "ca");

  server.route("/config", {200, R"({"BrisaBannerID":"new"})"});
  ASSERT_TRUE(world->loadSceneNow("Boot"));
  // The kit is already initialised from the first round, so the changed field is the sign that the
  // second fetch has arrived.
  ASSERT_TRUE(framesUntil([&] { return AdMAnagerRemote::instance()->BrisaBannerID == "new"; }));
  EXPECT_EQ(kit->brisa().unitId(AdFormat::Banner), "bb");

  // A video watched to the end through the kit's overlay.
  LogCapture log;
  AdMAnagerRemote::instance()->showRewardedVideo();
  ASSERT_TRUE(kit->overlay());
  // 301 frames of 1/60 s come to about 5.02 s, just past the five seconds that 300 frames would
  // give.
  for (int i = 0; i < 301; ++i) world->frame(1.0 / 60);
  EXPECT_TRUE(log.contains("Closed rewarded from: Brisa -> Completed True", LogLevel::Info));
  world.reset();  // the overlay goes with its world, before the kit
}

}  // namespace
}  // namespace rumble
