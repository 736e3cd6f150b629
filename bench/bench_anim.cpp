// The per-frame cost of the animation system: N brawlers on the shipped fighter machine, a third
// of them walking, a third running and a third punching in turn.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/anim/anim_system.h"
#include "platform/anim.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {
namespace {

// Offsets are local to the parent, so heights add up down each chain: the head rests at 0.95 +
// 0.12 + 0.55 = 1.62 above the root, the feet at 0.95 - 0.45 - 0.45 = 0.05.
void buildRig(World& w, GameObject& root) {
  auto add = [&](const std::string& name, GameObject& parent, Vec3 p) -> GameObject& {
    GameObject& o = w.createObject(name, &parent);
    o.setLocalPosition(p);
    return o;
  };
  GameObject& hips = add("Hips", root, {0, 0.95f, 0});
  GameObject& spine = add("Spine", hips, {0, 0.12f, 0});
  add("Head", spine, {0, 0.55f, 0});
  for (const char* s : {"L_", "R_"}) {
    // The prefix's first letter picks the side, so the left shoulder sits at x = -0.24 and the
    // right one at +0.24.
    float x = s[0] == 'L' ? -1.0f : 1.0f;
    GameObject& sh = add(std::string(s) + "Shoulder", spine, {0.24f * x, 0.42f, 0});
    // The inner call creates the elbow first, because the hand needs it as its parent.
    add(std::string(s) + "Hand", add(std::string(s) + "Elbow", sh, {0, -0.3f, 0}), {0, -0.28f, 0});
    GameObject& hip = add(std::string(s) + "Hip", hips, {0.12f * x, 0, 0});
    add(std::string(s) + "Foot", add(std::string(s) + "Knee", hip, {0, -0.45f, 0}), {0, -0.45f, 0});
  }
}

// Stands in for the limb switches the fighter's content carries.
struct Limbs : Component {
  RUMBLE_COMPONENT(Limbs)
 public:
  int calls = 0;
  void hit() { ++calls; }
  static void reflect(Reflect<Limbs>& r) {
    for (const char* op : {"L_Arm_collider_enable", "L_Arm_collider_disable", "R_Arm_collider_enable",
                           "R_Arm_collider_disable", "L_Leg_collider_enable", "L_Leg_collider_disable",
                           "R_Leg_collider_enable", "R_Leg_collider_disable", "All_colliders_disable"})
      r.op(op, &Limbs::hit);
  }
};

// Fires a punch or kick trigger every 0.8 s.
struct Puncher : Component {
  RUMBLE_COMPONENT(Puncher)
 public:
  Animator* anim = nullptr;
  float next = 0;
  int n = 0;
  // Needs an Animator on the same object, since update() uses the pointer unchecked.
  void start() override { anim = getComponent<Animator>(); }
  void update() override {
    // The countdown starts at 0, so the first update fires at once; later triggers come about 48
    // frames apart at 1/60 s.
    next -= deltaTime();
    if (next > 0) return;
    next = 0.8f;
    static const char* kMoves[] = {"punchL", "punchR", "kickL", "kickR", "SpecialAttack"};
    // The 5 must match the length of kMoves; the sixth trigger is punchL again.
    anim->setTrigger(kMoves[n++ % 5]);
  }
};

void BM_AnimateBrawlers(benchmark::State& state) {
  log::setStderr(false);
  World w;
  installAnimation(w);
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    GameObject& root = w.createObject("Brawler" + std::to_string(i));
    // Rows of 30, two units apart: brawler 31 stands at x = 2, z = 2.
    root.setPosition({static_cast<float>(i % 30) * 2, 0, static_cast<float>(i / 30) * 2});
    buildRig(w, root);
    auto& anim = root.addComponent<Animator>("anim/fighter");
    root.addComponent<Limbs>();
    // With 10 brawlers the remainders give four at 0.3, three at 0.9 and three with a Puncher.
    if (i % 3 == 0) anim.setFloat("Speed", 0.3f);
    if (i % 3 == 1) anim.setFloat("Speed", 0.9f);
    if (i % 3 == 2) root.addComponent<Puncher>();
  }
  // One simulated second runs untimed, which keeps start() and the first triggers out of the
  // measurement.
  for (int i = 0; i < 60; ++i) w.frame(1.0 / 60);
  for (auto _ : state) w.frame(1.0 / 60);
  state.counters["brawlers"] = n;
}
BENCHMARK(BM_AnimateBrawlers)->Arg(10)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
