// The cost of one physics step: 1000 kinematic capsules walking among 1000 trigger spheres.
// Reported as milliseconds per step; the counters give the overlapping pairs and contacts heard.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "engine/physics/physics_system.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

// Counts the heap allocations made through operator new, so the bench can show the step makes none.
namespace {
std::int64_t gAllocations = 0;
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace rumble {
namespace {

constexpr int kCount = 1000;
constexpr float kHalfArea = 40.0f;  // an 80 x 80 street patch
constexpr float kStep = 0.02f;

// Counts the contacts its volume hears, as a hit volume's behaviour would.
class ContactTally : public Component {
  RUMBLE_COMPONENT(ContactTally)
 public:
  std::int64_t* total = nullptr;
  void onTriggerEnter(Collider&) override { ++*total; }
  void onTriggerStay(Collider&) override { ++*total; }
  void onTriggerExit(Collider&) override { ++*total; }
};

struct Walker {
  GameObject* obj;
  float cx, cz, radius, phase, speed;
};

struct Street {
  World world;
  PhysicsSystem* physics = nullptr;
  std::vector<Walker> walkers;
  std::int64_t contacts = 0;
  float time = 0;

  // kinematicBodies: capsules carry a kinematic RigidBody; otherwise they are bare colliders that
  // become kinematic movers when they first move.
  explicit Street(bool kinematicBodies) {
    log::setStderr(false);
    installPhysics(world);
    physics = physicsSystem(world);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-kHalfArea, kHalfArea), unit(0, 1);
    for (int i = 0; i < kCount; ++i) {
      GameObject& s = world.createObject("Zone" + std::to_string(i));
      s.setPosition({coord(rng), 1.0f, coord(rng)});
      // Hit volumes that only characters can touch, as the fighters' limbs are set up.
      s.addComponent<SphereCollider>(1.0f, true).setLayer(kLayerHitVolume, kLayerCharacter);
      s.addComponent<ContactTally>().total = &contacts;
    }
    for (int i = 0; i < kCount; ++i) {
      GameObject& c = world.createObject("Walker" + std::to_string(i));
      Walker w{&c, coord(rng), coord(rng), 1 + 4 * unit(rng), 6.2832f * unit(rng), 0.5f + unit(rng)};
      c.setPosition({w.cx + w.radius, 0.9f, w.cz});
      c.addComponent<CapsuleCollider>(0.4f, 1.8f).setLayer(kLayerCharacter);
      if (kinematicBodies) c.addComponent<RigidBody>(70.0f, true);
      walkers.push_back(w);
    }
    world.frame(1.0 / 60);  // start calls
  }

  void walk() {
    time += kStep;
    for (auto& w : walkers) {
      float a = w.phase + w.speed * time / w.radius;
      w.obj->setPosition({w.cx + w.radius * std::cos(a), 0.9f, w.cz + w.radius * std::sin(a)});
    }
  }
};

void report(benchmark::State& state, Street& st, std::int64_t allocationsBefore) {
  state.counters["allocs_per_step"] = benchmark::Counter(
      static_cast<double>(gAllocations - allocationsBefore), benchmark::Counter::kAvgIterations);
  const auto s = st.physics->stats();
  state.counters["pairs"] = static_cast<double>(s.triggerPairs);
  state.counters["contacts_per_step"] =
      benchmark::Counter(static_cast<double>(st.contacts), benchmark::Counter::kAvgIterations);
}

// Everything moves every step: the cost a crowded street pays.
void BM_StepWalkingCapsules(benchmark::State& state) {
  Street st(state.range(0) != 0);
  for (int i = 0; i < 20; ++i) {  // warm the pair cache
    st.walk();
    st.physics->fixedStep(st.world, kStep);
  }
  st.contacts = 0;
  const std::int64_t allocations = gAllocations;
  for (auto _ : state) {
    st.walk();
    st.physics->fixedStep(st.world, kStep);
  }
  report(state, st, allocations);
}
BENCHMARK(BM_StepWalkingCapsules)->Arg(1)->Arg(0)->ArgName("bodies")->Unit(benchmark::kMillisecond);

// Nothing moves: what the mirror costs when it can skip every object.
void BM_StepStandingCapsules(benchmark::State& state) {
  Street st(true);
  st.walk();
  for (int i = 0; i < 20; ++i) st.physics->fixedStep(st.world, kStep);
  st.contacts = 0;
  const std::int64_t allocations = gAllocations;
  for (auto _ : state) st.physics->fixedStep(st.world, kStep);
  report(state, st, allocations);
}
BENCHMARK(BM_StepStandingCapsules)->Unit(benchmark::kMillisecond);

// One ray per walker, as a crowd of probes looking ahead would cast.
void BM_RaycastAhead(benchmark::State& state) {
  Street st(true);
  st.walk();
  st.physics->fixedStep(st.world, kStep);
  std::int64_t hits = 0;
  for (auto _ : state) {
    for (auto& w : st.walkers)
      if (physics::raycast(st.world, w.obj->position(), {1, 0, 0}, 10)) ++hits;
  }
  state.counters["rays"] = benchmark::Counter(kCount, benchmark::Counter::kIsIterationInvariantRate);
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastAhead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
