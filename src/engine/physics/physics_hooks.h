#pragma once
// How the physics components tell the physics system what changed. Engine-side: the game only sees
// the components (platform/physics.h).
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

// The engine's side: told when colliders and bodies appear, change or go.
class PhysicsHooks {
 public:
  virtual ~PhysicsHooks() = default;
  virtual void colliderChanged(Collider&) = 0;  // enabled, disabled, shape or trigger flag changed
  virtual void colliderRemoved(Collider&) = 0;
  virtual void bodyChanged(RigidBody&) = 0;
  virtual void bodyRemoved(RigidBody&) = 0;
};
PhysicsHooks* physicsHooks(World& world);

}  // namespace rumble
