/*
 * Copies the camera's rotation on each update, so the object stays parallel to the view rather
 * than pointing at the camera.
 */
#include "game/level/face_camera.h"

#include "platform/world.h"

namespace rumble {

void FaceCamera::update() {
  if (hideWith && !hideWith->activeSelf()) return gameObject().setActive(false);
  if (!camera) camera = world().findObjectOfType<Camera>();
  if (camera) gameObject().setRotation(camera->gameObject().rotation());
}

}  // namespace rumble
