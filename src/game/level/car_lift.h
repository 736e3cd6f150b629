#pragma once
// Parked cars that the fighter lifts, carries and throws into opponents.
//
// CarLift sits on the fighter's lifter volume: it remembers the liftable car in reach and offers the HUD's
// lift button. The lift and throw buttons are Hudscript operations (hud_lift.cpp). ThrowingCarModule, on
// each liftable car, arms the car's kill volume once the car is thrown, kills the opponents it meets and
// sets the car on fire 1.5 s later.
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace rumble {

class Hudscript;

class CarLift : public Component {
  RUMBLE_COMPONENT(CarLift)
 public:
  Ref<GameObject> carToBeLifted;  // the liftable car last seen in the lifter's volume, or none
  Ref<GameObject> carTransform;   // hold point; its box collider is switched on briefly at each throw
  Ref<GameObject> liftCarParent;  // a carried car hangs under this object

  void start() override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;

  // Kept for the lifting clip to call; it has nothing to do.
  void AfterBent() {}

  static void reflect(Reflect<CarLift>& r) { r.op("AfterBent", &CarLift::AfterBent); }

 private:
  Ref<Hudscript> hud;
};

class ThrowingCarModule : public Component {
  RUMBLE_COMPONENT(ThrowingCarModule)
 public:
  Ref<GameObject> Fire;         // fire effect shown at the explosion
  Ref<GameObject> enemyKiller;  // the car's kill volume (box collider)
  bool thisCarIsThrown = false;
  Ref<AudioSource> explosion;

  void start() override;
  void update() override;
  void onTriggerEnter(Collider& other) override;

  Routine ExplodeAfterThrow();

  static void reflect(Reflect<ThrowingCarModule>& r) {
    r.op("ExplodeAfterThrow", &ThrowingCarModule::ExplodeAfterThrow);
  }

 private:
  Ref<CarLift> carLift;
  bool throwHandled = false;
};

// The box collider of an object, or none; every step of the lift and throw goes through this so that a
// car without one of its parts is simply skipped.
BoxCollider* boxColliderOf(GameObject* object);

}  // namespace rumble
