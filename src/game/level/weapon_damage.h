#pragma once
// Damage volumes: a limb or weapon that hurts objects of one tag, and a kill volume that finishes any
// opponent. Both wreck a traffic car they touch.
#include <string>

#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/scene.h"

namespace rumble {

class WeaponDamage : public Component {
  RUMBLE_COMPONENT(WeaponDamage)
 public:
  std::string OtherTag;  // "Player" on opponents' limbs, "Enemy" on the fighter's
  float damage = 0;
  Ref<AudioSource> CarExplosion;

  void onTriggerEnter(Collider& other) override;
};

class KillEverything : public Component {
  RUMBLE_COMPONENT(KillEverything)
 public:
  Ref<AudioSource> CarExplosion;

  void onTriggerEnter(Collider& other) override;
};

// Replaces a car with its wreck where it stood, plays the explosion and removes the car.
void wreckCar(GameObject& car, AudioSource* explosion);

}  // namespace rumble
