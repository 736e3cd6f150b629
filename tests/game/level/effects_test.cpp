// The fight's burst particles: their pool on the game clock, the dust of steps and falls read from the
// rig, the debris of a wrecked car, and the opponents' seeded clothes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/level_parts.h"
#include "game/level/foot_dust.h"
#include "game/level/weapon_damage.h"
#include "game/state/constants.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

// Builds small worlds by hand, steps them in fixed frames of a sixtieth of a second, and reads the
// particle pool back to check what each effect left there. The pool sits on an object of its own,
// and neither the foot dust nor the wrecked car is handed a reference to it, so the tests create
// it first and then look for new particles in it. Entries count as present only while their age is
// below their life. The last test leaves particles aside and compares the colours of whole crowds
// built twice.
constexpr double kStep = 1.0 / 60;
using Kind = ParticleBursts::Kind;

// Rounds to whole frames, so that a quotient a hair under an integer does not lose a frame: 0.45 s
// is 27 frames and 0.1 s is 6.
void run(World& world, double seconds) {
  for (long i = 0, n = std::lround(seconds / kStep); i < n; ++i) world.frame(kStep);
}

int count(const ParticleBursts& fx, Kind kind) {
  int n = 0;
  // The age test is needed because the list may still hold entries whose life is over; each match
  // adds one as a bool.
  for (const auto& p : fx.particles()) n += p.age < p.life && p.kind == kind;
  return n;
}

TEST(ParticleBursts, LiveOnTheGameClockAndHoldStillWhilePaused) {
  World world;
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  fx.emit(Kind::Sparks, {0, 1, 0}, 10);
  fx.emit(Kind::Dust, {0, 0.1f, 0}, 4);
  EXPECT_EQ(fx.live(), 14);
  // The 120 frames that follow still run, but add no game time, so no particle may age.
  world.clock().setTimeScale(0);
  run(world, 2);
  EXPECT_EQ(fx.live(), 14) << "a paused game holds them";
  world.clock().setTimeScale(1);
  // Time is counted from the end of the pause: at 0.45 s the sparks are gone and the dust remains,
  // and at 0.95 s the dust is gone too. A pause that aged particles would empty the pool before
  // this.
  run(world, 0.45);
  EXPECT_EQ(count(fx, Kind::Sparks), 0) << "sparks last under half a second";
  EXPECT_EQ(count(fx, Kind::Dust), 4);
  run(world, 0.5);
  EXPECT_EQ(fx.live(), 0);
}

TEST(ParticleBursts, AFullPoolGivesTheOldestPlacesToTheNewBurst) {
  World world;
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  fx.emit(Kind::Smoke, {0, 1, 0}, ParticleBursts::kCapacity);
  // One frame makes the smoke older than the sparks, so the burst has a clear oldest group to
  // replace.
  world.frame(kStep);
  fx.emit(Kind::Sparks, {0, 1, 0}, 12);
  // A total still at capacity with all 12 sparks in it means that exactly 12 smoke particles gave
  // way.
  EXPECT_EQ(fx.live(), ParticleBursts::kCapacity);
  EXPECT_EQ(count(fx, Kind::Sparks), 12);
  fx.emit(Kind::Dust, {0, 1, 0}, 100000);  // at most the pool
  EXPECT_EQ(count(fx, Kind::Dust), ParticleBursts::kCapacity);
}

TEST(ParticleBursts, DebrisFallsAndComesToRestOnTheStreet) {
  World world;
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  fx.emit(Kind::Debris, {0, 0.8f, 0}, 18, {0, 1, 0}, 1.5f);
  float highest = 0;
  // Ninety frames are one and a half seconds. The peak is sampled after each one, because the bits
  // start at 0.8, must pass 1.2 and are back near the ground by the end.
  for (int i = 0; i < 90; ++i) {
    world.frame(kStep);
    for (const auto& p : fx.particles())
      if (p.age < p.life) highest = std::max(highest, p.position.y);
  }
  EXPECT_GT(highest, 1.2f) << "thrown up first";
  for (const auto& p : fx.particles()) {
    if (p.age >= p.life) continue;
    EXPECT_GE(p.position.y, 0.0f) << "never through the street";
    EXPECT_LT(p.position.y, 0.2f) << "down on it after a second and a half";
  }
}

