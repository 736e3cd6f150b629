// Kinematic velocities worked out only for the bodies the solver meets: a kinematic capsule that walks for a
// while on its own and then shoves a loose box must move that box exactly as in Bullet's own world, bit for
// bit, while the capsules that touch nothing dynamic are never given a velocity at all.
#include "engine/physics/kinematic_world.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace rumble {
namespace {

// One street corner: the ground, a loose box on it, a capsule that walks into the box while turning, and
// walkers that stay far from it. Built the same way into either kind of world.
template <class DynamicsWorld>
struct Corner {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(50, 0.5f, 50)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  btCapsuleShape capsuleShape{0.4f, 1.0f};
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody* box = nullptr;
  btRigidBody* pusher = nullptr;
  std::vector<btRigidBody*> walkers;

  btRigidBody* add(btCollisionShape& shape, float mass, btVector3 at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape.calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  btRigidBody* kinematic(btVector3 at) {
    btRigidBody* b = add(capsuleShape, 0, at);
    b->setCollisionFlags(b->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->forceActivationState(DISABLE_DEACTIVATION);
    return b;
  }

  Corner() {
    world.setGravity(btVector3(0, -9.81f, 0));
    add(groundShape, 0, {0, -0.5f, 0});
    box = add(boxShape, 2, {0, 0.5f, 0});
    pusher = kinematic({-6, 0.9f, 0.2f});
    for (int i = 0; i < 5; ++i) walkers.push_back(kinematic({20.0f + 2 * static_cast<float>(i), 0.9f, 10}));
  }
  ~Corner() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  // Step k: the pusher walks along x, turning a little each step; the walkers pace up and down.
  void place(int k) {
    const float t = static_cast<float>(k);
    btTransform p(btQuaternion(btVector3(0, 1, 0), 0.05f * t), btVector3(-6 + 0.12f * t, 0.9f, 0.2f));
    pusher->setWorldTransform(p);
    for (std::size_t i = 0; i < walkers.size(); ++i)
      walkers[i]->setWorldTransform(
          btTransform(btQuaternion(btVector3(0, 1, 0), 0.1f * t),
                      btVector3(20.0f + 2 * static_cast<float>(i), 0.9f, 10 + 0.1f * t)));
  }
};

bool same(const btVector3& a, const btVector3& b) {
  return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0;
}
bool same(const btTransform& a, const btTransform& b) {
  for (int r = 0; r < 3; ++r)
    if (!same(a.getBasis()[r], b.getBasis()[r])) return false;
  return same(a.getOrigin(), b.getOrigin());
}

TEST(KinematicWorldTest, PushesLikeBulletsOwnWorldAndWorksOutOnlyWhatTheSolverReads) {
  Corner<btDiscreteDynamicsWorld> bullet;
  Corner<KinematicWorld> ours;
  const float dt = 1.0f / 60;
  int touchingSteps = 0;
  for (int k = 0; k < 120; ++k) {
    bullet.place(k);
    ours.place(k);
    bullet.world.stepSimulation(dt, 0, dt);
    ours.world.stepSimulation(dt, 0, dt);
    ASSERT_TRUE(same(bullet.box->getWorldTransform(), ours.box->getWorldTransform())) << "step " << k;
    ASSERT_TRUE(same(bullet.box->getLinearVelocity(), ours.box->getLinearVelocity())) << "step " << k;
    ASSERT_TRUE(same(bullet.box->getAngularVelocity(), ours.box->getAngularVelocity())) << "step " << k;

    // Only a pusher in contact with the box is owed its velocity, and then it has Bullet's.
    bool pusherTouches = false;
    for (int m = 0; m < ours.dispatcher.getNumManifolds(); ++m) {
      const btPersistentManifold* man = ours.dispatcher.getManifoldByIndexInternal(m);
      if (man->getBody0() == ours.pusher || man->getBody1() == ours.pusher) pusherTouches = true;
    }
    EXPECT_EQ(ours.world.velocitiesWorkedOut(), pusherTouches ? 1u : 0u) << "step " << k;
    if (pusherTouches) {
      ++touchingSteps;
      EXPECT_TRUE(same(bullet.pusher->getLinearVelocity(), ours.pusher->getLinearVelocity())) << "step " << k;
      EXPECT_TRUE(same(bullet.pusher->getAngularVelocity(), ours.pusher->getAngularVelocity()))
          << "step " << k;
    }
  }
  // The pusher walked alone for a while first, then shoved the box well off its spot.
  EXPECT_GT(touchingSteps, 10);
  EXPECT_GT(ours.box->getWorldTransform().getOrigin().x(), 1.0f);
}

}  // namespace
}  // namespace rumble
