// The main menu: panel switching, the loading overlay after back presses, wallet, exit flow, links, and the
// first fighter's flag.
#include "game/frontend/menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace rumble::frontend_test {
namespace {

// A menu scene with only what the menu touches.
struct MainMenu : FrontendTest {
  // These pointers stay null until MenuScene is loaded, because build() fills them. Each load
  // builds new objects and points the fields at them, so a pointer copied out before a reload must
  // not be used after it.
  Menu* menu = nullptr;
  GameObject *bg = nullptr, *overlay = nullptr, *exitScreen = nullptr, *missions = nullptr, *levels = nullptr,
             *fighters = nullptr, *play = nullptr, *exitBtn = nullptr;
  GameObject* pages[4] = {};
  Image* bar = nullptr;
  Text* percent = nullptr;
  Text* wallet = nullptr;
  AudioSource* click = nullptr;

  // Only registers how to build the scenes. A test chooses when to load, so it can set saved
  // values or the time scale first and have the menu start from them.
  void SetUp() override {
    FrontendTest::SetUp();
    world->registerScene("MenuScene", [this](World& w) { build(w); });
    world->registerScene("LoadingScene", [](World& w) { w.createObject("Loading"); });
  }

  // Makes the parts first and the Menu last, so every pointer handed to the Menu already refers to
  // a finished object. The overlay, background and buttons start up; the selection panels and exit
  // screen start down.
  void build(World& w) {
    GameObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto obj = [&](const char* name, bool active, GameObject* parent = nullptr) {
      GameObject& o = w.createObject(name, parent ? parent : &canvas);
      o.setActive(active);
      return &o;
    };
    bg = obj("MenuBG", true);
    play = obj("PlayBtn", true);
    exitBtn = obj("ExitBtn", true);
    fighters = obj("Fighters", false);
    missions = obj("Missions", false);
    levels = obj("Levels", false);
    // Needs levels to exist already, as it is the parent. The index is one less than the number in
    // the name: pages[0] is "Page1" and becomes Mission1.
    for (int i = 0; i < 4; ++i) pages[i] = obj(("Page" + std::to_string(i + 1)).c_str(), false, levels);
    exitScreen = obj("Exit", false);
    overlay = obj("Overlay", true);
    bar = &w.createObject("Bar", overlay).addComponent<Image>();
    bar->setFill(0);
    percent = &w.createObject("Percent", overlay).addComponent<Text>();
    wallet = &w.createObject("Wallet", &canvas).addComponent<Text>();
    click = &w.createObject("Click", &canvas).addComponent<AudioSource>("click");

    menu = &w.createObject("Menu", &canvas).addComponent<Menu>();
    menu->menuBG = bg;
    menu->loadingPanel = overlay;
    menu->exitScreen = exitScreen;
    menu->MissionSelectionScreen = missions;
    menu->LevelSelectionScreen = levels;
    menu->PlayerSelectionScreen = fighters;
    menu->loadingBar = bar;
    menu->loadingText = percent;
    menu->ButtonClickSound = click;
    menu->menuBtns = {play, exitBtn};
    menu->Wallet = wallet;
    menu->Mission1 = pages[0];
    menu->Mission2 = pages[1];
    menu->Mission3 = pages[2];
    menu->Mission4 = pages[3];
  }

  // Starts the menu and lets the overlay it opens with go away.
  void openMenu() {
    ASSERT_TRUE(world->loadSceneNow("MenuScene"));
    // Half a second more than the two seconds the opening overlay stays up.
    run(2.5);
    ASSERT_FALSE(overlay->activeSelf());
  }

  // Which of the panels are up, in a fixed order, for whole-state comparisons.
  std::vector<bool> panels() const {
    // Reads each object's own flag, so an inactive parent does not mask it. The overlay is left
    // out because it changes with time; tests check it separately.
    return {bg->activeSelf(),       play->activeSelf(),   exitBtn->activeSelf(),   fighters->activeSelf(),
            missions->activeSelf(), levels->activeSelf(), exitScreen->activeSelf()};
  }
};

TEST_F(MainMenu, StartHidesTheOpeningOverlayAfterTwoSecondsAndEmptiesItsBar) {
  // Loads the scene directly because openMenu() would return only after the overlay had gone.
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);  // the start frame
  run(1.0);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_NEAR(bar->fill(), 0.5f, 0.01f);
  // The cast drops the fraction, so a fill of 0.508 reads "50%". Building the expected text from
  // the current fill keeps the check independent of the exact frame timing.
  EXPECT_EQ(percent->text, std::to_string(static_cast<int>(bar->fill() * 100)) + "%");
  run(1.0);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_FLOAT_EQ(bar->fill(), 0.0f);
  // Hidden, the overlay's display stands still.
  run(1.0);
  EXPECT_FLOAT_EQ(bar->fill(), 0.0f);
}

