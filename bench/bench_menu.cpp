// What the front end costs: building "MenuScene" (the pause between a level and the menu), and one menu
// frame with the fighter panel up (wallet text, three cards reading the store, the carousel, the unlocks).
#include <benchmark/benchmark.h>

#include "content/scenes.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {
namespace {

void quiet() {
  log::setStderr(false);
  Services::reset();
}

void BM_BuildMenuScene(benchmark::State& state) {
  quiet();
  World w;
  w.registerScene("MenuScene", content::buildMenuScene);
  for (auto _ : state) {
    w.loadSceneNow("MenuScene");
    benchmark::DoNotOptimize(w.objectCount());
  }
  state.counters["objects"] = static_cast<double>(w.objectCount());
}
BENCHMARK(BM_BuildMenuScene)->Unit(benchmark::kMicrosecond);

void BM_MenuFrameOnTheFighterPanel(benchmark::State& state) {
  quiet();
  World w;
  w.registerScene("MenuScene", content::buildMenuScene);
  w.loadSceneNow("MenuScene");
  for (int i = 0; i < 180; ++i) w.frame(1.0 / 60);
  w.find("MenuCanvas/PlayBtn")->getComponent<Button>()->press();
  for (auto _ : state) w.frame(1.0 / 60);
}
BENCHMARK(BM_MenuFrameOnTheFighterPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
