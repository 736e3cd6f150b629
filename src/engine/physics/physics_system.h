#pragma once
// The physics service: mirrors colliders and rigid bodies into a Bullet world, steps it in the
// frame's fixed steps and reports trigger contacts. Bullet stays behind the Impl.
//
// Contacts, after each step: enter on the first step two colliders overlap (a trigger on at least
// one side), stay on every further step, exit on the first step they no longer do. A collider
// switched off or deactivated while overlapping reports its exit after the next step; one destroyed
// reports it at once, while it is still whole. Scene changes and world teardown report nothing.
// Colliders take part in contacts once they have had their start call. Ray casts see the scene as
// it stands at the call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "engine/physics/physics_hooks.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

struct PhysicsSettings {
  Vec3 gravity{0, -9.81f, 0};
  // With split impulse on, a body released inside a solid collider is eased out at walking pace;
  // with it off, plain Baumgarte correction turns the penetration into real velocity
  // (about contactErp x depth / step), which is what makes a released car fly.
  bool splitImpulse = true;
  float contactErp = 0.2f;
};

struct PhysicsStats {
  std::size_t colliders = 0;     // colliders taking part in the simulation
  std::size_t bodies = 0;        // rigid bodies taking part
  std::size_t triggerPairs = 0;  // overlapping pairs after the last step
  std::uint64_t steps = 0;
};

class PhysicsSystem : public System, public PhysicsHooks {
 public:
  explicit PhysicsSystem(World& world, PhysicsSettings settings = {});
  ~PhysicsSystem() override;

  // System
  void fixedStep(World& world, float stepSeconds) override;
  void sceneUnloading(World& world) override;
  void sceneLoaded(World& world) override;

  // PhysicsHooks
  void colliderChanged(Collider& c) override;
  void colliderRemoved(Collider& c) override;
  void bodyChanged(RigidBody& b) override;
  void bodyRemoved(RigidBody& b) override;

  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask);

  const PhysicsSettings& settings() const;
  void setSettings(const PhysicsSettings& settings);
  PhysicsStats stats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Adds the physics service to a world, picking up any colliders and bodies it already holds.
void installPhysics(World& world);
void installPhysics(World& world, const PhysicsSettings& settings);
PhysicsSystem* physicsSystem(World& world);

}  // namespace rumble
