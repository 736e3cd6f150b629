#include "game/level/scene_helpers.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

// --- LookAtCamera ----------------------------------------------------------------------------

void LookAtCamera::update() {
  if (Player) gameObject().lookAt(Player->position(), {0, 1, 0});
  // One step per frame, each 3 s late: the zoom runs at the frame rate once the first ones fall due.
  startRoutine(ZoomInStep());
}

Routine LookAtCamera::ZoomInStep() {
  co_await wait(3.0f);
  if (auto* camera = getComponent<Camera>(); camera && camera->fieldOfView() > 2)
    camera->setFieldOfView(camera->fieldOfView() - 1);
}

// --- spinners --------------------------------------------------------------------------------

void ObjectRotation::update() {
  if (!canMove) return;
  const float degrees = speed * deltaTime();
  GameObject& o = gameObject();
  if (x) o.rotateLocal({1, 0, 0}, degrees);
  if (y) o.rotateLocal({0, 1, 0}, degrees);
  if (z) o.rotateLocal({0, 0, 1}, degrees);
}

void RotationHelper::update() {
  gameObject().rotateLocal({1, 0, 0}, 10 * multiplier * deltaTime());
}

// --- RaycastTest -----------------------------------------------------------------------------

void RaycastTest::update() {
  GameObject& o = gameObject();
  // Every layer; trigger volumes never stop a ray.
  if (physics::raycast(world(), o.position(), o.forward(), 10, kLayerAll))
    logInfo("There is something in front of the object!");
}

// --- TimeToLive ------------------------------------------------------------------------------

void TimeToLive::start() {
  invoke("DestroySelf", LifeTime);
}

void TimeToLive::DestroySelf() {
  world().destroy(gameObject());
}

}  // namespace rumble
