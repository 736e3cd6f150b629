// The weight of a landed blow: hit-stop of both bodies' animations on a running game clock, the struck
// body's flash, a knock-back that stops at walls and at the navigation mesh's edge, the camera shake, the
// floating numbers and the combo counter.
#include "game/level/impact.h"

#include <gtest/gtest.h>

#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "game/level/camera_shake.h"
#include "platform/anim.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/nav.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

// One frame of game time; run() turns its seconds into whole frames of this length.
constexpr double kStep = 1.0 / 60;

// A fighter at the origin, without a navigation agent, faces an opponent 1.2 m toward -z that has
// one. Both carry the same collider, animator and hit reaction, so either can strike or be struck,
// and a push can be tried with and without an agent.
class Impact : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setStderr(false);
    installPhysics(world);
    installNavigation(world);
    // A street 20 x 20 with a wall across it at x = 3.
    GameObject& ground = world.createObject("Ground");
    // The box is 1 m thick, so lowering its centre by half of that puts the walking surface at y =
    // 0.
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>(Vec3{20, 1, 20}).setLayer(kLayerGround, kLayerAll);
    ground.addComponent<NavSurface>(NavSurface::Kind::Ground, Vec3{20, 1, 20});
    GameObject& wall = world.createObject("Wall");
    // A centre at 3.5 and a width of 1 put the near face at x = 3, the figure the push tests
    // compare with.
    wall.setPosition({3.5f, 1, 0});
    wall.addComponent<BoxCollider>(Vec3{1, 2, 20});
    wall.addComponent<NavSurface>(NavSurface::Kind::Obstacle, Vec3{1, 2, 20});
    fighter = &body("Fighter", {0, 0, 0}, false);
    fighter->setTag("Player");
    opponent = &body("Opponent", {0, 0, -1.2f}, true);
    opponent->setTag("Enemy");
  }
  void TearDown() override { log::setStderr(true); }

  // The capsule's centre is raised by 0.9, half its height of 1.8, so the object's own position is
  // at its feet. The mesh sits on a child called "Torso", by which the flash test finds it.
  GameObject& body(const char* name, Vec3 at, bool agent) {
    GameObject& o = world.createObject(name);
    o.setPosition(at);
    o.addComponent<CapsuleCollider>(0.4f, 1.8f).setCenter({0, 0.9f, 0});
    o.addComponent<Animator>();
    GameObject& torso = world.createObject("Torso", &o);
    torso.addComponent<MeshRenderer>(MeshShape::Box, Vec3{0.5f, 0.7f, 0.3f}, Color{0.2f, 0.3f, 0.8f, 1});
    o.addComponent<HitReaction>();
    if (agent) o.addComponent<NavAgent>();
    return o;
  }
  // Rounding to the nearest frame keeps a tiny error in the division from dropping one: 0.1 s is 6
  // frames, 0.05 s is 3.
  void run(double seconds) {
    for (long i = 0, n = std::lround(seconds / kStep); i < n; ++i) world.frame(kStep);
  }
  HitReaction& reaction(GameObject* o) { return *o->getComponent<HitReaction>(); }
  Animator& anim(GameObject* o) { return *o->getComponent<Animator>(); }

  World world;
  GameObject* fighter = nullptr;
  GameObject* opponent = nullptr;
};

TEST_F(Impact, BothAnimationsHoldWhileTheGameClockRunsOn) {
  run(0.1);
  const double before = world.clock().time();
  landBlow(fighter, *opponent, 20);
  EXPECT_EQ(anim(fighter).speed, 0);
  EXPECT_EQ(anim(opponent).speed, 0);
  const float hold = reaction(opponent).hitStop;
  int held = 0;
  // The limit of 100 frames ends the loop if the animation is never released; the comparison of
  // times then fails instead of the test hanging.
  while (anim(opponent).speed == 0 && held < 100) {
    world.frame(kStep);
    ++held;
  }
  // A hold can only be seen to end on a frame, so the measured time may differ from hitStop by up
  // to one step.
  EXPECT_NEAR(held * kStep, hold, kStep + 1e-9) << "held for the hit-stop, in frames of game time";
  EXPECT_EQ(anim(fighter).speed, 1);
  EXPECT_NEAR(world.clock().time() - before, held * kStep, 1e-6) << "the clock never stopped";
  // A second blow during a hold extends it without losing the speed the animation had.
  anim(opponent).speed = 0.5f;
  reaction(opponent).hold(0.1f);
  reaction(opponent).hold(0.02f);
  // Three frames make 0.05 s, past the hold of 0.02 but inside the one of 0.1. The next run rounds
  // 3.6 up to 4 frames, so 7 frames or about 0.117 s have passed when the speed must be back at
  // 0.5.
  run(0.05);
  EXPECT_EQ(anim(opponent).speed, 0) << "the longer hold wins";
  run(0.06);
  EXPECT_EQ(anim(opponent).speed, 0.5f);
}

