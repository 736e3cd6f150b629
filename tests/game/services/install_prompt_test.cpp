// The install prompt: shown from remote configuration and the saved answer, its three buttons, and the
// picture downloaded at each creation. The content's own prompt (canvas, popup, icon) is what is tested.
#include <gtest/gtest.h>

#include "content/scenes.h"
#include "engine/core/files.h"
#include "engine/net/http.h"
#include "engine/net/remote_config.h"
#include "engine/net/test_support.h"
#include "game/services/fakes.h"
#include "game/services/install_manager.h"

namespace rumble {
namespace {

// The prompt comes from the same content function the game uses, while the app services and remote
// configuration are fakes the test can set and read.
struct InstallPromptTest : ::testing::Test {
  std::shared_ptr<fakes::App> app = std::make_shared<fakes::App>();
  std::shared_ptr<fakes::Config> config = std::make_shared<fakes::Config>();
  std::unique_ptr<World> world = std::make_unique<World>();

  void SetUp() override {
    Services::reset();
    Services::setApp(app);
    Services::setRemoteConfig(config);
    world->registerScene("MenuScene", [](World& w) { content::addMenuServices(w); });
    world->registerScene("Other", [](World&) {});
  }
  void TearDown() override {
    // The world ends before the services are cleared, so the prompt's objects never outlive what
    // they talk to.
    world.reset();
    Services::reset();
  }
  // Loads the menu and runs one frame, so the prompt has set itself up before a test looks at it.
  // Configuration and saved values must therefore be in place before this call.
  InstallManager* openMenu() {
    EXPECT_TRUE(world->loadSceneNow("MenuScene"));
    frames(1);
    return world->findObjectOfType<InstallManager>();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1.0 / 60);
  }
  // Relies on find returning objects that are switched off, since it is also called after the
  // prompt has been hidden.
  bool promptShown() { return world->find("InstallPrompt")->activeSelf(); }
  bool popupShown() { return world->find("InstallPrompt/Popup")->activeSelf(); }
  // The path must name an existing object with a Button, as neither lookup is checked.
  bool press(const char* path) { return world->find(path)->getComponent<Button>()->press(); }
};

// An empty optional leaves the key unset, so the case tests the manager's default and not a stored
// value.
struct VisibilityCase {
  const char* name;
  std::optional<bool> appbool1;
  std::optional<int> ins;
  bool shown;
};
void PrintTo(const VisibilityCase& c, std::ostream* os) {
  *os << c.name;
}
struct PromptVisibility : InstallPromptTest, ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(PromptVisibility, FollowsAppbool1AndTheSavedAnswerWhileThePictureIsAlwaysFetched) {
  if (GetParam().appbool1) config->bools["appbool1"] = *GetParam().appbool1;
  if (GetParam().ins) Services::store().setInt("ins", *GetParam().ins);
  config->strings["icimage"] = "https://cdn.example/icon.png";
  // The second visit builds the prompt again from unchanged settings, which is why two downloads
  // and two fetches are expected below, even in the cases where the prompt stays hidden.
  for (int visit = 0; visit < 2; ++visit) {  // the same at every scene start
    InstallManager* m = openMenu();
    ASSERT_TRUE(m);
    EXPECT_EQ(promptShown(), GetParam().shown);
    EXPECT_FALSE(popupShown());
  }
  EXPECT_EQ(app->downloads,
            (std::vector<std::string>{"https://cdn.example/icon.png", "https://cdn.example/icon.png"}));
  EXPECT_EQ(config->fetches, 2);
}

// A missing "appbool1" counts as true, and only a saved 1 hides the prompt: with 2 stored it still
// shows.
INSTANTIATE_TEST_SUITE_P(Cases, PromptVisibility,
                         ::testing::Values(VisibilityCase{"FirstRunNoValues", std::nullopt, std::nullopt,
                                                          true},
                                           VisibilityCase{"Enabled", true, 0, true},
                                           VisibilityCase{"Appbool1False", false, 0, false},
                                           VisibilityCase{"AlreadyInstalled", true, 1, false},
                                           VisibilityCase{"OtherSavedValueStillShows", true, 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no strings configured, both addresses fall back to the manager's default. The download is
// still asked for, and the button still opens the link and brings up the popup.
TEST_F(InstallPromptTest, FirstRunOpensAnEmptyAddressAndDownloadsFromOne) {
  InstallManager* m = openMenu();
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->ic);
  EXPECT_EQ(app->downloads, std::vector<std::string>{""});
  ASSERT_TRUE(press("InstallPrompt/Card/InstallButton"));
  EXPECT_EQ(app->opened, std::vector<std::string>{""});
  EXPECT_TRUE(popupShown());
}

TEST_F(InstallPromptTest, NoThenInstallAgainOpensTheStoreAndAsksAgain) {
  config->strings["storeurl"] = "https://store.example/details?id=promo";
  openMenu();
  ASSERT_TRUE(press("InstallPrompt/Card/InstallButton"));
  ASSERT_TRUE(press("InstallPrompt/Popup/NoButton"));
  EXPECT_FALSE(popupShown());
  EXPECT_TRUE(promptShown());
  ASSERT_TRUE(press("InstallPrompt/Card/InstallButton"));
  EXPECT_TRUE(popupShown());
  EXPECT_EQ(app->opened, (std::vector<std::string>{"https://store.example/details?id=promo",
                                                   "https://store.example/details?id=promo"}));
  // "No" closes the popup without saving anything, so the answer stays open for later visits too.
  EXPECT_FALSE(Services::store().hasKey("ins"));
}

TEST_F(InstallPromptTest, YesHidesThePromptForGoodWhateverAppbool1Says) {
  openMenu();
  ASSERT_TRUE(press("InstallPrompt/Card/InstallButton"));
  ASSERT_TRUE(press("InstallPrompt/Popup/YesButton"));
  EXPECT_FALSE(promptShown());
  EXPECT_EQ(Services::store().getInt("ins", 0), 1);
  // The setting now asks for the prompt to be shown, yet the saved 1 outweighs it at the next
  // creation.
  config->bools["appbool1"] = true;
  ASSERT_TRUE(world->loadSceneNow("Other"));
  openMenu();
  EXPECT_FALSE(promptShown());
  EXPECT_EQ(app->downloads.size(), 2u) << "the picture is still fetched at each creation";
}

TEST_F(InstallPromptTest, DownloadedPictureIsShownOnceTheDownloadIsDone) {
  // Must be set before the menu opens, because the fake passes the number to the download when it
  // is created.
  app->downloadFrames = 3;
  InstallManager* m = openMenu();
  ASSERT_TRUE(m && m->icon);
  EXPECT_EQ(m->icon->picture, nullptr);
  // Three polls say no and the fourth says yes. At one poll a frame, four more frames after the
  // one in openMenu are enough.
  frames(4);
  EXPECT_EQ(m->icon->picture, app->picture);
}

// With the real service and a real server: a new "storeurl" reaches the button only from the creation after
// the fetch that brought it.
TEST_F(InstallPromptTest, ChangedStoreUrlTakesEffectAtTheNextCreation) {
  nettest::TestHttpServer server;
  HttpRemoteConfig::Options o;
  o.endpoint = server.url("/config");
  o.dataDir = nettest::makeTempDir();
  // What the last run was told.
  ASSERT_TRUE(files::writeAtomically(o.dataDir + "/remote_config.json",
                                     R"({"storeurl":"https://store.example/old"})"));
  // The saved file is written first, so the service has the old address to offer before any fetch
  // completes.
  auto rc = std::make_shared<HttpRemoteConfig>(o);
  Services::setRemoteConfig(rc);
  server.route("/config", {200, R"({"storeurl":"https://store.example/new"})"});
  InstallManager* m = openMenu();
  ASSERT_TRUE(m);
  // Waits on the service itself and not on the prompt, so the new address is known to have arrived
  // when the button is pressed and still opens the old one.
  ASSERT_TRUE(nettest::pumpUntil([&] {
    world->frame(1.0 / 60);
    return rc->getString("storeurl", "") == "https://store.example/new";
  }));
  ASSERT_TRUE(press("InstallPrompt/Card/InstallButton"));
  EXPECT_EQ(app->opened.back(), "https://store.example/old")
      << "read at creation, before the fetch completed";

  // Passing through another scene discards the old prompt; the one created next reads the new
  // address.
  ASSERT_TRUE(world->loadSceneNow("Other"));
  openMenu();
  ASSERT_TRUE(press("InstallPrompt/Card/InstallButton"));
  EXPECT_EQ(app->opened.back(), "https://store.example/new");
  // The server is a local and is gone before TearDown runs, so the world is ended here, while the
  // server still exists.
  world.reset();
}

}  // namespace
}  // namespace rumble
