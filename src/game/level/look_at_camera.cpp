#include "game/level/look_at_camera.h"

#include "platform/camera.h"

namespace rumble {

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

}  // namespace rumble
