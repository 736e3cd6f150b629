#include "game/level/weapon_damage.h"

#include "game/level/health_controller.h"
#include "game/level/impact.h"
#include "game/level/traffic.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/world.h"

namespace rumble {
namespace {
// `attacker` is the body a limb belongs to, or the volume itself.
void dealDamage(GameObject* attacker, GameObject& target, float amount) {
  auto* health = target.getComponent<HealthController>();
  if (!health) return;
  const bool taken = health->isHit;  // a closed gate swallows the blow whole
  health->HealthDeduct(amount);
  if (taken) landBlow(attacker, target, amount);
}
}  // namespace

void wreckCar(GameObject& car, AudioSource* explosion) {
  // Two volumes can touch the same car in one physics step: it is wrecked once.
  if (car.isDestroyed()) return;
  if (auto* traffic = car.getComponent<NavMeshMovementTraffic>(); traffic && traffic->DestructionTemplate)
    car.world().instantiate(traffic->DestructionTemplate, car.position(), car.rotation());
  carBurst(car, true);
  if (explosion) explosion->play();
  car.world().destroy(car);
}

void WeaponDamage::onTriggerEnter(Collider& other) {
  GameObject& o = other.owner();
  if (o.compareTag(OtherTag)) {
    logError(gameObject().tag() + " has hit " + OtherTag);
    dealDamage(gameObject().root(), o, damage);
  }
  if (o.compareTag("Car")) {
    // The game's trace lines are at error level on purpose: logs, tests and players' reports look for
    // them as they are.
    logError("Car hit");
    wreckCar(o, CarExplosion.get());
  }
}

void KillEverything::onTriggerEnter(Collider& other) {
  GameObject& o = other.owner();
  if (o.compareTag("Enemy")) {
    logError("Enemy detected");
    dealDamage(&gameObject(), o, 100);
  }
  if (o.compareTag("Car")) {
    logError("Car detected");
    wreckCar(o, CarExplosion.get());
  }
}

}  // namespace rumble
