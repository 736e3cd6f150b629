#pragma once
// A camera shake: a few quick wobbles along the camera's own axes that die away over `duration`, as hard
// as the scale a shake is started with. It adds its offset to wherever the camera was put this frame.
#include "platform/scene.h"

namespace rumble {

class CameraShake : public Component {
  RUMBLE_COMPONENT(CameraShake)
 public:
  Vec3 amplitude{0.11f, 0.08f, 0.05f};  // metres at scale 1, along the camera's right, up and forward
  Vec3 frequency{23, 29, 17};           // wobbles a second on each axis
  float multiplier = 1;
  bool randomize = true;  // each shake starts its wobbles at fresh phases
  float duration = 0.28f;

  // Starts a shake of `scale` (1 is a solid blow); a weaker one does not cut a stronger one short.
  void Shake(float scale);
  // The offset this frame, in world space.
  Vec3 offset() const;
  bool shaking() const { return left_ > 0; }

  void update() override;

  static void reflect(Reflect<CameraShake>& r) { r.op("Shake", &CameraShake::Shake); }

 private:
  float scale_ = 0, left_ = 0;
  Vec3 phase_{};
  unsigned shakes_ = 0;
  Vec3 base_{}, written_{};  // where the camera stands without the shake, and where it was last put
};

}  // namespace rumble
