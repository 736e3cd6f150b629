#include "engine/physics/kinematic_world.h"

namespace rumble {

void KinematicWorld::saveKinematicState(btScalar stepSeconds) {
  ++stepId_;
  workedOut_ = 0;
  step_ = stepSeconds;
  const int n = m_collisionObjects.size();
  if (previous_.size() < n) previous_.resize(n, btTransform::getIdentity());
  if (owed_.size() < static_cast<std::size_t>(n)) owed_.resize(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    btRigidBody* body = btRigidBody::upcast(m_collisionObjects[i]);
    if (!body || body->getActivationState() == ISLAND_SLEEPING || !body->isKinematicObject()) continue;
    // A body that may fall asleep reads its own velocity, and one with a motion state is placed by it: those
    // are worked out now, as Bullet does it (none of ours has either).
    if (stepSeconds == btScalar(0) || body->getMotionState() ||
        body->getActivationState() != DISABLE_DEACTIVATION) {
      body->saveKinematicState(stepSeconds);
      ++workedOut_;
      continue;
    }
    previous_[i] = body->getInterpolationWorldTransform();
    body->setInterpolationWorldTransform(body->getWorldTransform());
    owed_[static_cast<std::size_t>(i)] = stepId_;
  }
}

void KinematicWorld::workOut(btCollisionObject* object) {
  if (!object) return;
  const int i = object->getWorldArrayIndex();
  if (i < 0 || static_cast<std::size_t>(i) >= owed_.size() || owed_[static_cast<std::size_t>(i)] != stepId_ ||
      m_collisionObjects[i] != object)
    return;
  owed_[static_cast<std::size_t>(i)] = 0;
  btRigidBody* body = btRigidBody::upcast(object);
  // Back to where it stood before the step, so Bullet's own call measures the same move.
  body->setInterpolationWorldTransform(previous_[i]);
  body->saveKinematicState(step_);
  ++workedOut_;
}

void KinematicWorld::solveConstraints(btContactSolverInfo& info) {
  btDispatcher* d = getDispatcher();
  for (int m = 0, n = d->getNumManifolds(); m < n; ++m) {
    btPersistentManifold* man = d->getManifoldByIndexInternal(m);
    workOut(const_cast<btCollisionObject*>(man->getBody0()));
    workOut(const_cast<btCollisionObject*>(man->getBody1()));
  }
  for (int c = 0, n = getNumConstraints(); c < n; ++c) {
    btTypedConstraint* con = getConstraint(c);
    workOut(&con->getRigidBodyA());
    workOut(&con->getRigidBodyB());
  }
  btDiscreteDynamicsWorld::solveConstraints(info);
}

}  // namespace rumble
