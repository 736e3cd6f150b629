// The per-frame cost of the engine core: stepping components, and resuming waiting routines.
#include <benchmark/benchmark.h>

#include "engine/core/scheduler.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {
namespace {

struct Ticker : Component {
  RUMBLE_COMPONENT(Ticker)
 public:
  float acc = 0;
  void update() override { acc += deltaTime(); }
};

// 10,000 components on 1,000 objects, one frame each iteration.
void BM_StepComponents(benchmark::State& state) {
  log::setStderr(false);
  World w;
  for (int o = 0; o < 1000; ++o) {
    GameObject& obj = w.createObject("o" + std::to_string(o));
    for (int c = 0; c < 10; ++c) obj.addComponent<Ticker>();
  }
  w.frame(1.0 / 60);
  for (auto _ : state) w.frame(1.0 / 60);
  state.counters["components"] = 10000;
}
BENCHMARK(BM_StepComponents)->Unit(benchmark::kMillisecond);

struct Sleeper : Component {
  RUMBLE_COMPONENT(Sleeper)
 public:
  Routine loop(float period) {
    for (;;) co_await wait(period);
  }
};

// 10,000 pending routines; each frame 1,000 of them come due and wait again.
void BM_ResumeRoutines(benchmark::State& state) {
  log::setStderr(false);
  World w;
  auto& s = w.createObject("s").addComponent<Sleeper>();
  // Frame n resumes the routines due at n/60 s: ten periods of 10 frames, 1,000 routines each.
  for (int k = 0; k < 10; ++k) {
    for (int i = 0; i < 1000; ++i) s.startRoutine(s.loop(10.0f / 60.0f));
    w.frame(1.0 / 60);
  }
  for (auto _ : state) w.frame(1.0 / 60);
  state.counters["pending"] = static_cast<double>(w.scheduler().pending());
}
BENCHMARK(BM_ResumeRoutines)->Unit(benchmark::kMillisecond);

struct Rare : Component {
  RUMBLE_COMPONENT(Rare)
};

// What a renderer or mixer does every frame: find the few components of one class among many.
void BM_FindObjectsOfType(benchmark::State& state) {
  log::setStderr(false);
  World w;
  for (int o = 0; o < 1000; ++o) {
    GameObject& obj = w.createObject("o" + std::to_string(o));
    for (int c = 0; c < 10; ++c) obj.addComponent<Ticker>();
    if (o % 10 == 0) obj.addComponent<Rare>();
  }
  for (auto _ : state) benchmark::DoNotOptimize(w.findObjectsOfType<Rare>());
  state.counters["components"] = 10100;
}
BENCHMARK(BM_FindObjectsOfType)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
