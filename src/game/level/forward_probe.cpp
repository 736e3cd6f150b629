#include "game/level/forward_probe.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

void RaycastTest::update() {
  GameObject& o = gameObject();
  // Every layer; trigger volumes never stop a ray.
  if (physics::raycast(world(), o.position(), o.forward(), 10, kLayerAll))
    logInfo("There is something in front of the object!");
}

}  // namespace rumble
