#pragma once
// The level scene of the level tests with the car lifting added: a lifter with a hold point and a carry
// parent on every fighter, the HUD's lift, throw, kick and punch buttons, and liftable cars built the way
// the street builds them. No physics runs here: trigger contacts are delivered by hand.
#include "game/level/car_lift.h"
#include "game/level/level_fixture.h"

namespace rumble::testing {

struct LiftableCar {
  GameObject* car = nullptr;
  BoxCollider* own = nullptr;
  BoxCollider* inner = nullptr;   // on the second child
  BoxCollider* killer = nullptr;  // the kill volume
  RigidBody* body = nullptr;
  ThrowingCarModule* thrown = nullptr;
  GameObject* fire = nullptr;
  AudioSource* explosion = nullptr;
};

class CarsFixture : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    world.registerScene("GamePlay", [this](World& w) {
      build(w);
      addLifting(w);
    });
    writeLevel(1, levelJson(1));
  }

  void addLifting(World& w) {
    GameObject& touch = *hud->touchControlsUI;
    auto button = [&](const char* name, bool shown) {
      GameObject& b = w.createObject(name, &touch);
      b.addComponent<Image>();
      b.setActive(shown);
      return &b;
    };
    hud->LiftBtn = button("LiftBtn", false);
    hud->ThrowBtn = button("ThrowBtn", false);
    hud->kickBtn = button("KickBtn", true);
    hud->punchBtn = button("PunchBtn", true);
    for (auto& f : spawner->Player) {
      GameObject& lifterObject = w.createObject("CarLifter", f.get());
      lifterObject.addComponent<BoxCollider>(Vec3{2, 1.5f, 2}, true);
      auto& lifter = lifterObject.addComponent<CarLift>();
      GameObject& carry = w.createObject("LiftCarParent", f.get());
      carry.setLocalPosition({0, 2.6f, 0});
      GameObject& hold = w.createObject("CarHoldPoint", f.get());
      hold.setLocalPosition({0, 2.6f, -0.4f});
      hold.setLocalRotation(Quat::angleAxis(90, {0, 1, 0}));
      hold.addComponent<BoxCollider>(Vec3{5, 4, 2}).setEnabled(false);
      lifter.carTransform = &hold;
      lifter.liftCarParent = &carry;
    }
    for (int i = 0; i < carCount; ++i)
      cars.push_back(makeCar(w, "ParkedCar" + std::to_string(i), {4.0f * i, 0, -3}));
  }

  static LiftableCar makeCar(World& w, const std::string& name, Vec3 at) {
    LiftableCar c;
    GameObject& car = w.createObject(name);
    car.setPosition(at);
    car.setTag("LiftCar");
    c.car = &car;
    c.own = &car.addComponent<BoxCollider>(Vec3{4.5f, 1.5f, 2});
    c.body = &car.addComponent<RigidBody>(1000.0f);
    w.createObject("Body", &car);
    c.inner = &w.createObject("Collider", &car).addComponent<BoxCollider>(Vec3{4.3f, 1.3f, 1.8f});
    GameObject& killer = w.createObject("EnemyKiller", &car);
    c.killer = &killer.addComponent<BoxCollider>(Vec3{5, 1.8f, 2.6f}, true);
    c.killer->setEnabled(false);
    GameObject& fire = w.createObject("Fire", &car);
    fire.setActive(false);
    c.fire = &fire;
    c.explosion = &w.createObject("ExplosionSound", &car).addComponent<AudioSource>("explosion");
    c.thrown = &car.addComponent<ThrowingCarModule>();
    c.thrown->Fire = &fire;
    c.thrown->enemyKiller = &killer;
    c.thrown->explosion = c.explosion;
    return c;
  }

  CarLift& lifter() { return *fighter().findChild("CarLifter")->getComponent<CarLift>(); }
  GameObject& holdPoint() { return *lifter().carTransform; }
  BoxCollider& holdBox() { return *holdPoint().getComponent<BoxCollider>(); }
  Animator& anim() { return *fighter().getComponent<Animator>(); }

  // The lifter's volume hears a car's own collider staying inside it, or leaving it.
  void carInReach(const LiftableCar& c) { lifter().onTriggerStay(*c.own); }
  void carOutOfReach(const LiftableCar& c) { lifter().onTriggerExit(*c.own); }

  // From the press of the lift button until the car is overhead and the throw button is up.
  void liftAndCarry(const LiftableCar& c) {
    carInReach(c);
    hud->OnLiftingPressed();
    run(1.0);
  }

  bool carried(const LiftableCar& c) {
    return c.car->parent() == lifter().liftCarParent.get() && c.body->isKinematic();
  }

  int carCount = 2;
  std::vector<LiftableCar> cars;
};

}  // namespace rumble::testing
