// Every level can be won by the free fighter played well: the bot takes each of the twenty from
// "GamePlay" to the complete screen with fighter 0. The levels run side by side, one game process
// each, on as many cores as this test may use.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "scenario_util.h"

namespace rumble::testing {
namespace {

constexpr int kLevels = 20;

int usableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

// The last lines of a log, enough to see how a lost level went.
std::string tail(const std::string& log, int lines = 25) {
  std::size_t at = log.size();
  for (int n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = log.rfind('\n', at - 1);
  return at == std::string::npos ? log : log.substr(at + 1);
}

TEST(AllLevels, TheFreeFighterWinsEveryLevel) {
  std::vector<ScenarioResult> results(kLevels);
  std::atomic<int> next{0};
  auto worker = [&] {
    for (int i = next++; i < kLevels; i = next++) {
      TempDir dir;
      results[i] = runScenario("", {"--bot", "--level", std::to_string(i + 1), "--fighter", "0"}, dir.str());
    }
  };
  // Each game is a single busy thread; more of them than cores only takes turns and memory.
  std::vector<std::thread> pool;
  for (int t = 0; t < std::min(usableCores(), 8); ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  for (int i = 0; i < kLevels; ++i) {
    const ScenarioResult& r = results[i];
    SCOPED_TRACE("level " + std::to_string(i + 1));
    EXPECT_EQ(r.exitCode, 0) << tail(r.log);
    EXPECT_EQ(r.logCount("bot: the level ended with the complete screen"), 1) << tail(r.log);
    // Each street's navigation mesh ships with the game (./rumble bake-nav): a first run builds none.
    EXPECT_EQ(r.logCount("polygons loaded from the shipped meshes"), 1)
        << "a street changed: ./rumble bake-nav";
    EXPECT_FALSE(r.logHas("polygons built from"));
    for (const char* fault : {"runtime error", "AddressSanitizer", "LeakSanitizer"})
      EXPECT_FALSE(r.logHas(fault)) << fault << "\n" << tail(r.log, 60);
  }
}

// The difficulty reads as a curve: a new player who walks up to the nearest opponent and mashes punch gets
// through the first two levels and is beaten once the street fills with gangsters.
TEST(AllLevels, ANoviceWinsTheFirstTwoAndLosesLater) {
  struct Case {
    int level;
    bool wins;
  };
  const Case cases[] = {{1, true}, {2, true}, {5, false}, {9, false}};
  std::vector<ScenarioResult> results(std::size(cases));
  std::vector<std::thread> pool;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    pool.emplace_back([&, i] {
      TempDir dir;
      results[i] = runScenario("", {"--novice", "--level", std::to_string(cases[i].level), "--fighter", "0"},
                               dir.str());
    });
  for (auto& t : pool) t.join();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("level " + std::to_string(cases[i].level));
    const ScenarioResult& r = results[i];
    EXPECT_EQ(r.logCount(cases[i].wins ? "bot: the level ended with the complete screen"
                                       : "bot: the level ended with the failed screen"),
              1)
        << tail(r.log);
  }
}

}  // namespace
}  // namespace rumble::testing
