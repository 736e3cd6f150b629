// Queries of the navigation mesh that behaviours may ask.
#include "engine/nav/nav_system.h"
#include "platform/nav.h"

namespace rumble::nav {

std::optional<Vec3> nearestPoint(World& world, Vec3 p) {
  auto* system = world.system<NavSystem>();
  return system ? system->nearestPoint(p) : std::nullopt;
}

}  // namespace rumble::nav
