// Saved progress: what one committed key-value write costs (WAL, synchronous=NORMAL).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/storage/sqlite_store.h"
#include "platform/log.h"

namespace rumble {
namespace {

std::string scratchDir(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("rumble-bench-" + std::to_string(::getpid())) / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

// 1,000 writes, each its own committed transaction, cycling over the game's own keys.
void BM_ProgressWrite1000(benchmark::State& state) {
  log::setStderr(false);
  const std::string dir = scratchDir("write");
  auto store = openProgressStore(dir);
  const char* keys[] = {"TotalReward", "currentLevel", "currentMission", "P1", "P2", "P3", "ins"};
  std::int32_t value = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) store->setInt(keys[i % 7], ++value);  // always a new value: never skipped
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  // Printed as seconds per write (e.g. "40u" is 40 microseconds).
  state.counters["per_write"] =
      benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  store.reset();
  std::filesystem::remove_all(std::filesystem::path(dir).parent_path());
}
BENCHMARK(BM_ProgressWrite1000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
