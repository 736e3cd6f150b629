#pragma once
// Bullet's dynamics world, with the velocities of kinematic bodies worked out only where they are read.
//
// Before every step Bullet gives each kinematic body (every walking capsule, every moved limb or prop) a
// velocity from its last two transforms, with a matrix difference and an arc cosine apiece. Only the
// solver reads it, and only for bodies in a contact or a constraint: a capsule pushing a thrown car or a
// falling fighter. Here the step only notes each kinematic body's previous transform, and the solver's
// bodies get their velocity just before it runs, through Bullet's own call on the same two transforms,
// so they are the very figures Bullet's pass gives. The others keep their last ones, which nothing reads.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace rumble {

class KinematicWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void solveConstraints(btContactSolverInfo& info) override;

  // Kinematic bodies given a velocity in the last step (for tests and benchmarks).
  std::uint64_t velocitiesWorkedOut() const { return workedOut_; }

 protected:
  void saveKinematicState(btScalar stepSeconds) override;

 private:
  void workOut(btCollisionObject* object);  // the velocity of a body owed one this step

  btScalar step_ = 0;
  std::uint64_t stepId_ = 0;
  std::uint64_t workedOut_ = 0;
  // By the body's index among the world's objects: its transform before this step, and the step that owes
  // it a velocity.
  btAlignedObjectArray<btTransform> previous_;
  std::vector<std::uint64_t> owed_;
};

}  // namespace rumble
