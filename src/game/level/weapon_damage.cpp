#include "game/level/weapon_damage.h"

#include "game/level/health_controller.h"
#include "game/level/traffic.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {
namespace {
void dealDamage(GameObject& target, float amount) {
  if (auto* health = target.getComponent<HealthController>()) health->HealthDeduct(amount);
}
}  // namespace

void wreckCar(GameObject& car, AudioSource* explosion) {
  // Two volumes can touch the same car in one physics step: it is wrecked once.
  if (car.isDestroyed()) return;
  if (auto* traffic = car.getComponent<NavMeshMovementTraffic>(); traffic && traffic->DestructionTemplate)
    car.world().instantiate(traffic->DestructionTemplate, car.position(), car.rotation());
  if (explosion) explosion->play();
  car.world().destroy(car);
}

void WeaponDamage::onTriggerEnter(Collider& other) {
  GameObject& o = other.owner();
  if (o.compareTag(OtherTag)) {
    logError(gameObject().tag() + " has hit " + OtherTag);
    dealDamage(o, damage);
  }
  if (o.compareTag("Car")) {
    logError("Car hit");
    wreckCar(o, CarExplosion.get());
  }
}

void KillEverything::onTriggerEnter(Collider& other) {
  GameObject& o = other.owner();
  if (o.compareTag("Enemy")) {
    logError("Enemy detected");
    dealDamage(o, 100);
  }
  if (o.compareTag("Car")) {
    logError("Car detected");
    wreckCar(o, CarExplosion.get());
  }
}

}  // namespace rumble
