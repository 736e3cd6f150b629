#pragma once
// How the navigation components and the navigation system reach each other: the components tell the
// system what changed (NavHooks), the system keeps its record of each agent and hands it its motion
// (NavAgentSync). Engine-side: the game only sees the components (platform/nav.h).
#include <utility>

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

// What only the navigation system touches on a NavAgent (its friend): the agent's record here, the
// requests it has made since the last step, and the motion the step gave it.
class NavAgentSync {
 public:
  static int slot(const NavAgent& a) { return a.slot_; }
  static void setSlot(NavAgent& a, int slot) { a.slot_ = slot; }
  static bool takeDirty(NavAgent& a) { return std::exchange(a.dirty_, false); }
  static void report(NavAgent& a, Vec3 velocity, float remaining) {
    a.velocity_ = velocity;
    a.remaining_ = remaining;
  }
};

}  // namespace rumble
