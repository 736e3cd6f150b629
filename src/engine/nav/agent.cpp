// Agent requests. The navigation system plans and moves; without one an agent stands still.
#include "engine/nav/nav_hooks.h"
#include "platform/log.h"
#include "platform/nav.h"
#include "platform/world.h"

namespace rumble {

NavHooks* navHooks(World& world) {
  return world.system<NavHooks>();
}

void NavAgent::notify() {
  dirty_ = true;
  // A known agent's change travels in its dirty flag; only a new one has to be introduced. Opponents set
  // a destination every frame, so this skips a search of the world's systems each time.
  if (slot_ >= 0) return;
  if (auto* h = navHooks(world())) h->agentChanged(*this);
}

void NavAgent::setDestination(Vec3 target) {
  if (!target.isFinite()) {
    logError("nav agent on " + gameObject().name() + ": refused a non-finite destination");
    return;
  }
  destination_ = target;
  hasDestination_ = true;
  stopped_ = false;
  notify();
}

void NavAgent::stop() {
  stopped_ = true;
  velocity_ = {};
  notify();
}

void NavAgent::onEnable() {
  notify();
}
void NavAgent::onDisable() {
  velocity_ = {};
  if (auto* h = navHooks(world())) h->agentChanged(*this);
}
void NavAgent::onDestroy() {
  if (auto* h = navHooks(world())) h->agentRemoved(*this);
}

void NavSurface::onEnable() {
  if (auto* h = navHooks(world())) h->surfacesChanged();
}
void NavSurface::onDisable() {
  if (auto* h = navHooks(world())) h->surfacesChanged();
}
void NavSurface::onDestroy() {
  if (auto* h = navHooks(world())) h->surfacesChanged();
}

}  // namespace rumble
