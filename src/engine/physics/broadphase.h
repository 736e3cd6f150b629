#pragma once
// Bullet's two-tree broadphase, sorted by what can meet rather than by what moved.
//
// Static and kinematic colliders that are not triggers ("passive": buildings, parked cars, every
// character capsule) live in one tree and are never tested against each other: no pair of them can
// ever matter, since neither responds to the other. Triggers and dynamic bodies ("active") live in the
// other tree and are tested against both. So a thousand opponents walking past each other cost nothing
// here, where Bullet would pair them every step only for the filter to refuse each pair.
//
// Passive boxes are also kept a little larger than the collider, so a walking capsule is re-inserted
// in its tree every few steps rather than every step.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace rumble {

class SplitBroadphase : public btDbvtBroadphase {
 public:
  // How far a passive collider may move before its box is refitted.
  static constexpr float kSlack = 0.25f;

  btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                 void* userPtr, int group, int mask, btDispatcher* dispatcher) override;
  void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
               btDispatcher* dispatcher) override;
  void calculateOverlappingPairs(btDispatcher* dispatcher) override;

  static bool passive(const btBroadphaseProxy* proxy);

 private:
  void makePassive(btDbvtProxy* proxy, btDispatcher* dispatcher);
  void findPairs(btDbvtNode* leaf);
};

}  // namespace rumble
