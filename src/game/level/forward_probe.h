#pragma once
// Logs a line every frame in which something solid stands within 10 units straight ahead.
#include "platform/scene.h"

namespace rumble {

class RaycastTest : public Component {
  RUMBLE_COMPONENT(RaycastTest)
 public:
  void update() override;
};

}  // namespace rumble
