// The same seed and the same input make the same run, frame for frame: two runs of a level with the bot
// hash every object's transform and every health value alike at each checkpoint, and another seed (the
// opponents pick other attacks) ends up elsewhere.
#include <nlohmann/json.hpp>

#include "scenario_util.h"

namespace rumble::testing {
namespace {

// The frame number and hash of each `hash` line, in order.
std::vector<std::pair<long long, std::string>> hashes(const ScenarioResult& r) {
  std::vector<std::pair<long long, std::string>> out;
  for (const std::string& line : r.stateLines()) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_object() && j.contains("hash")) out.emplace_back(j["frame"].get<long long>(), j["hash"]);
  }
  return out;
}

std::vector<std::pair<long long, std::string>> play(int level, int seed) {
  TempDir d;
  // Checkpoints in the briefing, as the fight starts, and well into it.
  auto r =
      runScenario("bot on\nframes 60\nhash\nframes 240\nhash\nframes 600\nhash\nframes 900\nhash\nquit\n",
                  {"--level", std::to_string(level), "--seed", std::to_string(seed)}, d.str());
  EXPECT_EQ(r.exitCode, 0) << r.log;
  return hashes(r);
}

class Determinism : public ::testing::TestWithParam<int> {};

TEST_P(Determinism, TheSameSeedGivesTheSameWorldAtEveryCheckpointAndAnotherSeedAnother) {
  const int level = GetParam();
  const auto first = play(level, 1), again = play(level, 1), other = play(level, 2);
  ASSERT_EQ(first.size(), 4u);
  // Commands between runs of frames land at the start of the next frame, once its clock has moved on; the
  // last ones, before quit, between frames.
  EXPECT_EQ(first[0].first, 61);
  EXPECT_EQ(first[3].first, 1800);
  EXPECT_EQ(again, first);
  ASSERT_EQ(other.size(), first.size());
  EXPECT_NE(other.back().second, first.back().second) << "the seed reaches the fight";
}

INSTANTIATE_TEST_SUITE_P(Levels, Determinism, ::testing::Values(3, 12),
                         [](const auto& info) { return "Level" + std::to_string(info.param); });

}  // namespace
}  // namespace rumble::testing