TEST_F(Impact, TheStruckBodyFlashesAndComesBackToItsOwnLook) {
  auto* torso = opponent->findChild("Torso")->getComponent<MeshRenderer>();
  // Copied before the blow, since the flash overwrites the renderer's colour and the last checks
  // need the original.
  const Color own = torso->color;
  landBlow(fighter, *opponent, 20);
  EXPECT_EQ(torso->color, reaction(opponent).flashColor) << "white at the blow";
  EXPECT_GT(torso->emissive, 0.8f);
  run(reaction(opponent).flashTime / 2);
  EXPECT_LT(torso->color.r, 0.95f) << "fading";
  EXPECT_GT(torso->color.r, own.r);
  // With the half already run this makes one and a half flash times. The comparison is exact, so
  // the original colour has to be put back and not merely approached.
  run(reaction(opponent).flashTime);
  EXPECT_EQ(torso->color, own);
  EXPECT_EQ(torso->emissive, 0);
  EXPECT_EQ(fighter->findChild("Torso")->getComponent<MeshRenderer>()->color, own)
      << "the attacker never flashes";
}

TEST_F(Impact, ABlowFlashesAndThrowsSparksAlongItselfHarderBlowsMore) {
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  // Counts the live sparks and adds up their velocities. The sum shows which way the burst goes as
  // a whole, even if single sparks scatter sideways.
  auto sparks = [&] {
    int n = 0;
    Vec3 drift{};
    // Particles past their life may still be in the list, so age is checked before one is counted.
    for (const auto& p : fx.particles())
      if (p.age < p.life && p.kind == ParticleBursts::Kind::Sparks) ++n, drift += p.velocity;
    return std::pair{n, drift};
  };
  landBlow(fighter, *opponent, 10);
  const auto [light, drift] = sparks();
  EXPECT_GT(light, 0);
  EXPECT_LT(drift.z, 0) << "the opponent stands at -z of the fighter: the sparks fly on that way";
  int flashes = 0;
  for (const auto& p : fx.particles()) flashes += p.age < p.life && p.kind == ParticleBursts::Kind::Flash;
  EXPECT_EQ(flashes, 1);
  // The first burst has to die out completely, or its sparks would be counted with those of the
  // harder blow.
  run(1);
  EXPECT_EQ(fx.live(), 0);
  landBlow(fighter, *opponent, 60);
  EXPECT_GT(sparks().first, light);
}

struct PushCase {
  const char* name;
  Vec3 from;  // the opponent's place; the fighter strikes it from 1.2 m toward -x
  float damage;
  float minMoved, maxMoved;  // along +x
};
// GoogleTest finds this through the parameter's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const PushCase& c, std::ostream* os) {
  *os << c.name;
}
class Push : public Impact, public ::testing::WithParamInterface<PushCase> {};

