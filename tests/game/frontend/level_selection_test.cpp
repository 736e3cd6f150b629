// Mission and level buttons unlock from the saved progress; the newest level carries the marker; a level
// button starts that level through the loading screen.
#include "game/frontend/level_selection.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend_fixture.h"

namespace rumble::frontend_test {
namespace {

// A button as the scene sets it up: locked, its overlays as given.
GameObject& lockedButton(World& w, GameObject& parent, const std::string& name,
                         std::vector<const char*> overlays, std::vector<bool> overlaysShown) {
  GameObject& b = w.createObject(name, &parent);
  b.addComponent<Button>().interactable = false;
  for (std::size_t i = 0; i < overlays.size(); ++i)
    w.createObject(overlays[i], &b).setActive(overlaysShown[i]);
  return b;
}

struct MissionAndLevelPanels : FrontendTest {
  std::vector<GameObject*> missionButtons, levelButtons;
  LevelIndex* levelIndex = nullptr;
  GameObject* missionPanel = nullptr;
  GameObject* levelPanel = nullptr;

  void SetUp() override {
    FrontendTest::SetUp();
    world->registerScene("MenuScene", [this](World& w) { build(w); });
    world->registerScene("LoadingScene", [](World& w) { w.createObject("Loading"); });
  }

  void build(World& w) {
    missionButtons.clear();
    levelButtons.clear();
    GameObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    missionPanel = &w.createObject("Missions", &canvas);
    auto& missions = missionPanel->addComponent<MissionSelection>();
    for (int m = 1; m <= 4; ++m) {
      missionButtons.push_back(
          &lockedButton(w, *missionPanel, "Mission" + std::to_string(m), {"Lock"}, {true}));
      missions.levelsContent.push_back(missionButtons.back());
    }
    levelPanel = &w.createObject("Levels", &canvas);
    levelIndex = &levelPanel->addComponent<LevelIndex>();
    for (int l = 1; l <= 20; ++l) {
      levelButtons.push_back(
          &lockedButton(w, *levelPanel, "Level" + std::to_string(l), {"Marker", "Lock"}, {false, true}));
      levelIndex->levels.push_back(levelButtons.back());
    }
  }

  static bool unlocked(const GameObject* button, std::size_t lockChild) {
    bool pressable = button->getComponent<Button>()->interactable;
    bool lockHidden = !button->child(lockChild)->activeSelf();
    EXPECT_EQ(pressable, lockHidden) << button->name() << ": button and lock overlay disagree";
    return pressable;
  }
  int unlockedMissions() const {
    int n = 0;
    for (auto* b : missionButtons) n += unlocked(b, 0) ? 1 : 0;
    return n;
  }
  int unlockedLevels() const {
    int n = 0;
    for (auto* b : levelButtons) n += unlocked(b, 1) ? 1 : 0;
    return n;
  }
  // The level carrying the newest-level marker, 0 for none; fails when more than one does.
  int markedLevel() const {
    int marked = 0;
    for (std::size_t i = 0; i < levelButtons.size(); ++i)
      if (levelButtons[i]->child(0)->activeSelf()) {
        EXPECT_EQ(marked, 0) << "two markers";
        marked = static_cast<int>(i) + 1;
      }
    return marked;
  }
};

struct UnlockCase {
  const char* name;
  std::optional<int> savedLevel;
  std::optional<int> savedMission;
  int levelsOpen;
  int marker;
  int missionsOpen;
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << c.name;
}

struct SavedUnlocks : MissionAndLevelPanels, ::testing::WithParamInterface<UnlockCase> {};

TEST_P(SavedUnlocks, FollowTheSavedProgress) {
  const UnlockCase& c = GetParam();
  if (c.savedLevel) store().setInt("currentLevel", *c.savedLevel);
  if (c.savedMission) store().setInt("currentMission", *c.savedMission);
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(2);
  EXPECT_EQ(unlockedLevels(), c.levelsOpen);
  EXPECT_EQ(markedLevel(), c.marker);
  EXPECT_EQ(unlockedMissions(), c.missionsOpen);
  // Unlocking is a prefix: level L opens exactly when L is at most the saved value.
  for (int l = 0; l < 20; ++l) EXPECT_EQ(unlocked(levelButtons[l], 1), l < c.levelsOpen) << "level " << l + 1;
  for (int m = 0; m < 4; ++m)
    EXPECT_EQ(unlocked(missionButtons[m], 0), m < c.missionsOpen) << "mission " << m + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedUnlocks,
    ::testing::Values(UnlockCase{"FreshInstall", std::nullopt, std::nullopt, 1, 1, 1},
                      UnlockCase{"MidGame", 7, 2, 7, 7, 2}, UnlockCase{"Everything", 20, 4, 20, 20, 4},
                      UnlockCase{"ValuesPastTheListsOpenAllAndMarkNothing", 25, 9, 20, 0, 4},
                      UnlockCase{"ZeroOpensNothingAndMarksNothing", 0, 0, 0, 0, 0},
                      UnlockCase{"NegativeOpensNothingAndMarksNothing", -3, -1, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MissionAndLevelPanels, LevelButtonKeepsTheMissionSetsTheLevelAndOpensTheLoadingScreen) {
  store().setInt("currentLevel", 7);
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  Constants::selectedMission = 2;
  // Level 7 is pressed by its button, honouring interactable.
  levelButtons[6]->getComponent<Button>()->bind(*levelIndex, "LevelSelect", "7");
  levelButtons[7]->getComponent<Button>()->bind(*levelIndex, "LevelSelect", "8");
  EXPECT_FALSE(levelButtons[7]->getComponent<Button>()->press());
  EXPECT_EQ(Constants::selectedLevel, 1);
  EXPECT_TRUE(levelButtons[6]->getComponent<Button>()->press());
  EXPECT_EQ(Constants::selectedLevel, 7);
  EXPECT_EQ(Constants::selectedMission, 2);
  frames(1);
  EXPECT_EQ(world->sceneName(), "LoadingScene");
}

TEST_F(MissionAndLevelPanels, MissionsAreReadWhenTheirPanelFirstOpens) {
  // The mission panel waits hidden while the player is in the shop; the saved value is read on first show.
  world->registerScene("MenuScene", [this](World& w) {
    build(w);
    missionPanel->setActive(false);
  });
  ASSERT_TRUE(world->loadSceneNow("MenuScene"));
  frames(1);
  store().setInt("currentMission", 3);
  missionPanel->setActive(true);
  frames(1);
  EXPECT_EQ(unlockedMissions(), 3);
  // Once read, a later change does not count until the menu loads again.
  store().setInt("currentMission", 4);
  frames(1);
  EXPECT_EQ(unlockedMissions(), 3);
}

}  // namespace
}  // namespace rumble::frontend_test
