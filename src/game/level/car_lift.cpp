#include "game/level/car_lift.h"

#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "game/level/impact.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {

BoxCollider* boxColliderOf(GameObject* object) {
  return object ? object->getComponent<BoxCollider>() : nullptr;
}

// --- the lifter ------------------------------------------------------------------------------

void CarLift::start() {
  hud = world().findObjectOfType<Hudscript>();
}

void CarLift::onTriggerStay(Collider& other) {
  GameObject& car = other.owner();
  if (!car.compareTag("LiftCar")) return;
  if (hud && hud->carIsLifted) return;
  // Every physics step while a car is in reach: a trace line, at error level as the game has always logged
  // it (the console folds the run into one line and a count).
  logError("Car can be lifted");
  carToBeLifted = &car;
  if (hud && hud->LiftBtn) hud->LiftBtn->setActive(true);
}

void CarLift::onTriggerExit(Collider& other) {
  if (!other.owner().compareTag("LiftCar")) return;
  logError("no car in reach");
  carToBeLifted = nullptr;
  if (hud && hud->LiftBtn) hud->LiftBtn->setActive(false);
}

// --- the thrown car --------------------------------------------------------------------------

void ThrowingCarModule::start() {
  carLift = world().findObjectOfType<CarLift>();
}

void ThrowingCarModule::update() {
  if (!thisCarIsThrown || throwHandled) return;
  startRoutine(ExplodeAfterThrow());
  if (auto* killer = boxColliderOf(enemyKiller.get())) killer->setEnabled(true);
  throwHandled = true;
}

Routine ThrowingCarModule::ExplodeAfterThrow() {
  co_await wait(1.5f);
  if (Fire) Fire->setActive(true);
  if (explosion) explosion->play();
  // The crash as it goes up, under the fire it leaves burning (which brings its own smoke).
  carBurst(gameObject(), false);
}

void ThrowingCarModule::onTriggerEnter(Collider& other) {
  GameObject& o = other.owner();
  if (!o.compareTag("Enemy") || !thisCarIsThrown) return;
  if (auto* health = o.getComponent<HealthController>()) {
    const bool taken = health->isHit;
    health->HealthDeduct(100);
    if (taken) landBlow(&gameObject(), o, 100);
  }
}

}  // namespace rumble