TEST_P(Push, AlongTheBlowButNeverThroughAWallOrOffTheMesh) {
  const PushCase& c = GetParam();
  reaction(opponent).knockBack = 0.4f;  // 0.4 m for a blow of 20
  run(0.2);                             // the mesh is built and the agent stands on it
  // The bodies are moved only after the agent has found the mesh, and the short run that follows
  // lets them settle before the starting point is read.
  opponent->setPosition(c.from);
  fighter->setPosition(c.from - Vec3{1.2f, 0, 0});
  run(0.1);
  const Vec3 at = opponent->position();
  landBlow(fighter, *opponent, c.damage);
  // The largest displacement is kept besides the last one, so a body that overshoots and is pulled
  // back still breaks the upper limit.
  float farthest = 0;
  for (int i = 0; i < 60; ++i) {
    world.frame(kStep);
    farthest = std::max(farthest, opponent->position().x - at.x);
  }
  const float moved = opponent->position().x - at.x;
  EXPECT_GE(moved, c.minMoved);
  EXPECT_LE(farthest, c.maxMoved);
  EXPECT_NEAR(opponent->position().z, at.z, 0.05f) << "straight along the blow";
  EXPECT_LT(opponent->position().x + 0.4f, 3.0f) << "its capsule stays this side of the wall";
  // Asserted before use, because reading an empty optional is undefined. The distance is then
  // taken in x and z only, so a difference in height between mesh and body does not count.
  const std::optional<Vec3> onMesh = nav::nearestPoint(world, opponent->position());
  ASSERT_TRUE(onMesh);
  EXPECT_LT(std::hypot(onMesh->x - opponent->position().x, onMesh->z - opponent->position().z), 0.06f);
}
// The open-ground windows are 0.02 m either side of the expected push. A blow of 20 gives 0.4 and
// one of 40 gives 0.8; a blow of 4 would give 0.08 in proportion, but 0.2 is expected, half the
// basic push. In the last case the capsule's side starts at 2.3, only 0.7 m from the wall, so the
// full 0.8 cannot be reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, Push,
    ::testing::Values(PushCase{"InTheOpen", {-4, 0, 0}, 20, 0.38f, 0.42f},
                      PushCase{"AHarderBlowFurther", {-4, 0, 0}, 40, 0.78f, 0.82f},
                      PushCase{"ALightBlowHalfAsFar", {-4, 0, 0}, 4, 0.18f, 0.22f},
                      PushCase{"StopsAtTheMeshsEdgeByTheWall", {1.9f, 0, 0}, 40, 0.3f, 0.65f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Impact, TheFighterIsPushedUpToAWallAndStops) {
  fighter->setPosition({2.0f, 0, 0});  // his capsule's side 0.6 m from the wall at x = 3
  // Standing 1.2 m toward -x of the fighter, the opponent drives him straight at the wall.
  opponent->setPosition({0.8f, 0, 0});
  landBlow(opponent, *fighter, 60);
  run(1);
  EXPECT_GT(fighter->position().x, 2.0f);
  EXPECT_LT(fighter->position().x + 0.4f, 3.0f);
}

TEST_F(Impact, TheCameraShakesByTheDamageAndSettlesWhereItWas) {
  GameObject& cam = world.createObject("Camera");
  cam.setPosition({0, 6, 8});
  cam.lookAt({0, 1, 0});
  cam.addComponent<Camera>();
  auto& shake = cam.addComponent<CameraShake>();
  const Vec3 rest = cam.position();
  shake.Shake(0.5f);
  float weak = 0;
  for (int i = 0; i < 10; ++i) {
    world.frame(kStep);
    // The peak over ten frames is compared, since the offset in a single frame may happen to be
    // small.
    weak = std::max(weak, distance(cam.position(), rest));
  }
  run(1);
  EXPECT_EQ(cam.position(), rest) << "no drift once the shake is over";
  shake.Shake(1.5f);
  float strong = 0;
  for (int i = 0; i < 10; ++i) {
    world.frame(kStep);
    strong = std::max(strong, distance(cam.position(), rest));
  }
  EXPECT_GT(weak, 0.01f);
  EXPECT_GT(strong, 2 * weak);
  EXPECT_LT(strong, 0.5f);
  shake.Shake(0.1f);  // a weaker one does not cut it short
  // The extra 0.05 s is three frames of margin, after which the camera must be exactly at rest
  // again.
  run(shake.duration + 0.05);
  EXPECT_FALSE(shake.shaking());
  EXPECT_EQ(cam.position(), rest);
}

TEST_F(Impact, NumbersFloatUpAndGoAndChainedBlowsCountAsACombo) {
  GameObject& canvas = world.createObject("HUD");
  canvas.addComponent<Canvas>();
  auto& feedback = canvas.addComponent<BlowFeedback>();
  // Floating numbers are created as children of this object, so its child count tells how many are
  // still alive.
  feedback.numbers = &world.createObject("Numbers", &canvas);
  GameObject& comboObject = world.createObject("Combo", &canvas);
  feedback.comboText = &comboObject.addComponent<Text>();
  // One frame lets the feedback component run before the first blow, by which time the combo text
  // must be hidden.
  world.frame(kStep);
  EXPECT_FALSE(comboObject.activeSelf());

  landBlow(fighter, *opponent, 17.6f);
  ASSERT_EQ(feedback.numbers->childCount(), 1u);
  GameObject* number = feedback.numbers->child(0);
  // Damage is rounded for display, not cut off: 17.6 reads 18.
  EXPECT_EQ(number->getComponent<Text>()->text, "18");
  const float y0 = number->getComponent<WorldAnchor>()->point().y;
  EXPECT_GT(y0, opponent->position().y + 1.8f) << "over the struck body's head";
  run(0.4);
  EXPECT_GT(number->getComponent<WorldAnchor>()->point().y, y0 + 0.3f) << "it rises";
  EXPECT_LT(number->getComponent<Text>()->color.a, 1.0f) << "and fades";
  EXPECT_FALSE(comboObject.activeSelf()) << "one blow is no combo";

  // Three blows each well inside the window, then one after a pause.
  for (int blow = 2; blow <= 3; ++blow) {
    landBlow(fighter, *opponent, 10);
    EXPECT_EQ(feedback.combo(), blow);
    run(0.5);
  }
  EXPECT_TRUE(comboObject.activeSelf());
  EXPECT_EQ(feedback.comboText->text, "3 HIT COMBO");
  landBlow(opponent, *fighter, 10);
  EXPECT_EQ(feedback.combo(), 3) << "a blow on the fighter is not his combo";
  // The third blow already lies 0.5 s back, so this wait outlasts the combo window and leaves time
  // for the last numbers to fade.
  run(feedback.comboWindow + 0.7);
  EXPECT_FALSE(comboObject.activeSelf()) << "the chain broke and its count went";
  EXPECT_EQ(feedback.numbers->childCount(), 0u) << "every number is gone";
  landBlow(fighter, *opponent, 10);
  EXPECT_EQ(feedback.combo(), 1);
  // The struck opponent's gate stays shut for a second; the next blow it can take still chains.
  run(1.0 + 2 * kStep);
  // 62 frames have passed since the previous blow, so the chain holds only if comboWindow covers
  // about 1.03 s.
  landBlow(fighter, *opponent, 10);
  EXPECT_EQ(feedback.combo(), 2) << "a blow timed to the opponent's hit gate keeps the chain";
}

}  // namespace
}  // namespace rumble::testing
