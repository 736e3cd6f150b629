// Rigid bodies in the mirror: one Bullet body each, its shape the compound of its solid colliders.
#include <algorithm>

#include "engine/physics/bullet_mirror.h"
#include "platform/log.h"

namespace rumble {

int PhysicsSystem::Impl::bodySlot(RigidBody& rb) {
  auto it = bodyIndex.find(&rb);
  if (it != bodyIndex.end()) return it->second;
  int i;
  if (!freeBodies.empty()) {
    i = freeBodies.back();
    freeBodies.pop_back();
  } else {
    i = static_cast<int>(bodies.size());
    bodies.emplace_back();
  }
  BodySlot& b = bodies[i];
  b.rb = &rb;
  b.obj = &rb.gameObject();
  b.used = true;
  bodyIndex.emplace(&rb, i);
  return i;
}

// The body a solid collider on `obj` belongs to: the nearest RigidBody on it or above it, when
// that one is active.
int PhysicsSystem::Impl::activeBodyOf(GameObject& obj) {
  for (GameObject* o = &obj; o; o = o->parent()) {
    RigidBody* rb = o->getComponent<RigidBody>();
    if (!rb) continue;
    if (!rb->isActiveAndEnabled()) return -1;
    auto it = bodyIndex.find(rb);
    return it == bodyIndex.end() ? -1 : it->second;
  }
  return -1;
}

void PhysicsSystem::Impl::removeBody(BodySlot& b) {
  if (b.listPos < 0) return;
  world.removeRigidBody(b.body.get());
  listRemove(bodyList, bodies, b.listPos);
}

// Rebuilds a body's compound from its current children and puts it back into the world.
void PhysicsSystem::Impl::rebuildBody(int bi) {
  BodySlot& b = bodies[bi];
  if (!b.used) return;
  removeBody(b);
  btTransform t;
  Vec3 sc;
  bool placed = bodyTransform(b, t, sc);
  if (!b.rb->isActiveAndEnabled() || (!placed && !b.body)) return;
  // Children whose scale changed get their shapes remade now, out of the world.
  for (int ci : b.children) {
    ColliderSlot& c = colliders[ci];
    btTransform ct;
    Vec3 csc;
    if (colliderTransform(c, ct, csc) && csc != c.builtScale) buildShape(c, csc);
    c.version = c.obj->transformVersion();
  }

  unsigned layers = 0, masks = 0;
  auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
  for (int ci : b.children) {
    ColliderSlot& c = colliders[ci];
    compound->addChildShape(childLocal(b, c), c.shape.get());
    layers |= c.c->layer();
    masks |= c.c->mask();
  }
  btCollisionShape* shape = b.children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get();
  // One collider at the object's origin needs no compound around it (the common fighter or car).
  if (b.children.size() == 1 && colliders[b.children[0]].obj == b.obj &&
      colliders[b.children[0]].c->center() == Vec3{}) {
    shape = colliders[b.children[0]].shape.get();
    compound.reset();
  }

  const bool kinematic = b.rb->isKinematic();
  const float mass = kinematic ? 0.0f : std::max(b.rb->mass(), 1e-3f);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) {
    if (b.children.empty())
      inertia = btVector3(mass, mass, mass);
    else
      shape->calculateLocalInertia(mass, inertia);
  }
  if (!b.body) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, inertia);
    ci.m_angularDamping = 0.05f;
    ci.m_startWorldTransform = t;
    b.body = std::make_unique<btRigidBody>(ci);
    b.version = b.obj->transformVersion();
  } else {
    b.body->setCollisionShape(shape);
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
    if (placed && b.version != b.obj->transformVersion()) {
      b.body->setWorldTransform(t);
      b.body->setInterpolationWorldTransform(t);
      b.version = b.obj->transformVersion();
    }
  }
  b.compound = std::move(compound);
  b.builtScale = sc;

  btRigidBody& body = *b.body;
  int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  if (kinematic || b.kinematic != kinematic) {
    // A body let go starts at rest: only the solver's contacts move it.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationWorldTransform(body.getWorldTransform());
  }
  b.kinematic = kinematic;
  body.setFlags(b.rb->useGravity() ? 0 : BT_DISABLE_WORLD_GRAVITY);
  if (!b.rb->useGravity() || kinematic) body.setGravity(btVector3(0, 0, 0));
  body.setUserPointer(b.obj);
  body.setUserIndex(bi);
  body.setUserIndex2(kBodyNode);
  world.addRigidBody(&body, static_cast<int>(layers), static_cast<int>(masks));
  if (kinematic) {
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  listAdd(bodyList, b.listPos, bi);
}

void PhysicsSystem::Impl::removeRigidBody(RigidBody& rb) {
  auto it = bodyIndex.find(&rb);
  if (it == bodyIndex.end()) return;
  const int bi = it->second;
  BodySlot& b = bodies[bi];
  removeBody(b);
  // Its colliders stand alone from the next step, keeping their contacts.
  for (int ci : b.children) colliders[ci].body = -1;
  markSubtree(*b.obj);
  rebuild.erase(std::remove(rebuild.begin(), rebuild.end(), bi), rebuild.end());
  b.children.clear();
  b.body.reset();
  b.compound.reset();
  b.rb = nullptr;
  b.obj = nullptr;
  b.used = false;
  b.dirty = false;
  b.kinematic = false;
  b.refusedLogged = false;
  bodyIndex.erase(&rb);
  freeBodies.push_back(bi);
}

}  // namespace rumble
