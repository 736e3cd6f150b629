#pragma once
// How the navigation components tell the navigation system what changed. Engine-side: the game only
// sees the components (platform/nav.h).
#include "platform/nav.h"
#include "platform/world.h"

namespace rumble {

class NavHooks {
 public:
  virtual ~NavHooks() = default;
  // A new agent, or one switched off. A known agent's later requests travel in its dirty flag.
  virtual void agentChanged(NavAgent&) = 0;
  virtual void agentRemoved(NavAgent&) = 0;
  // A surface appeared, went or was switched: the mesh is checked again when agents next need it.
  virtual void surfacesChanged() = 0;
};
NavHooks* navHooks(World& world);

}  // namespace rumble
