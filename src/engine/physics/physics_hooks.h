#pragma once
// How the physics components and the physics system reach each other: the components tell the system
// what changed (PhysicsHooks), the system reads and writes the components' engine-side state
// (RigidBodySync). Engine-side: the game only sees the components (platform/physics.h).
#include <utility>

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

// What only the physics step touches on a RigidBody (its friend): the velocity the game asked for, and
// the velocity the step left.
class RigidBodySync {
 public:
  static bool takeVelocityRequest(RigidBody& rb) { return std::exchange(rb.velocitySet_, false); }
  static void reportVelocity(RigidBody& rb, Vec3 v) { rb.velocity_ = v; }
};

}  // namespace rumble