TEST(ParticleBursts, ABurstFromNowhereIsDropped) {
  World world;
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  // NaN compares false with everything, so a plain range comparison does not catch it. The three
  // calls cover a bad position, an infinite last argument and a negative count, and none may add a
  // particle.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  fx.emit(Kind::Dust, {nan, 0, 0}, 5);
  fx.emit(Kind::Dust, {0, 0, 0}, 5, {}, std::numeric_limits<float>::infinity());
  fx.emit(Kind::Dust, {0, 0, 0}, -3);
  EXPECT_EQ(fx.live(), 0);
}

// A body with two feet and hips under it, stepped by hand: the feet go down and up twice a second.
struct Walker {
  // Hips and feet are children of the root, so moving the root carries them along, while their
  // local heights tell standing from lying and a raised foot from a planted one. The walker keeps
  // plain pointers into the world, which must outlive it.
  explicit Walker(World& w) : root(w.createObject("Body")) {
    GameObject& hipsObject = w.createObject("Hips", &root);
    hipsObject.setLocalPosition({0, 0.95f, 0});
    left = &w.createObject("L_Foot", &root);
    right = &w.createObject("R_Foot", &root);
    dust = &root.addComponent<FootDust>();
    dust->hips = &hipsObject;
    dust->leftFoot = left;
    dust->rightFoot = right;
    hips = &hipsObject;
  }
  void walk(World& w, double seconds, float speed) {
    for (long i = 0, n = std::lround(seconds / kStep); i < n; ++i) {
      t += kStep;
      // Swings between 0 and 0.3 twice a second. The right foot gets 0.3 minus this, so the feet
      // alternate, and both are held at 0.05 or higher. At t = 0.125 the sine is 1: the left foot
      // is at 0.3 and the right one at 0.05.
      const float lift = 0.15f + 0.15f * static_cast<float>(std::sin(t * 2 * 3.14159265 * 2));
      left->setLocalPosition({-0.12f, std::max(0.05f, lift), 0});
      right->setLocalPosition({0.12f, std::max(0.05f, 0.3f - lift), 0});
      // Forward is -z: at speed 5 the body moves about 0.083 each frame.
      root.setPosition(root.position() + Vec3{0, 0, -speed * static_cast<float>(kStep)});
      w.frame(kStep);
    }
  }
  GameObject& root;
  GameObject *left = nullptr, *right = nullptr, *hips = nullptr;
  FootDust* dust = nullptr;
  // Kept between calls to walk, so a second walk carries on in mid-stride instead of jumping the
  // feet back to the start.
  double t = 0;
};

TEST(FootDust, StepsRaiseDustOnlyWhileTheBodyMoves) {
  World world;
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  Walker body(world);
  body.walk(world, 2, 0);
  EXPECT_EQ(body.dust->steps(), 0) << "stepping on the spot";
  EXPECT_EQ(fx.live(), 0);
  body.walk(world, 2, 5);
  // Two feet, twice a second each, for two seconds: eight plants, give or take the first.
  EXPECT_GE(body.dust->steps(), 7);
  EXPECT_LE(body.dust->steps(), 8);
  EXPECT_GT(count(fx, Kind::Dust), 0);
  for (const auto& p : fx.particles())
    if (p.age < p.life) {
      // The runner heads for -z, so dust kicked back has a positive z; the bound of -1 leaves room
      // for scatter.
      EXPECT_GT(p.velocity.z, -1.0f) << "kicked back, not ahead of the runner";
    }
}

TEST(FootDust, AFallRaisesOneCloudUntilTheBodyIsUpAgain) {
  World world;
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  Walker body(world);
  // A few frames with the hips at standing height come first, so that the drop below is a change
  // from upright to fallen.
  run(world, 0.1);
  body.hips->setLocalPosition({0, 0.3f, 0});
  run(world, 0.1);
  EXPECT_GE(count(fx, Kind::Dust), 10);
  run(world, 1);
  EXPECT_EQ(body.dust->falls(), 1) << "lying there raises no more";
  // Getting up is what allows the next fall to count; without it the drop to 0.2 would belong to
  // the same fall.
  body.hips->setLocalPosition({0, 0.95f, 0});
  run(world, 0.1);
  body.hips->setLocalPosition({0, 0.2f, 0});
  run(world, 0.1);
  EXPECT_EQ(body.dust->falls(), 2);
}

TEST(FootDust, WithoutAPoolNothingBreaks) {
  World world;
  Walker body(world);
  // There is no ParticleBursts in this world, yet the steps must still be counted.
  body.walk(world, 1, 5);
  EXPECT_GT(body.dust->steps(), 0);
}

