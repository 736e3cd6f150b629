// The front end end to end, through the real program: boot, shop, mission and level into the level scene,
// a win with the bot, and back to the menu with the next level open.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenario_util.h"

namespace rumble::testing {
namespace {

std::string script(const char* name) {
  return readFile(std::filesystem::path(RUMBLE_SOURCE_DIR) / "tests/scenarios" / name);
}

TEST(FrontEndJourney, BuysAFighterPlaysLevelOneWithTheBotAndFindsLevelTwoOpen) {
  TempDir d;
  const std::string text = script("front_end_journey.rumble");
  ASSERT_FALSE(text.empty());
  auto r = runScenario(text, {}, d.str());
  ASSERT_EQ(r.exitCode, 0) << r.log;
  auto lines = r.stateLines();
  ASSERT_EQ(lines.size(), 5u) << r.out;
  std::vector<nlohmann::json> states;
  for (const auto& l : lines) states.push_back(nlohmann::json::parse(l));
  // Into the loading screen, then the level, with the choices the menu made.
  EXPECT_EQ(states[0]["scene"], "LoadingScene");
  EXPECT_EQ(states[1]["scene"], "GamePlay");
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(states[i]["match"]["selectedCharacter"], 1) << lines[i];
    EXPECT_EQ(states[i]["match"]["selectedMission"], 1) << lines[i];
    EXPECT_EQ(states[i]["match"]["selectedLevel"], 1) << lines[i];
    EXPECT_EQ(states[i]["saved"]["P2"], 1) << lines[i];
  }
  EXPECT_EQ(states[2]["GamePlay"]["screen"], "complete") << lines[2];
  // Back in the menu: the level's coins are saved and the wallet shows exactly them.
  const nlohmann::json& menu = states[3];
  EXPECT_EQ(menu["scene"], "MenuScene");
  EXPECT_EQ(menu["saved"]["currentLevel"], 2);
  const int coins = menu["saved"]["TotalReward"];
  EXPECT_GT(coins, 100) << "the level paid nothing";
  EXPECT_NE(r.out.find("\"text\":\"$ " + std::to_string(coins) + "\""), std::string::npos) << r.out;
  // The menu's start line, at error level as the game writes it.
  EXPECT_EQ(r.logCount("E mission: 1"), 2) << r.log;

  // The purchase and the unlock survive a restart.
  r = runScenario(
      "wait 3.1\nexpect scene MenuScene\nexpect saved P2 1\nexpect saved currentLevel 2\nwait 2.1\n"
      "expect MenuCanvas/WalletBox/Wallet text=$ " +
          std::to_string(coins) + "\n",
      {}, d.str());
  EXPECT_EQ(r.exitCode, 0) << r.log;
}

TEST(FrontEndJourney, ALockedButtonRefusesTheClickAndFailsTheRun) {
  TempDir d;
  auto r = runScenario(
      "wait 5.5\nclick MenuCanvas/PlayBtn\nframes 1\nclick MenuCanvas/PlayerSelection/Carousel/1/Select\n"
      "frames 1\nclick MenuCanvas/MissionSelection/Mission2\n",
      {}, d.str());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.logHas("Mission2 cannot be pressed")) << r.log;
}

}  // namespace
}  // namespace rumble::testing
