#pragma once
// Parked cars that the fighter lifts, carries and throws into opponents.
// The fields are in place so the HUD and the street content can hold them; the lifting, carrying and
// throwing behaviour (trigger reactions, LiftSequence, ThrowSequence, the thrown-car check) comes with the
// car lifting work, together with the HUD's lift and throw operations in hud_lift.cpp.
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

  // To do with the car lifting: start (find the HUD), onTriggerStay, onTriggerExit, AfterBent.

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

  // To do with the car lifting: start (find the lifter), the per-frame thrown check, ExplodeAfterThrow and
  // the kill on trigger contact.

 private:
  Ref<CarLift> carLift;
  bool throwHandled = false;
};

}  // namespace rumble