TEST(CarWreck, ACrashThrowsDebrisSmokeAndSparks) {
  log::setStderr(false);
  World world;
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  GameObject& car = world.createObject("Car");
  car.setTag("Car");
  car.setPosition({4, 0, 2});
  // A red body with a big white lamp on it: the bits are red (and glass and metal), never the lamp's.
  GameObject& body = world.createObject("Body", &car);
  body.addComponent<MeshRenderer>(MeshShape::Box, Vec3{4.2f, 0.8f, 1.8f}, Color{0.8f, 0.1f, 0.1f, 1});
  GameObject& lamp = world.createObject("Lamp", &car);
  // The lamp's box is larger than the body's, about 10 against 6 in volume, so taking the paint
  // from the largest part would give the lamp's colour. Its emissive value sets it apart.
  lamp.addComponent<MeshRenderer>(MeshShape::Box, Vec3{5, 1, 2}, Color{1, 1, 0.2f, 1}).emissive = 1;
  wreckCar(car, nullptr);
  EXPECT_GT(count(fx, Kind::Debris), 10);
  EXPECT_GT(count(fx, Kind::Smoke), 0);
  EXPECT_GT(count(fx, Kind::Sparks), 0);
  int red = 0, pale = 0, lit = 0;
  for (const auto& p : fx.particles())
    if (p.age < p.life) {
      // No frame has run since the crash, so every particle is still at the car's x.
      EXPECT_NEAR(p.position.x, 4, 0.01f);
      if (p.kind != Kind::Debris) continue;
      // The three tests sort the debris by colour. The body's 0.8, 0.1, 0.1 counts as red, a high
      // blue as pale, and the lamp's 1, 1, 0.2 is the kind that must not turn up.
      red += p.color.r > 0.6f && p.color.g < 0.2f;
      pale += p.color.b > 0.7f;
      lit += p.color.g > 0.9f && p.color.b < 0.3f;
    }
  EXPECT_GT(red, 4);
  EXPECT_GT(pale, 1);
  EXPECT_EQ(lit, 0);
  log::setStderr(true);
}

// The colours of an opponent's body, part by part, as one list.
std::vector<std::string> colours(GameObject& root) {
  std::vector<std::string> out;
  std::vector<GameObject*> todo{root.findChild("Body")};
  while (!todo.empty()) {
    GameObject* o = todo.back();
    todo.pop_back();
    // The body may be missing, in which case the list comes back empty.
    if (!o) continue;
    if (auto* m = o->getComponent<MeshRenderer>())
      out.push_back(o->name() + std::to_string(m->color.r) + std::to_string(m->color.g) +
                    std::to_string(m->color.b));
    // Children go onto a stack, so the last is visited first. The order is the same on each walk
    // over the same tree, which lets two lists be compared directly.
    for (GameObject* c : o->children()) todo.push_back(c);
  }
  return out;
}

TEST(OpponentLooks, VaryWithinALevelAndRepeatFromRunToRun) {
  log::setStderr(false);
  Constants::selectedLevel = 4;
  // Each call builds a new world, so equal results cannot come from objects left over from the
  // first crowd.
  auto crowd = [] {
    World world;
    std::vector<std::vector<std::string>> looks;
    for (int i = 0; i < 6; ++i) {
      // Even places get the enemy template and odd ones the gangster, three of each.
      GameObject* o = world.instantiate(i % 2 ? content::gangsterTemplate() : content::enemyTemplate(),
                                        {static_cast<float>(i), 0, 0}, {});
      looks.push_back(colours(*o));
      // The rig the fight reads stays whole in every look: hands and feet for the hit volumes and dust.
      auto* dust = o->getComponent<FootDust>();
      EXPECT_TRUE(dust && dust->hips && dust->leftFoot && dust->rightFoot);
    }
    return looks;
  };
  const auto first = crowd();
  EXPECT_EQ(first, crowd()) << "the same level dresses the same crowd";
  // The set drops equal looks, so at least five of the six must differ.
  std::set<std::vector<std::string>> distinct(first.begin(), first.end());
  EXPECT_GE(distinct.size(), 5u) << "six opponents, hardly two alike";
  // The selected level is static and outlives the worlds, so it is put back for later tests.
  Constants::selectedLevel = 1;
  log::setStderr(true);
}

}  // namespace
}  // namespace rumble::testing
