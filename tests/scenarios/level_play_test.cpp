// A whole level, headless: the bot plays level 1 from "GamePlay" to the complete screen.
#include <nlohmann/json.hpp>

#include "scenario_util.h"

namespace rumble::testing {
namespace {

// The script's expect lines are checked inside the game, where a failed one makes the exit code
// non-zero. The single state line then carries the figures that the test compares itself.
TEST(LevelPlay, TheBotWinsLevelOneAndTheUnlockIsSaved) {
  TempDir d;
  auto r = runScenario(
      "bot on\n"
      "wait 40\n"
      "expect HUD/LevelComplete shown\n"
      "expect HUD/LevelFailed hidden\n"
      "state\n"
      "quit\n",
      {"--level", "1", "--fighter", "0"}, d.str());
  ASSERT_EQ(r.exitCode, 0) << r.log;
  auto lines = r.stateLines();
  ASSERT_EQ(lines.size(), 1u) << r.out;
  auto state = nlohmann::json::parse(lines[0]);
  const auto& level = state["GamePlay"];
  EXPECT_EQ(level["screen"], "complete");
  EXPECT_EQ(level["isLevelEnd"], true);
  EXPECT_TRUE(level["opponents"].empty()) << "every opponent beaten and removed";
  EXPECT_GT(level["fighter"]["health"].get<double>(), 0);
  EXPECT_EQ(state["match"]["enemiesKilled"], 2);
  EXPECT_EQ(state["saved"]["currentLevel"], 2);
  // A fresh data folder starts with 100 coins, so 100 + 2 × 10 + 50 = 170 is saved. The level's
  // own reward, checked next, leaves out the opening 100 and is 70.
  EXPECT_EQ(state["saved"]["TotalReward"], 100 + 2 * 10 + 50) << "each defeat pays, and the level prize";
  EXPECT_EQ(level["reward"], 2 * 10 + 50);
  EXPECT_EQ(r.logCount("E leaderboard working"), 1);
  // The number of hits depends on how the fight goes, so at least one is enough.
  EXPECT_EQ(r.logCount("] E PlayerWeapon has hit Enemy") > 0, true);
}

TEST(LevelPlay, AMissingLevelGoesBackToTheMenuWithNothingSaved) {
  // The assets are copied because the test deletes one of them, and the source tree must stay
  // whole for the other tests.
  TempDir d;
  // The shipped data with level 7's description gone.
  const auto assets = d.path() / "assets";
  std::filesystem::copy(std::filesystem::path(RUMBLE_SOURCE_DIR) / "assets", assets,
                        std::filesystem::copy_options::recursive);
  std::filesystem::remove(assets / "LevelDetails" / "lvl7.json");
  // runScenario writes the script and redirects both output streams into this folder, so it has to
  // exist before the call.
  std::filesystem::create_directories(d.path() / "data");
  auto r = runScenario("wait 1\nexpect scene MenuScene\nstate\nquit\n",
                       {"--level", "7", "--assets", assets.string()}, (d.path() / "data").string());
  EXPECT_EQ(r.exitCode, 0) << r.log;
  EXPECT_EQ(r.logCount("LevelDetails/lvl7.json: missing"), 1) << r.log;
  auto lines = r.stateLines();
  ASSERT_EQ(lines.size(), 1u);
  auto state = nlohmann::json::parse(lines[0]);
  // Level 1 and 100 coins are the values of an untouched save.
  EXPECT_EQ(state["saved"]["currentLevel"], 1);
  EXPECT_EQ(state["saved"]["TotalReward"], 100);
}

TEST(LevelPlay, AScriptedClickOnTheSpecialButtonUnderItsCoverLandsOnTheCover) {
  TempDir d;
  auto r = runScenario(
      "wait 16\n"
      "expect HUD/TouchControls/SpecialBtn shown\n"
      "expect HUD/TouchControls/SpecialBtn/Cover hidden\n"
      "click HUD/TouchControls/SpecialBtn\n"
      "frames 30\n"
      "expect HUD/TouchControls/SpecialBtn/Cover shown\n"
      "click HUD/TouchControls/SpecialBtn\n"
      "frames 30\n"
      "print HUD/TouchControls/SpecialBtn/Cover\n"
      "quit\n",
      {"--level", "1", "--fighter", "0"}, d.str());
  ASSERT_EQ(r.exitCode, 0) << r.log;
  EXPECT_EQ(
      r.logCount("the click on HUD/TouchControls/SpecialBtn lands on HUD/TouchControls/SpecialBtn/Cover"), 1)
      << r.log;
  // Parsing runs from the first brace to the end of stdout, so the script may print just one JSON
  // object; a second would make parse throw.
  auto printed = nlohmann::json::parse(r.out.substr(r.out.find('{')));
  EXPECT_LT(printed["fill"].get<double>(), 0.95) << "the second click did not start the charge again";
}

}  // namespace
}  // namespace rumble::testing
