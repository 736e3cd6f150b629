#pragma once
// Two spinners for props: about any of the object's own axes, or about its x axis alone.
#include "platform/scene.h"

namespace rumble {

// Spins its object about any of its own axes at `speed` degrees per second.
class ObjectRotation : public Component {
  RUMBLE_COMPONENT(ObjectRotation)
 public:
  float speed = 0;
  bool x = false;
  bool y = false;
  bool z = false;
  bool canMove = true;

  void update() override;
};

// Turns its object about its own x axis at 10 degrees per second times `multiplier`.
class RotationHelper : public Component {
  RUMBLE_COMPONENT(RotationHelper)
 public:
  float multiplier = 1;

  void update() override;
};

}  // namespace rumble
