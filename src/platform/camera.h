#pragma once
// A camera on an object: it looks along the object's forward (-z).
#include "platform/scene.h"

namespace rumble {

class Camera : public Component {
  RUMBLE_COMPONENT(Camera)
 public:
  float fieldOfView() const { return fov_; }  // vertical, degrees
  void setFieldOfView(float degrees) { fov_ = degrees; }
  float nearClip = 0.1f;
  float farClip = 400.0f;
  Color clearColor{0.55f, 0.72f, 0.92f, 1};
  bool isMain = true;

 private:
  float fov_ = 60.0f;
};

}  // namespace rumble
