// The real "MenuScene": every button reaches an operation that exists, the level and mission buttons carry
// their numbers, the cards their fighters, and each menu step asks the advertising manager for the right ad.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/scenes.h"
#include "engine/kits/ads_kit.h"
#include "engine/ui/navigator.h"
#include "frontend_fixture.h"
#include "game/frontend/character_selection.h"
#include "game/frontend/level_selection.h"
#include "game/frontend/menu.h"
#include "game/services/ad_manager.h"
#include "game/ui_overlap.h"

namespace rumble::frontend_test {
namespace {

class RecordingAds final : public AdsKit {
 public:
  void initialize() override { init = true; }
  bool isInitialized() const override { return init; }
  void showBanner(BannerPosition p, BannerFormat f) override {
    requests.push_back(p == BannerPosition::Top && f == BannerFormat::Standard ? "banner" : "banner?");
  }
  void hideBanner() override { requests.push_back("hideBanner"); }
  // Never calls back: no ad is ever ready, and nothing may wait for one.
  void showInterstitial(std::function<void()>) override { requests.push_back("interstitial"); }
  void showRewardedVideo(std::function<void(bool, std::string)>) override { requests.push_back("rewarded"); }
  bool init = false;
  std::vector<std::string> requests;
};

struct MenuContent : FrontendTest {
  std::shared_ptr<RecordingAds> ads = std::make_shared<RecordingAds>();
  void SetUp() override {
    FrontendTest::SetUp();
    Services::setAds(ads);
    world->registerScene("MenuScene", content::buildMenuScene);
    world->registerScene("LoadingScene", [](World& w) { w.createObject("Loading"); });
  }
  void openMenu() {
    ASSERT_TRUE(world->loadSceneNow("MenuScene"));
    run(2.5);
  }
  bool shown(const std::string& path) {
    GameObject* o = world->find(path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->activeInHierarchy();
  }
  // The fighter carousel's third card lies under the other two by design until they are hidden.
  bool thirdCardUnderneath(GameObject& o) {
    GameObject* first = world->find("MenuCanvas/PlayerSelection/Carousel/1");
    if (!first || !first->activeInHierarchy()) return false;
    for (GameObject* p = &o; p; p = p->parent())
      if (p->name() == "3" && p->parent() && p->parent()->name() == "Carousel") return true;
    return false;
  }
  // No two of the shown controls (nor any of `panels`) cover each other on any of the screen shapes.
  void expectNoOverlaps(const std::string& page, const std::vector<UiElement*>& panels = {}) {
    for (Vec2 s : testing::screenShapes()) {
      std::vector<std::string> o = testing::overlappingControls(
          *world, s, [this](GameObject& g) { return thirdCardUnderneath(g); }, panels);
      EXPECT_TRUE(o.empty()) << page << " at " << s.x << "x" << s.y << ": " << ::testing::PrintToString(o);
    }
  }
  // Presses a button by path as a player would: refused while hidden or not interactable.
  bool click(const std::string& path) {
    GameObject* o = world->find(path);
    return o && o->getComponent<Button>() && o->getComponent<Button>()->press();
  }
};

// On a laptop, a wide phone and a 4:3 tablet, no two buttons of a menu page cover each other.
TEST_F(MenuContent, NoTwoButtonsOfAPageOverlapOnAnyScreenShape) {
  openMenu();
  auto check = [&](const char* page) { expectNoOverlaps(page); };
  check("main menu");
  ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
  run(0.1);
  check("fighters");
  ASSERT_TRUE(click("MenuCanvas/PlayerSelection/Carousel/1/Select"));
  run(0.1);
  check("missions");
  ASSERT_TRUE(click("MenuCanvas/MissionSelection/Mission1"));
  run(0.1);
  check("levels");
}

// Each page's name stands clear above what the page holds, on every screen shape: the fighter card and
// its arrows, the mission cards, the level panel all start below the heading's line.
TEST_F(MenuContent, PageNamesStandAboveThePagesCards) {
  openMenu();
  auto check = [&](const char* page, const std::vector<std::string>& parts) {
    Text* heading = nullptr;
    for (Text* t : world->findObjectsOfType<Text>())
      if (t->gameObject().name() == "Heading" && t->shown() && t->isActiveAndEnabled()) heading = t;
    ASSERT_NE(heading, nullptr) << page;
    for (Vec2 s : testing::screenShapes()) {
      const Rect h = heading->screenRect(s, safeInsetsFor(s));
      for (const std::string& path : parts) {
        GameObject* o = world->find(path);
        ASSERT_NE(o, nullptr) << path;
        const Rect r = o->getComponent<UiElement>()->screenRect(s, safeInsetsFor(s));
        EXPECT_GE(r.y, h.y + h.h - 0.5f)
            << path << " reaches up into the name of the " << page << " page at " << s.x << "x" << s.y;
        EXPECT_LE(r.y + r.h, s.y + 0.5f)
            << path << " runs off the foot of the screen at " << s.x << "x" << s.y;
      }
    }
  };
  ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
  run(0.1);
  check("fighter", {"MenuCanvas/PlayerSelection/Carousel/1", "MenuCanvas/PlayerSelection/Carousel/RightBtn"});
  ASSERT_TRUE(click("MenuCanvas/PlayerSelection/Carousel/1/Select"));
  run(0.1);
  check("mission", {"MenuCanvas/MissionSelection/Mission1", "MenuCanvas/MissionSelection/Mission4"});
  ASSERT_TRUE(click("MenuCanvas/MissionSelection/Mission1"));
  run(0.1);
  check("level", {"MenuCanvas/LevelSelection/Page1"});
}

// A wide phone's sides are no bare strips: the sky, the street's picture and the shade of an open panel
// run to the screen's edges, while its buttons keep to the safe area.
TEST_F(MenuContent, BackdropsAndShadesReachTheEdgesOfAWidePhone) {
  openMenu();
  ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
  frames(1);
  const Vec2 phone{2400, 1080};
  const Rect safe = safeInsetsFor(phone);
  ASSERT_GT(safe.x, 0);
  for (const char* path :
       {"MenuCanvas/Backdrop", "MenuCanvas/Street", "MenuCanvas/PlayerSelection", "SettingsPanel/Backdrop"}) {
    GameObject* o = world->find(path);
    ASSERT_NE(o, nullptr) << path;
    const Rect r = o->getComponent<UiElement>()->screenRect(phone, safe);
    EXPECT_TRUE(r.x <= 0 && r.y <= 0 && r.x + r.w >= phone.x && r.y + r.h >= phone.y)
        << path << " covers " << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  const Rect back =
      world->find("MenuCanvas/PlayerSelection/BackBtn")->getComponent<Button>()->screenRect(phone, safe);
  EXPECT_GE(back.x, safe.x - 0.5f);
}

// The whole way into a level by keys or a pad alone, and the ways back out.
TEST_F(MenuContent, KeysAndPadsDriveTheMenuFromPlayToALevel) {
  UiNavigator& nav = installNavigator(*world);
  openMenu();
  auto focus = [&] { return nav.focus() ? nav.focus()->gameObject().path() : std::string("(none)"); };
  // A key, and a frame for the focus to find the screen it opened.
  auto key = [&](const char* action) {
    world->input().tapButton(action);
    frames(2);
  };
  EXPECT_EQ(focus(), "MenuCanvas/PlayBtn");
  key("Cancel");
  EXPECT_TRUE(shown("MenuCanvas/ExitScreen")) << "Escape on the main panel asks to leave";
  EXPECT_EQ(focus(), "MenuCanvas/ExitScreen/Dialog/NoBtn") << "staying is the safe answer";
  key("Cancel");
  EXPECT_FALSE(shown("MenuCanvas/ExitScreen"));
  EXPECT_EQ(app->quits, 0);

  key("Submit");
  EXPECT_TRUE(shown("MenuCanvas/PlayerSelection"));
  EXPECT_EQ(focus(), "MenuCanvas/PlayerSelection/Carousel/1/Select");
  key("Cancel");
  EXPECT_TRUE(shown("MenuCanvas/PlayBtn")) << "back to the main panel";
  run(2.1);  // the loading overlay of the back press goes
  key("Submit");
  key("Submit");
  EXPECT_TRUE(shown("MenuCanvas/MissionSelection"));
  EXPECT_EQ(focus(), "MenuCanvas/MissionSelection/Mission1");
  key("UiRight");
  EXPECT_EQ(focus(), "MenuCanvas/MissionSelection/Mission1") << "locked missions are passed over";
  key("Submit");
  EXPECT_TRUE(shown("MenuCanvas/LevelSelection/Page1"));
  EXPECT_EQ(focus(), "MenuCanvas/LevelSelection/Page1/Row/Level1");
  key("Submit");
  frames(1);
  EXPECT_EQ(world->sceneName(), "LoadingScene");
  EXPECT_EQ(Constants::selectedLevel, 1);
}

// The ads and the install prompt keep clear of every card, tile and button of every page, on every screen
// shape, and the prompt is shaded under the menu's own dialogs and overlay.
TEST_F(MenuContent, TheAdsAndThePromptKeepClearOfEveryControl) {
  world->registerScene("MenuScene", [](World& w) {
    content::buildMenuScene(w);
    content::addMenuServices(w);
  });
  store().setInt("currentLevel", 20);
  store().setInt("currentMission", 4);
  HouseAdsKit::Options options;
  options.world = world.get();
  options.identifiers = [] {
    AdNetworkIds ids;
    ids.BrisaBannerID = "banner";
    return ids;
  };
  auto kit = std::make_shared<HouseAdsKit>(options);
  Services::setAds(kit);
  kit->initialize();
  openMenu();
  kit->showBanner(AdsKit::BannerPosition::Top, AdsKit::BannerFormat::Standard);
  run(0.1);
  ASSERT_TRUE(kit->overlay()->bannerShown());
  std::vector<UiElement*> ads = {kit->overlay()->bannerStrip->getComponent<Image>(),
                                 world->find("InstallPrompt/Card")->getComponent<Image>()};
  // The banner also keeps clear of the name of the page it hangs over.
  auto headingsClear = [&](const std::string& page) {
    for (Vec2 screen : testing::screenShapes()) {
      const Rect ad = ads[0]->screenRect(screen, safeInsetsFor(screen));
      int headings = 0;
      for (Text* t : world->findObjectsOfType<Text>()) {
        if (t->gameObject().name() != "Heading" || !t->shown() || !t->isActiveAndEnabled()) continue;
        ++headings;
        const Rect h = t->screenRect(screen, safeInsetsFor(screen));
        EXPECT_TRUE(h.y >= ad.y + ad.h || h.x >= ad.x + ad.w || h.x + h.w <= ad.x)
            << "the heading of " << page << " is under the banner at " << screen.x << "x" << screen.y;
      }
      if (page != "main menu") {
        EXPECT_EQ(headings, 1) << page;
      }
    }
  };
  auto check = [&](const std::string& page) {
    expectNoOverlaps(page, ads);
    headingsClear(page);
  };
  check("main menu");
  ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
  run(0.1);
  check("fighters");
  ASSERT_TRUE(click("MenuCanvas/PlayerSelection/Carousel/1/Select"));
  run(0.1);
  check("missions");
  for (int m = 1; m <= 4; ++m) {
    ASSERT_TRUE(click("MenuCanvas/MissionSelection/Mission" + std::to_string(m)));
    run(0.1);
    check("mission " + std::to_string(m) + "'s levels");
    ASSERT_TRUE(click("MenuCanvas/LevelSelection/BackBtn"));
    run(2.1);
  }

  // Under the menu's exit question and its loading overlay the prompt is shaded as they are, and cannot
  // be pressed.
  GameObject* shade = world->find("InstallPrompt/Card/Shade");
  EXPECT_FALSE(shade->activeSelf());
  ASSERT_TRUE(click("MenuCanvas/MissionSelection/BackBtn"));
  frames(1);
  EXPECT_TRUE(shade->activeSelf()) << "under the loading overlay of a back press";
  EXPECT_GT(shade->getComponent<Image>()->color.a, 0.9f);
  run(2.1);
  EXPECT_FALSE(shade->activeSelf());
  ASSERT_TRUE(click("MenuCanvas/PlayerSelection/BackBtn"));
  run(2.1);
  ASSERT_TRUE(click("MenuCanvas/ExitBtn"));
  frames(1);
  EXPECT_TRUE(shade->activeSelf());
  EXPECT_EQ(shade->getComponent<Image>()->color.a,
            world->find("MenuCanvas/ExitScreen")->getComponent<Image>()->color.a);
  const Vec2 screen{1280, 720};
  Rect install = world->find("InstallPrompt/Card/InstallButton")->getComponent<Button>()->screenRect(screen);
  auto hits = ui::buttonsAt(*world, {install.x + install.w / 2, install.y + install.h / 2}, screen);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.back()->gameObject().name(), "Shade") << "the shade takes the press";
}

// A locked tile or card says what opens it: the level before it, or the level that opens the mission.
TEST_F(MenuContent, LockedTilesSayWhatOpensThem) {
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  auto text = [&](const std::string& path) {
    GameObject* o = world->find(path);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    return t ? t->text : std::string("(none)");
  };
  for (int level = 2; level <= 20; ++level) {
    const std::string tile = "MenuCanvas/LevelSelection/Page" + std::to_string((level - 1) / 5 + 1) +
                             "/Row/Level" + std::to_string(level);
    EXPECT_EQ(text(tile + "/Lock/Hint"), "BEAT LEVEL " + std::to_string(level - 1)) << tile;
  }
  EXPECT_EQ(text("MenuCanvas/MissionSelection/Mission2/Lock/Hint"), "REACH LEVEL 5");
  EXPECT_EQ(text("MenuCanvas/MissionSelection/Mission4/Lock/Hint"), "REACH LEVEL 15");
}

TEST_F(MenuContent, EveryButtonIsBoundToAnOperationThatExists) {
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  int buttons = 0;
  for (Component* c : world->allComponents()) {
    auto* b = dynamic_cast<Button*>(c);
    if (!b) continue;
    ++buttons;
    const UiBinding& on = b->onClick;
    const std::string path = b->gameObject().path();
    // Panels that only swallow presses carry no binding.
    if (!on) continue;
    if (on.fn) continue;
    ASSERT_TRUE(on.target) << path;
    EXPECT_NE(on.target->type().findOp(on.operation), nullptr) << path << " -> " << on.operation;
  }
  EXPECT_GT(buttons, 20 + 4 + 6);
  EXPECT_FALSE(logged("has no operation")) << "a binding named a missing operation";
}

TEST_F(MenuContent, LevelButtonsCarryTheirNumbersOnTheirMissionsPages) {
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  auto* index = world->find("MenuCanvas/LevelSelection")->getComponent<LevelIndex>();
  ASSERT_NE(index, nullptr);
  ASSERT_EQ(index->levels.size(), 20u);
  Menu* menu = world->find("MenuCanvas")->getComponent<Menu>();
  const Ref<GameObject>* pages[] = {&menu->Mission1, &menu->Mission2, &menu->Mission3, &menu->Mission4};
  for (int level = 1; level <= 20; ++level) {
    const GameObject* button = index->levels[level - 1].get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name(), "Level" + std::to_string(level));
    EXPECT_EQ(button->getComponent<Button>()->onClick.operation, "LevelSelect");
    EXPECT_EQ(button->getComponent<Button>()->onClick.argument, std::to_string(level));
    // Locked, unmarked, on the page of its mission.
    EXPECT_FALSE(button->getComponent<Button>()->interactable);
    EXPECT_EQ(button->child(0)->name(), "NewMarker");
    EXPECT_FALSE(button->child(0)->activeSelf());
    EXPECT_EQ(button->child(1)->name(), "Lock");
    EXPECT_TRUE(button->child(1)->activeSelf());
    const GameObject* page = pages[(level - 1) / 5]->get();
    bool onPage = false;
    for (const GameObject* p = button->parent(); p; p = p->parent()) onPage = onPage || p == page;
    EXPECT_TRUE(onPage) << "level " << level;
  }
  auto* missions = world->find("MenuCanvas/MissionSelection")->getComponent<MissionSelection>();
  ASSERT_EQ(missions->levelsContent.size(), 4u);
  for (int m = 1; m <= 4; ++m) {
    const GameObject* button = missions->levelsContent[m - 1].get();
    EXPECT_EQ(button->getComponent<Button>()->onClick.argument, std::to_string(m));
    EXPECT_EQ(button->child(0)->name(), "Lock");
    EXPECT_TRUE(button->child(0)->activeSelf());
  }
}

TEST_F(MenuContent, ThreeCardsForTheThreeFightersWithTheShopAsAGoal) {
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  std::vector<const CharacterSelection*> found;
  for (Component* c : world->allComponents())
    if (auto* card = dynamic_cast<CharacterSelection*>(c)) found.push_back(card);
  ASSERT_EQ(found.size(), 3u);
  std::set<std::string> names;
  for (auto* card : found) {
    names.insert(card->gameObject().name());
    EXPECT_EQ(card->PlayerIndex, std::stoi(card->gameObject().name()) - 1);
    EXPECT_TRUE(card->BuyBtn && card->PriceText && card->Locked && card->Select);
  }
  EXPECT_EQ(names, (std::set<std::string>{"1", "2", "3"}));
  auto price = [&](const char* name) {
    return world->find(std::string("MenuCanvas/PlayerSelection/Carousel/") + name)
        ->getComponent<CharacterSelection>()
        ->price;
  };
  EXPECT_EQ(price("1"), 0);
  // More than a fresh wallet, and dearer as they go.
  EXPECT_GT(price("2"), 100);
  EXPECT_GT(price("3"), price("2"));
}

TEST_F(MenuContent, AThirdCardUnderTheOthersCannotBePressedThroughThem) {
  store().setInt("P3", 1);
  openMenu();
  ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
  frames(1);
  const Vec2 screen{1920, 1080};
  // Card 1's select button lies exactly over card 3's: the topmost button under the pointer is card 1's.
  Button* select1 = world->find("MenuCanvas/PlayerSelection/Carousel/1/Select")->getComponent<Button>();
  Button* select3 = world->find("MenuCanvas/PlayerSelection/Carousel/3/Select")->getComponent<Button>();
  ASSERT_TRUE(select1->shown() && select3->shown());
  Rect r = select1->screenRect(screen);
  auto hits = ui::buttonsAt(*world, {r.x + r.w / 2, r.y + r.h / 2}, screen);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.back(), select1);
  // Elsewhere on the card the card itself takes the press, not card 3's parts.
  Rect card = world->find("MenuCanvas/PlayerSelection/Carousel/1")->getComponent<Image>()->screenRect(screen);
  hits = ui::buttonsAt(*world, {card.x + card.w / 2, card.y + 40}, screen);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(&hits.back()->gameObject(), world->find("MenuCanvas/PlayerSelection/Carousel/1"));
}

TEST_F(MenuContent, LeavingTheLevelPanelPutsItsPageAway) {
  store().setInt("currentMission", 2);
  openMenu();
  ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
  frames(1);
  ASSERT_TRUE(click("MenuCanvas/PlayerSelection/Carousel/1/Select"));
  frames(1);
  ASSERT_TRUE(click("MenuCanvas/MissionSelection/Mission1"));
  EXPECT_TRUE(shown("MenuCanvas/LevelSelection/Page1"));
  ASSERT_TRUE(click("MenuCanvas/LevelSelection/BackBtn"));
  EXPECT_TRUE(shown("MenuCanvas/MissionSelection"));
  EXPECT_FALSE(shown("MenuCanvas/LevelSelection"));
  frames(1);
  ASSERT_TRUE(click("MenuCanvas/MissionSelection/Mission2"));
  EXPECT_FALSE(world->find("MenuCanvas/LevelSelection/Page1")->activeSelf());
  EXPECT_TRUE(shown("MenuCanvas/LevelSelection/Page2"));
  EXPECT_EQ(Constants::selectedMission, 2);
}

struct AdCase {
  const char* name;
  std::vector<const char*> clicks;    // under MenuCanvas/, after Play
  std::vector<std::string> requests;  // after the menu's banner and Play's interstitial
};

TEST_F(MenuContent, EachStepAsksForItsAdAndNeverWaitsForIt) {
  for (const AdCase& k : {
           AdCase{"PagingAsksForNothing", {"PlayerSelection/Carousel/RightBtn"}, {}},
           AdCase{"BuyAsksForAVideo",
                  {"PlayerSelection/Carousel/RightBtn", "PlayerSelection/Carousel/2/BuyBtn"},
                  {"rewarded"}},
           AdCase{"SelectMissionAndLevelEachAskForAnInterstitial",
                  {"PlayerSelection/Carousel/1/Select", "MissionSelection/Mission1",
                   "LevelSelection/Page1/Row/Level1"},
                  {"interstitial", "interstitial", "interstitial"}},
           AdCase{"BackLinksAndExitAskForNothing",
                  {"PlayerSelection/BackBtn", "RateBtn", "MoreAppsBtn", "ExitBtn", "ExitScreen/Dialog/NoBtn"},
                  {}},
       }) {
    SCOPED_TRACE(k.name);
    Services::reset();
    Services::setApp(app);
    Services::setAds(ads);
    store().setInt("TotalReward", 1000);
    ads->requests.clear();
    world = std::make_unique<World>();
    world->registerScene("MenuScene", content::buildMenuScene);
    world->registerScene("LoadingScene", [](World& w) { w.createObject("Loading"); });
    // The manager lives on an object kept across scenes, as the boot scene makes it.
    world->registerScene("Boot", [](World& w) { w.createObject("Ads").addComponent<AdMAnagerRemote>(); });
    ASSERT_TRUE(world->loadSceneNow("Boot"));
    ASSERT_NE(AdMAnagerRemote::instance(), nullptr);
    openMenu();
    ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
    frames(1);
    for (const char* path : k.clicks) {
      EXPECT_TRUE(click(std::string("MenuCanvas/") + path)) << path;
      frames(1);
    }
    std::vector<std::string> want{"banner", "interstitial"};
    want.insert(want.end(), k.requests.begin(), k.requests.end());
    EXPECT_EQ(ads->requests, want);
  }
}

TEST_F(MenuContent, BuyingGoesThroughAtOnceWithoutAVideoOrAManager) {
  store().setInt("TotalReward", 350);
  openMenu();
  ASSERT_EQ(AdMAnagerRemote::instance(), nullptr);
  ASSERT_TRUE(click("MenuCanvas/PlayBtn"));
  frames(1);
  ASSERT_TRUE(click("MenuCanvas/PlayerSelection/Carousel/RightBtn"));
  frames(1);
  ASSERT_TRUE(click("MenuCanvas/PlayerSelection/Carousel/2/BuyBtn"));
  EXPECT_EQ(store().getInt("P2", 0), 1);
  EXPECT_EQ(store().getInt("TotalReward", 0), 50);
  frames(1);
  EXPECT_EQ(world->find("MenuCanvas/WalletBox/Wallet")->getComponent<Text>()->text, "$ 50");
  EXPECT_TRUE(ads->requests.empty());
}

}  // namespace
}  // namespace rumble::frontend_test