TEST_F(MainMenu, StartRestoresNormalSpeedMarksTheFirstFighterOwnedAndLogsTheMission) {
  struct Case {
    // An empty optional leaves the key unwritten, which is a different case from a saved 0.
    std::optional<int> savedP1;
    std::optional<int> savedMission;
    const char* line;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, "E mission: 1"}, Case{0, 3, "E mission: 3"},
                        Case{1, 4, "E mission: 4"}}) {
    SCOPED_TRACE(c.line);
    Services::reset();
    Services::setApp(app);
    // Without this, a line logged by an earlier case could satisfy the check for this one.
    logLines.clear();
    if (c.savedP1) store().setInt("P1", *c.savedP1);
    if (c.savedMission) store().setInt("currentMission", *c.savedMission);
    // Stops the clock before the load, so a scale of 1 afterwards can only come from the menu
    // starting.
    world->clock().setTimeScale(0);
    ASSERT_TRUE(world->loadSceneNow("MenuScene"));
    frames(1);
    // The fallback of -1 differs from both 0 and 1, so a key that was never written cannot pass as
    // owned.
    EXPECT_EQ(store().getInt("P1", -1), 1);
    EXPECT_TRUE(logged(c.line));
    EXPECT_FLOAT_EQ(world->clock().timeScale(), 1.0f);
  }
}

TEST_F(MainMenu, WalletFollowsTheSavedCoinsEveryFrame) {
  openMenu();
  EXPECT_EQ(wallet->text, "$ 100");
  store().setInt("TotalReward", 250);
  frames(1);
  EXPECT_EQ(wallet->text, "$ 250");
  // A negative balance is shown as it is, not clamped to zero, with the sign after the dollar
  // mark.
  store().setInt("TotalReward", -40);
  frames(1);
  EXPECT_EQ(wallet->text, "$ -40");
}

TEST_F(MainMenu, PlayOpensTheFighterPanel) {
  openMenu();
  menu->OnPlayBtnPressed();
  EXPECT_EQ(panels(), (std::vector<bool>{false, false, false, true, false, false, false}));
  EXPECT_EQ(click->playCount(), 1);
}

struct BackCase {
  const char* panelName;
  std::vector<bool> after;  // bg, play, exit button, fighters, missions, levels, exit screen
};

TEST_F(MainMenu, BackSwitchesPanelsByNameAndAlwaysClicksAndShowsTheOverlay) {
  // The background and buttons are down and the three selection panels up, as the loop sets them.
  // A name the menu does not recognise, the empty one included, must leave exactly this state.
  const std::vector<bool> allUp{false, false, false, true, true, true, false};
  for (const BackCase& c : {BackCase{"PlayerSelection", {true, true, true, false, true, true, false}},
                            BackCase{"MissionSelection", {false, false, false, true, false, true, false}},
                            BackCase{"LevelSelection", {false, false, false, true, true, false, false}},
                            BackCase{"GamePlay", allUp}, BackCase{"", allUp}}) {
    SCOPED_TRACE(c.panelName);
    openMenu();
    // Every panel up at once, so each row shows exactly what its name switches.
    menu->MenuBtnsEnable(false);
    bg->setActive(false);
    for (auto* p : {fighters, missions, levels}) p->setActive(true);
    // Counted just before the press, so the check measures this press alone.
    const int clicks = click->playCount();
    menu->OnBackBtnPressed(c.panelName);
    EXPECT_EQ(panels(), c.after);
    EXPECT_EQ(click->playCount(), clicks + 1);
    EXPECT_TRUE(overlay->activeSelf());
  }
}

