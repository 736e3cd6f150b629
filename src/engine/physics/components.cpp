// Collider and body settings. The physics system mirrors them into Bullet.
#include <cmath>

#include "engine/physics/physics_hooks.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

// Keeps the settings of colliders and rigid bodies and tells the physics system when they change.
// Setters check vectors, sizes and masses, store what passes and hand the component itself to the
// hook, which has to read the new state from it. A world without a physics system just keeps the
// values, and installPhysics reports the existing components later. Velocity takes another path:
// it waits behind a flag until a step collects it.
PhysicsHooks* physicsHooks(World& world) {
  return world.system<PhysicsHooks>();
}

namespace {
bool finite(float v) {
  return std::isfinite(v);
}
}  // namespace

void Collider::changed() {
  if (auto* h = physicsHooks(world())) h->colliderChanged(*this);
}
void Collider::setTrigger(bool trigger) {
  isTrigger_ = trigger;
  changed();
}
void Collider::setCenter(Vec3 c) {
  if (!c.isFinite()) {
    logError("collider on " + gameObject().name() + ": refused a non-finite centre");
    return;
  }
  center_ = c;
  changed();
}
void Collider::setLayer(unsigned layer, unsigned mask) {
  layer_ = layer;
  mask_ = mask;
  changed();
}
void Collider::onEnable() {
  changed();
}
void Collider::onDisable() {
  // Switching off sends the same call as switching on; colliderRemoved is kept for onDestroy.
  changed();
}
void Collider::onDestroy() {
  if (auto* h = physicsHooks(world())) h->colliderRemoved(*this);
}

BoxCollider::BoxCollider(Vec3 size, bool trigger) : Collider(ColliderShape::Box), size_(size) {
  // The finite test is needed because NaN < 0 is false. Zero passes, and makeShape later raises
  // each half extent to at least kMinHalfExtent. There is no earlier size to keep here, so a
  // refused one becomes a unit cube.
  if (!size.isFinite() || size.x < 0 || size.y < 0 || size.z < 0) {
    logError("box collider: refused a bad size");
    size_ = {1, 1, 1};
  }
  if (trigger) setTriggerFlagOnly(true);
}
void BoxCollider::setSize(Vec3 s) {
  if (!s.isFinite() || s.x < 0 || s.y < 0 || s.z < 0) {
    logError("box collider on " + gameObject().name() + ": refused a bad size");
    return;
  }
  size_ = s;
  changed();
}

SphereCollider::SphereCollider(float radius, bool trigger)
    : Collider(ColliderShape::Sphere), radius_(radius) {
  if (!finite(radius) || radius < 0) {
    logError("sphere collider: refused a bad radius");
    radius_ = 0.5f;
  }
  if (trigger) setTriggerFlagOnly(true);
}
void SphereCollider::setRadius(float r) {
  if (!finite(r) || r < 0) {
    logError("sphere collider on " + gameObject().name() + ": refused a bad radius");
    return;
  }
  radius_ = r;
  changed();
}

CapsuleCollider::CapsuleCollider(float radius, float height, bool trigger)
    : Collider(ColliderShape::Capsule), radius_(radius), height_(height) {
  // One bad value replaces both: radius 0.3 with height -1 gives 0.4 and 1.8.
  if (!finite(radius) || !finite(height) || radius < 0 || height < 0) {
    logError("capsule collider: refused a bad size");
    radius_ = 0.4f;
    height_ = 1.8f;
  }
  if (trigger) setTriggerFlagOnly(true);
}
void CapsuleCollider::setSize(float radius, float height) {
  if (!finite(radius) || !finite(height) || radius < 0 || height < 0) {
    logError("capsule collider on " + gameObject().name() + ": refused a bad size");
    return;
  }
  // Height includes the round ends: at scale 1, radius 0.4 and height 1.8 leave a straight part of
  // 1.8 - 2 * 0.4 = 1.0.
  radius_ = radius;
  height_ = height;
  changed();
}

RigidBody::RigidBody(float mass, bool kinematic) : mass_(mass), kinematic_(kinematic) {}
void RigidBody::setKinematic(bool k) {
  kinematic_ = k;
  if (auto* h = physicsHooks(world())) h->bodyChanged(*this);
}
void RigidBody::setMass(float m) {
  if (!finite(m) || m < 0) {
    logError("rigid body on " + gameObject().name() + ": refused a bad mass");
    return;
  }
  mass_ = m;
  if (auto* h = physicsHooks(world())) h->bodyChanged(*this);
}
void RigidBody::setUseGravity(bool g) {
  gravity_ = g;
  if (auto* h = physicsHooks(world())) h->bodyChanged(*this);
}
void RigidBody::setVelocity(Vec3 v) {
  if (!v.isFinite()) {
    logError("rigid body on " + gameObject().name() + ": refused a non-finite velocity");
    return;
  }
  velocity_ = v;
  // No hook call here: pushTransforms takes the flag before the next step, so the last of several
  // requests wins. A kinematic body's request is taken and dropped.
  velocitySet_ = true;
}
void RigidBody::onEnable() {
  if (auto* h = physicsHooks(world())) h->bodyChanged(*this);
}
void RigidBody::onDisable() {
  if (auto* h = physicsHooks(world())) h->bodyChanged(*this);
}
void RigidBody::onDestroy() {
  if (auto* h = physicsHooks(world())) h->bodyRemoved(*this);
}

}  // namespace rumble
