// Walking on the stick under the real physics: a fighter pushed into a thin wall at any angle stops at
// it, or slides along it, and never passes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "content/level_parts.h"
#include "engine/physics/physics_system.h"
#include "platform/kits.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

struct Push {
  const char* name;
  float degreesFromWall;  // 90 walks straight at it
};
void PrintTo(const Push& p, std::ostream* os) {
  *os << p.name;
}

class WalkIntoWall : public ::testing::TestWithParam<Push> {
 protected:
  void SetUp() override {
    log::setStderr(false);
    installPhysics(world);
    GameObject& ground = world.createObject("Ground");
    auto& floor = ground.addComponent<BoxCollider>(Vec3{60, 0.2f, 60});
    floor.setCenter({0, -0.1f, 0});
    floor.setLayer(kLayerGround, kLayerAll);
    // A low barrier 0.8 thick: x from 1.6 to 2.4, z from -2.5 to 2.5.
    GameObject& wall = world.createObject("Barrier");
    wall.setPosition({2, 0, 0});
    wall.addComponent<BoxCollider>(Vec3{0.8f, 1, 5}).setCenter({0, 0.5f, 0});

    controls = &world.createObject("TouchControls").addComponent<TouchControls>();
    fighter = &world.createObject("Fighter");
    fighter->setPosition({1.0f, 0, -2.5f});
    auto& capsule = fighter->addComponent<CapsuleCollider>(0.4f, 1.8f);
    capsule.setCenter({0, 0.9f, 0});
    capsule.setLayer(kLayerCharacter, kLayerAll);
    fighter->addComponent<Locomotion>().controls = controls;
  }
  void TearDown() override { log::setStderr(true); }

  World world;
  TouchControls* controls = nullptr;
  GameObject* fighter = nullptr;
};

TEST_P(WalkIntoWall, StopsOrSlidesButNeverPassesThrough) {
  // With no camera the stick's up is -z and its right +x: walk toward +x, tilted toward +z.
  const float a = GetParam().degreesFromWall * 3.14159265f / 180;
  controls->stick = {std::sin(a), -std::cos(a)};
  float deepest = 0;  // how far the capsule's side got into the barrier
  for (int i = 0; i < 60 * 3; ++i) {
    world.frame(1.0 / 60);
    const Vec3 p = fighter->position();
    if (p.z <= -2.5f || p.z >= 2.5f) continue;
    deepest = std::max(deepest, p.x + 0.4f - 1.6f);
    ASSERT_LT(p.x, 1.6f) << "the fighter's centre is inside the barrier at frame " << i << ", z " << p.z;
  }
  EXPECT_LT(deepest, 0.12f);
  if (GetParam().degreesFromWall < 60) {
    EXPECT_GT(fighter->position().z, 2.5f) << "slid along the barrier and past its end";
  }
}

// The ground ends 30 m out in every direction: walking or running on toward the end of the street stops
// at its edge (give or take the few centimetres by which the physics rounds a box's edges), never out
// over the void.
TEST_P(WalkIntoWall, NoneWalksOffTheEndOfTheStreet) {
  fighter->setPosition({-28.5f, 0, 0});
  const float a = GetParam().degreesFromWall * 3.14159265f / 180;
  controls->stick = {-std::sin(a), -std::cos(a)};  // toward -x, the street's end at x = -30
  controls->runHeld = true;
  for (int i = 0; i < 60 * 3; ++i) {
    world.frame(1.0 / 60);
    ASSERT_GT(fighter->position().x, -30.05f) << "stepped off at frame " << i;
  }
  EXPECT_LT(fighter->position().x, -29.5f) << "walked right up to the edge";
}

INSTANTIATE_TEST_SUITE_P(Angles, WalkIntoWall,
                         ::testing::Values(Push{"Grazing", 8}, Push{"Glancing", 20}, Push{"Slanting", 45},
                                           Push{"HeadOn", 90}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rumble::testing
