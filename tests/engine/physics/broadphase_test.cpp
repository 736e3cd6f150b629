// The split broadphase: colliders that can never matter to each other (static or kinematic, no trigger)
// never reach the pair filter, while every pair with a trigger or a dynamic body still does, whether it
// moves or rests, and ray casts still see everything.
#include "engine/physics/broadphase.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rumble {
namespace {

struct CountingFilter : btOverlapFilterCallback {
  mutable int passivePairs = 0;
  mutable int triggerPairs = 0;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (SplitBroadphase::passive(a) && SplitBroadphase::passive(b)) ++passivePairs;
    auto* oa = static_cast<btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<btCollisionObject*>(b->m_clientObject);
    const bool trigger =
        (oa->getCollisionFlags() | ob->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (trigger) ++triggerPairs;
    return trigger;
  }
};

class SplitBroadphaseTest : public ::testing::Test {
 protected:
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  SplitBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  CountingFilter filter;
  btSphereShape ball{0.5f};
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  void SetUp() override { world.getPairCache()->setOverlapFilterCallback(&filter); }
  void TearDown() override {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  btCollisionObject& add(btVector3 at, int flags) {
    objects.push_back(std::make_unique<btCollisionObject>());
    btCollisionObject& o = *objects.back();
    o.setCollisionShape(&ball);
    o.setCollisionFlags(flags);
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o.forceActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(&o);
    return o;
  }
  void move(btCollisionObject& o, btVector3 to) {
    o.setWorldTransform(btTransform(btQuaternion::getIdentity(), to));
  }
  // Pairs touching right now (the narrow phase's view).
  int touching() {
    int n = 0;
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
      btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
      for (int c = 0; c < man->getNumContacts(); ++c)
        if (man->getContactPoint(c).getDistance() < 0) {
          ++n;
          break;
        }
    }
    return n;
  }
};

constexpr int kKinematic = btCollisionObject::CF_KINEMATIC_OBJECT;
constexpr int kStatic = btCollisionObject::CF_STATIC_OBJECT;
constexpr int kTrigger = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;

TEST_F(SplitBroadphaseTest, AWalkingCrowdNeverReachesThePairFilter) {
  std::vector<btCollisionObject*> crowd;
  for (int i = 0; i < 40; ++i) crowd.push_back(&add({0.3f * static_cast<float>(i), 0, 0}, kKinematic));
  add({3, 0, 0}, kStatic);  // a wall among them
  for (int step = 0; step < 30; ++step) {
    for (std::size_t i = 0; i < crowd.size(); ++i)
      move(*crowd[i], {0.3f * static_cast<float>(i) + 0.07f * static_cast<float>(step), 0, 0});
    world.performDiscreteCollisionDetection();
  }
  EXPECT_EQ(filter.passivePairs, 0);
  EXPECT_EQ(touching(), 0);
}

TEST_F(SplitBroadphaseTest, TriggersMeetMoversWhetherTheTriggerMovesOrRests) {
  // A trigger that never moves, and a mover that walks into it and out again.
  add({0, 0, 0}, kTrigger);
  btCollisionObject& walker = add({-5, 0, 0}, kKinematic);
  for (int step = 0; step < 10; ++step) world.performDiscreteCollisionDetection();  // the trigger rests
  std::vector<int> seen;
  for (int step = 0; step <= 100; ++step) {
    move(walker, {-5.0f + 0.1f * static_cast<float>(step), 0, 0});
    world.performDiscreteCollisionDetection();
    seen.push_back(touching());
  }
  // Inside while the centres are under a diameter apart: x in (-1, 1).
  EXPECT_EQ(seen[30], 0);
  EXPECT_EQ(seen[50], 1);
  EXPECT_EQ(seen[70], 0);
  EXPECT_EQ(filter.passivePairs, 0);

  // And a moving trigger (an arm swung through a resting crowd) finds them too.
  btCollisionObject& arm =
      add({10, 5, 0}, btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  add({10, 0, 0}, kKinematic);
  world.performDiscreteCollisionDetection();
  EXPECT_EQ(touching(), 0);
  move(arm, {10, 0.4f, 0});
  world.performDiscreteCollisionDetection();
  EXPECT_EQ(touching(), 1);
}

TEST_F(SplitBroadphaseTest, RaysSeeResolvedAndMovedColliders) {
  btCollisionObject& walker = add({0, 0, 0}, kKinematic);
  world.performDiscreteCollisionDetection();
  move(walker, {4, 0, 0});
  world.updateAabbs();
  btCollisionWorld::ClosestRayResultCallback hit({4, 5, 0}, {4, -5, 0});
  world.rayTest({4, 5, 0}, {4, -5, 0}, hit);
  ASSERT_TRUE(hit.hasHit());
  EXPECT_EQ(hit.m_collisionObject, &walker);
}

}  // namespace
}  // namespace rumble
