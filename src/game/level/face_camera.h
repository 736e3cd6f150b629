#pragma once
// Turns its object to the camera every frame: over-head health bars. With `hideWith` set, the object
// goes once that one is hidden (a bar's backing plate with its fill).
#include "platform/camera.h"
#include "platform/scene.h"

namespace rumble {

class FaceCamera : public Component {
  RUMBLE_COMPONENT(FaceCamera)
 public:
  Ref<GameObject> hideWith;
  void update() override;

 private:
  Ref<Camera> camera;
};

}  // namespace rumble