TEST_F(MainMenu, TwoBackPressesOneAndAHalfSecondsApart) {
  openMenu();
  fighters->setActive(true);
  menu->OnBackBtnPressed("LevelSelection");
  // The bar fills over two seconds, so 1.5 s gives 1.5 / 2 = 0.75.
  run(1.5);
  const float fillAtSecondPress = bar->fill();
  EXPECT_NEAR(fillAtSecondPress, 0.75f, 0.01f);
  menu->OnBackBtnPressed("MissionSelection");
  // The second press does not empty the bar: it goes on from where it was.
  EXPECT_FLOAT_EQ(bar->fill(), fillAtSecondPress);
  // A frame is 1/60 s, so these 29 and the one below make the 0.5 s left of the first routine's
  // two seconds.
  frames(29);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_GT(bar->fill(), fillAtSecondPress);
  // The first press's routine ends 0.5 s after the second press.
  frames(1);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_FLOAT_EQ(bar->fill(), 0.0f);
  // Show the overlay again by hand: the second routine hides it and empties the bar 2 s after its press.
  run(0.5);
  // The bar moves only while the overlay is up, so it starts from 0 here. The 59 frames below
  // bring it to about 0.49, which shows that the last frame really empties it. Since the second
  // press, 30 + 30 + 60 = 120 frames pass, or 2 s.
  overlay->setActive(true);
  frames(59);
  EXPECT_TRUE(overlay->activeSelf());
  EXPECT_GT(bar->fill(), 0.4f);
  frames(1);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_FLOAT_EQ(bar->fill(), 0.0f);
}

TEST_F(MainMenu, MissionButtonPicksTheMissionAndShowsItsPage) {
  struct Case {
    int mission;
    int pageShown;  // 0: none
  };
  // Numbers without a page, 7 and 0, are still stored as selected and still open the level panel;
  // only the pages stay down.
  for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{4, 4}, Case{7, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.mission);
    openMenu();
    missions->setActive(true);
    menu->OnMissionPressed(c.mission);
    EXPECT_EQ(Constants::selectedMission, c.mission);
    EXPECT_TRUE(levels->activeSelf());
    EXPECT_FALSE(missions->activeSelf());
    // With pageShown 0 the comparison is false for every p, so all four pages must be down.
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(pages[p - 1]->activeSelf(), p == c.pageShown) << "page " << p;
  }
}

TEST_F(MainMenu, ExitConfirmationHidesAndRestoresTheButtonsAndLeavesTheBackgroundAlone) {
  openMenu();
  menu->OnExitPressed();
  EXPECT_EQ(panels(), (std::vector<bool>{true, false, false, false, false, false, true}));
  EXPECT_EQ(click->playCount(), 1);
  menu->OnExitNo();
  EXPECT_EQ(panels(), (std::vector<bool>{true, true, true, false, false, false, false}));
  // Still 1: answering no plays no click, unlike opening the confirmation.
  EXPECT_EQ(click->playCount(), 1);
  EXPECT_EQ(app->quits, 0);
  menu->OnExitPressed();
  menu->OnExitYes();
  EXPECT_EQ(app->quits, 1);
}

TEST_F(MainMenu, StoreLinksUseTheHostAndThePackageIdentifier) {
  openMenu();
  menu->OnRateUs();
  menu->MoreApps();
  EXPECT_EQ(app->links, (std::vector<std::string>{
                            "https://store.example.com/store/apps/details?id=com.korvane.streetrumble",
                            "https://store.example.com/store/apps/developer?id=Korvane+studio"}));
  // The menu also keeps the rating address it opened in its own field.
  EXPECT_EQ(menu->rateUsLink, app->links[0]);
  EXPECT_EQ(click->playCount(), 0);
}

TEST_F(MainMenu, OddPackageIdentifierCannotAddToTheStoreAddress) {
  openMenu();
  // Set after the menu has started, so the identifier has to be read when the button is pressed.
  app->package = "com.x&ref=evil #1";
  menu->OnRateUs();
  ASSERT_EQ(app->links.size(), 1u);
  // Left raw, "&" would begin another query parameter and "#" would cut the rest off as a
  // fragment. Escaped as %26, %3D, %20 and %23, the whole identifier stays inside the id value.
  EXPECT_EQ(app->links[0], "https://store.example.com/store/apps/details?id=com.x%26ref%3Devil%20%231");
}

}  // namespace
}  // namespace rumble::frontend_test
