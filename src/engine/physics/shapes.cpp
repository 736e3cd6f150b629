// Bullet shapes for our colliders, and the filter that keeps pairs that cannot matter out of the
// narrow phase.
#include <algorithm>

#include "engine/physics/bullet_mirror.h"

namespace rumble {

// The shape of one collider at a given (absolute) scale, or null when the product is not usable.
std::unique_ptr<btCollisionShape> PhysicsSystem::Impl::makeShape(const Collider& c, Vec3 s) {
  switch (c.shape()) {
    case ColliderShape::Box: {
      Vec3 size = static_cast<const BoxCollider&>(c).size();
      Vec3 h = scale(size, s) * 0.5f;
      if (!inRange(h)) return nullptr;
      h = {std::max(h.x, kMinHalfExtent), std::max(h.y, kMinHalfExtent), std::max(h.z, kMinHalfExtent)};
      auto box = std::make_unique<btBoxShape>(toBt(h));
      // The margin lives inside the box; keep it from eating a thin one.
      box->setMargin(std::min(0.04f, 0.5f * std::min({h.x, h.y, h.z})));
      return box;
    }
    case ColliderShape::Sphere: {
      float r = static_cast<const SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
      if (!std::isfinite(r) || r > kMaxCoordinate) return nullptr;
      return std::make_unique<btSphereShape>(std::max(r, kMinHalfExtent));
    }
    case ColliderShape::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      float r = cap.radius() * std::max(s.x, s.z);
      float h = cap.height() * s.y;
      if (!std::isfinite(r) || !std::isfinite(h) || r > kMaxCoordinate || h > kMaxCoordinate) return nullptr;
      r = std::max(r, kMinHalfExtent);
      return std::make_unique<btCapsuleShape>(r, std::max(0.0f, h - 2 * r));
    }
  }
  return nullptr;
}

bool PhysicsSystem::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                              btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  // The user pointer is the object a node belongs to: its body's object, else its own.
  auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  if (a->getUserPointer() == b->getUserPointer()) return false;
  const bool dynamic = !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
  // A body never meets colliders on its own children (a car's panels, a held prop): they would
  // push it along forever.
  if (dynamic && related(static_cast<const GameObject*>(a->getUserPointer()),
                         static_cast<const GameObject*>(b->getUserPointer())))
    return false;
  if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
    return true;
  return dynamic;
}

bool PhysicsSystem::Impl::PairFilter::related(const GameObject* a, const GameObject* b) {
  for (const GameObject* p = a->parent(); p; p = p->parent())
    if (p == b) return true;
  for (const GameObject* p = b->parent(); p; p = p->parent())
    if (p == a) return true;
  return false;
}

}  // namespace rumble
