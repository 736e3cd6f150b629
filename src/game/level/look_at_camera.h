#pragma once
// Faces `Player` every frame; from 3 s after it starts it narrows its camera's view toward 2 degrees.
#include "platform/camera.h"
#include "platform/scene.h"

namespace rumble {

class LookAtCamera : public Component {
  RUMBLE_COMPONENT(LookAtCamera)
 public:
  Ref<GameObject> Player;

  void update() override;
  Routine ZoomInStep();

  static void reflect(Reflect<LookAtCamera>& r) { r.op("ZoomInStep", &LookAtCamera::ZoomInStep); }
};

}  // namespace rumble
