// The level's own timeline through the real program, on level 1 as it ships: the briefing's slots, the
// countdown and its pause, the time-out that fails the level, and a briefing hurried by key presses. The
// scripts check each moment a few frames either side; the state lines say what was decided and saved.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scenario_util.h"

namespace rumble::testing {
namespace {

ScenarioResult playLevelOne(const char* scriptName, const TempDir& d) {
  const std::string text =
      readFile(std::filesystem::path(RUMBLE_SOURCE_DIR) / "tests/scenarios" / scriptName);
  EXPECT_FALSE(text.empty()) << scriptName;
  return runScenario(text, {"--level", "1", "--fighter", "0"}, d.str());
}

std::vector<nlohmann::json> states(const ScenarioResult& r) {
  std::vector<nlohmann::json> out;
  for (const auto& l : r.stateLines()) out.push_back(nlohmann::json::parse(l));
  return out;
}

TEST(LevelTimeline, TheBriefingTheCountdownAndTheTimeOutFallWhenTheyShould) {
  TempDir d;
  auto r = playLevelOne("level_timeline.rumble", d);
  ASSERT_EQ(r.exitCode, 0) << r.log;
  auto s = states(r);
  ASSERT_EQ(s.size(), 1u) << r.out;
  const nlohmann::json& level = s[0]["GamePlay"];
  EXPECT_EQ(level["screen"], "failed");
  EXPECT_EQ(level["fighter"]["dead"], true);
  EXPECT_EQ(s[0]["match"]["levelComplete"], true);
  EXPECT_EQ(s[0]["saved"]["TotalReward"], 100) << "a lost level pays nothing";
  EXPECT_EQ(s[0]["saved"]["currentLevel"], 1);
  EXPECT_FALSE(r.logHas("leaderboard working")) << "nothing is posted";
}

TEST(LevelTimeline, TwoPressesOpenTheLevelAtOnceAndTheClockGoesOn) {
  TempDir d;
  auto r = playLevelOne("briefing_skip.rumble", d);
  ASSERT_EQ(r.exitCode, 0) << r.log;
  auto s = states(r);
  ASSERT_EQ(s.size(), 3u) << r.out;
  for (const auto& o : s[0]["GamePlay"]["opponents"]) EXPECT_EQ(o["active"], false) << "still briefing";
  for (int i : {1, 2})
    for (const auto& o : s[i]["GamePlay"]["opponents"]) EXPECT_EQ(o["active"], true) << "the level is open";
  EXPECT_EQ(s[1]["GamePlay"]["remTime"], 74) << "the skip leaves the countdown alone";
}

}  // namespace
}  // namespace rumble::testing
