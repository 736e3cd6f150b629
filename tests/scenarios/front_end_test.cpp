// The front end end to end, through the real program: boot, shop, mission and level into the level scene.
#include <string>

#include "scenario_util.h"

namespace rumble::testing {
namespace {

std::string script(const char* name) {
  return readFile(std::filesystem::path(RUMBLE_SOURCE_DIR) / "tests/scenarios" / name);
}

bool has(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

TEST(FrontEndJourney, BuysAFighterPicksMissionAndLevelAndReachesTheLevel) {
  TempDir d;
  const std::string text = script("front_end_journey.rumble");
  ASSERT_FALSE(text.empty());
  auto r = runScenario(text, {}, d.str());
  ASSERT_EQ(r.exitCode, 0) << r.log;
  auto states = r.stateLines();
  ASSERT_EQ(states.size(), 2u) << r.out;
  // Leaving the menu for the loading screen carries the choices.
  EXPECT_TRUE(has(states[0], "\"scene\":\"LoadingScene\"")) << states[0];
  for (const auto& s : states) {
    EXPECT_TRUE(has(s, "\"selectedCharacter\":1")) << s;
    EXPECT_TRUE(has(s, "\"selectedMission\":1")) << s;
    EXPECT_TRUE(has(s, "\"selectedLevel\":1")) << s;
    EXPECT_TRUE(has(s, "\"P2\":1")) << s;
  }
  EXPECT_TRUE(has(states[1], "\"scene\":\"GamePlay\"")) << states[1];
  // The menu's start line, at error level as the game writes it.
  EXPECT_TRUE(r.logHas("E mission: 1")) << r.log;
  // The purchase survives a restart.
  r = runScenario(
      "wait 3.1\nexpect scene MenuScene\nexpect saved P2 1\nexpect saved TotalReward 100\nwait 2.1\n"
      "expect MenuCanvas/WalletBox/Wallet text=$ 100\n",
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
