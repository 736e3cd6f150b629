// Ray casts against the solid colliders, with the scene as it stands at the call.
#include <algorithm>

#include "engine/physics/bullet_mirror.h"
#include "platform/log.h"

namespace rumble {

// Finds the nearest solid collider along a ray. The raycast method first brings the mirror up to
// date, then Bullet calls this object back: needsCollision turns away triggers and unwanted layers
// by node, and addSingleResult maps a hit part to its collider slot and keeps the closest so far.
struct PhysicsSystem::Impl::RayCallback : btCollisionWorld::RayResultCallback {
  const Impl* impl;
  unsigned mask;
  int collider = -1;
  btVector3 normal;

  RayCallback(const Impl* i, unsigned m) : impl(i), mask(m) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    return (static_cast<unsigned>(proxy->m_collisionFilterGroup) & mask) != 0;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound, Bullet puts the child's index in m_triangleIndex; a simple shape brings no
    // shape info and gives -1.
    int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    int c = impl->colliderOf(r.m_collisionObject, child);
    // Returning the old fraction leaves the ray unshortened, so a collider behind this one can
    // still be found.
    if (c < 0 || !(impl->colliders[c].c->layer() & mask)) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    collider = c;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

std::optional<RayHit> PhysicsSystem::Impl::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                   unsigned mask) {
  if (!inRange(origin) || !direction.isFinite() || std::isnan(maxDistance)) {
    logError("physics: refused a ray cast with a non-finite origin, direction or length");
    return std::nullopt;
  }
  if (direction.lengthSquared() < 1e-12f || maxDistance <= 0) return std::nullopt;
  // An infinite maxDistance gets this far and is cut to kMaxRayLength.
  const float length = std::min(maxDistance, kMaxRayLength);
  processDirty();
  // The query form also refreshes the boxes of moved nodes, and leaves velocity requests for the
  // step.
  pushTransforms(true);
  const Vec3 dir = direction.normalized();
  const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
  RayCallback cb(this, mask);
  world.rayTest(from, to, cb);
  if (cb.collider < 0) return std::nullopt;
  RayHit hit;
  hit.collider = colliders[cb.collider].c;
  // The fraction is of the shortened length: 0.25 of a 40 unit ray is 10.
  hit.distance = cb.m_closestHitFraction * length;
  hit.point = origin + dir * hit.distance;
  hit.normal = fromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
  return hit;
}

}  // namespace rumble
