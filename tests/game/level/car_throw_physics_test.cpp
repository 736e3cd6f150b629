// A thrown car under the game's real physics: the car and the lifter as the street and the fighters
// build them, the hold point's push at the release, the flight, and the opponents it reaches.
#include <gtest/gtest.h>

#include "content/car_parts.h"
#include "engine/physics/physics_system.h"
#include "game/level/car_lift.h"
#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "game/level/level_fixture.h"
#include "game/state/constants.h"
#include "platform/anim.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

class ThrowPhysics : public ::testing::Test {
 protected:
  void SetUp() override {
    log::setStderr(false);
    installPhysics(world);
    content::tuneThrowPhysics(world);
    GameObject& ground = world.createObject("Ground");
    auto& floor = ground.addComponent<BoxCollider>(Vec3{200, 0.2f, 200});
    floor.setCenter({0, -0.1f, 0});
    floor.setLayer(kLayerGround, kLayerAll);

    GameObject& hudObject = world.createObject("HUD");
    hud = &hudObject.addComponent<Hudscript>();
    for (auto* slot : {&hud->LiftBtn, &hud->ThrowBtn, &hud->kickBtn, &hud->punchBtn}) {
      GameObject& b = world.createObject("Button", &hudObject);
      b.addComponent<Image>();
      *slot = &b;
    }
    hud->LiftBtn->setActive(false);
    hud->ThrowBtn->setActive(false);
    hud->totalTime = 1000;

    // Facing +x, like a fighter at the west end of a street.
    fighter = &world.createObject("Fighter");
    fighter->setTag("Player");
    fighter->setRotation(Quat::angleAxis(-90, {0, 1, 0}));
    fighter->addComponent<CapsuleCollider>(0.4f, 1.8f).setCenter({0, 0.9f, 0});
    fighter->getComponent<CapsuleCollider>()->setLayer(kLayerCharacter, kLayerAll);
    content::addCarLifter(*fighter);
    lifter = fighter->findChild("CarLifter")->getComponent<CarLift>();

    // A car parked across the fighter's path, its side 0.6 m from the fighter's capsule.
    GameObject& street = world.createObject("Street");
    car = &content::liftableCar(street, "ParkedCar", {2.0f, 0, 0}, 90, {0.2f, 0.4f, 0.8f, 1});
  }
  void TearDown() override {
    log::setStderr(true);
    Constants::resetForNewProcess();
  }

  GameObject& enemy(const std::string& name, Vec3 at) {
    GameObject& e = world.createObject(name);
    e.setTag("Enemy");
    e.setPosition(at);
    auto& body = e.addComponent<CapsuleCollider>(0.4f, 1.8f);
    body.setCenter({0, 0.9f, 0});
    body.setLayer(kLayerCharacter, kLayerAll);
    e.addComponent<HealthController>().power = 60;
    return e;
  }
  void run(double seconds) {
    for (long i = 0, n = std::lround(seconds / kFrame); i < n; ++i) world.frame(kFrame);
  }
  // Walk up, lift, carry for a moment and throw; then let the car fly and land.
  void liftAndThrow() {
    run(0.2);
    ASSERT_TRUE(hud->LiftBtn->activeSelf()) << "the parked car is in the lifter's reach";
    ASSERT_EQ(lifter->carToBeLifted.get(), car);
    hud->OnLiftingPressed();
    run(1.2);
    ASSERT_EQ(car->parent(), lifter->liftCarParent.get());
    hud->OnThrowPressed();
  }

  World world;
  Hudscript* hud = nullptr;
  GameObject* fighter = nullptr;
  CarLift* lifter = nullptr;
  GameObject* car = nullptr;
};

TEST_F(ThrowPhysics, ThrownCarFliesSeveralMetresForwardAndKillsTheOpponentsItReaches) {
  GameObject& near = enemy("Near", {4.5f, 0, 0.5f});
  GameObject& far = enemy("Far", {8.0f, 0, -0.5f});
  GameObject& aside = enemy("Aside", {5.0f, 0, 6.0f});
  GameObject& behind = enemy("Behind", {-4.0f, 0, 0});
  liftAndThrow();
  float peak = 0;
  for (int i = 0; i < 180; ++i) {
    world.frame(kFrame);
    peak = std::max(peak, car->position().y);
  }
  const Vec3 landed = car->position();
  EXPECT_GT(landed.x, 6.0f) << "flew forward from the fighter at the origin";
  EXPECT_LT(std::fabs(landed.z), 2.5f) << "straight ahead";
  EXPECT_LT(landed.y, 1.0f) << "back on the ground";
  EXPECT_LT(peak, 6.0f);
  EXPECT_TRUE(near.getComponent<HealthController>()->isDead);
  EXPECT_TRUE(far.getComponent<HealthController>()->isDead);
  EXPECT_FALSE(aside.getComponent<HealthController>()->isDead);
  EXPECT_FLOAT_EQ(behind.getComponent<HealthController>()->power, 60);
  EXPECT_TRUE(car->findChild("Fire")->activeSelf());
  GameObject* smoke = car->findPath("Fire/Smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_TRUE(smoke->activeInHierarchy() && smoke->getComponent<ParticleEffect>()) << "the fire smokes";
  EXPECT_FLOAT_EQ(fighter->position().x, 0) << "the push only ever meets cars";
}

TEST_F(ThrowPhysics, ParkedCarRestsWhereItStands) {
  const Vec3 at = car->position();
  run(5);
  EXPECT_LT(distance(car->position(), at), 0.05f);
  EXPECT_LT(angleBetween(car->rotation(), Quat::angleAxis(90, {0, 1, 0})), 1.0f);
}

TEST_F(ThrowPhysics, ThrownCarCannotBeLiftedAgain) {
  liftAndThrow();
  run(3);
  // Walk up to where it landed: only the own collider is offered, and that one is gone.
  fighter->setPosition(car->position() - Vec3{2.0f, 0, 0});
  run(0.5);
  EXPECT_FALSE(hud->LiftBtn->activeSelf());
  EXPECT_NE(lifter->carToBeLifted.get(), car);
}

}  // namespace
}  // namespace rumble::testing
