// The HUD's lift and throw buttons and their timed sequences.
//
// Both sequences act on the car taken at the lift press. The lifter's current car can change under them:
// it reads as none once the car's own collider is switched off, or when the car leaves the lifter's
// volume while carried, and after the release another car may be offered and lifted while the throw
// sequence is still running. Each step skips what a missing car or part would need.
#include "game/level/car_lift.h"
#include "game/level/hudscript.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace rumble {
namespace {

GameObject* holdPoint(const Ref<CarLift>& lifter) {
  return lifter ? lifter->carTransform.get() : nullptr;
}

void setBox(GameObject* object, bool on) {
  if (auto* box = boxColliderOf(object)) box->setEnabled(on);
}

// The collider of the car's second child.
void setInnerBox(GameObject& car, bool on) {
  setBox(car.child(1), on);
}

void setKinematic(GameObject& car, bool kinematic) {
  if (auto* body = car.getComponent<RigidBody>()) body->setKinematic(kinematic);
}

}  // namespace

void Hudscript::OnLiftingPressed() {
  GameObject* car = carLift ? carLift->carToBeLifted.get() : nullptr;
  // The button is only up while a car is in reach and none is carried.
  if (!car || carIsLifted) {
    logWarning(carIsLifted ? "lift pressed while a car is carried" : "lift pressed with no car in reach");
    return;
  }
  liftedCar = car;
  if (playerAnimation) playerAnimation->setBool("isLifting", true);
  showObject(LiftBtn, false);
  carIsLifted = true;
  setBox(car, false);
  startRoutine(LiftSequence());
  showObject(kickBtn, false);
  showObject(punchBtn, false);
}

Routine Hudscript::LiftSequence() {
  const Ref<GameObject> car = liftedCar;
  co_await wait(1.0f);
  if (GameObject* c = car.get()) {
    setInnerBox(*c, false);
    setKinematic(*c, true);
    if (carLift && carLift->liftCarParent) c->setParent(carLift->liftCarParent.get(), true);
    if (GameObject* hold = holdPoint(carLift)) {
      c->setPosition(hold->position());
      c->setRotation(hold->rotation());
    }
  }
  // Even with the car gone the throw button comes up: throwing is the way back to the fists.
  carCarried = true;
  showObject(ThrowBtn, true);
}

void Hudscript::OnThrowPressed() {
  // The throw button is only up once the lift sequence has the car overhead.
  if (!carCarried) {
    logWarning("throw pressed with no car carried");
    return;
  }
  carCarried = false;
  if (playerAnimation) {
    playerAnimation->setTrigger("Throw");
    playerAnimation->setBool("isLifting", false);
  }
  showObject(ThrowBtn, false);
  showObject(kickBtn, true);
  showObject(punchBtn, true);
  startRoutine(ThrowSequence());
}

Routine Hudscript::ThrowSequence() {
  const Ref<GameObject> car = liftedCar;
  co_await wait(0.3f);
  // The release: the car becomes dynamic where it is held, and the hold point's box, switched on around
  // it, pushes it out; that push is the whole of its flight.
  if (GameObject* c = car.get()) {
    setInnerBox(*c, true);
    setKinematic(*c, false);
    c->setParent(nullptr, true);
  }
  setBox(holdPoint(carLift), true);
  if (GameObject* c = car.get())
    if (auto* thrown = c->getComponent<ThrowingCarModule>()) thrown->thisCarIsThrown = true;
  carIsLifted = false;
  co_await wait(0.3f);
  setBox(holdPoint(carLift), false);
  co_await wait(1.5f);
  if (GameObject* c = car.get())
    if (auto* thrown = c->getComponent<ThrowingCarModule>()) setBox(thrown->enemyKiller.get(), false);
}

}  // namespace rumble
