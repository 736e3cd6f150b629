// Colliders in the mirror: their slots, standalone nodes, the dirty pass that files every change where it
// belongs, and a collider's removal.
#include <algorithm>

#include "engine/physics/bullet_mirror.h"
#include "platform/log.h"

namespace rumble {

int PhysicsSystem::Impl::colliderSlot(Collider& c) {
  auto it = colliderIndex.find(&c);
  if (it != colliderIndex.end()) return it->second;
  int i;
  if (!freeColliders.empty()) {
    i = freeColliders.back();
    freeColliders.pop_back();
  } else {
    i = static_cast<int>(colliders.size());
    colliders.emplace_back();
  }
  ColliderSlot& s = colliders[i];
  s.c = &c;
  s.obj = &c.gameObject();
  s.used = true;
  colliderIndex.emplace(&c, i);
  return i;
}

void PhysicsSystem::Impl::markSubtree(GameObject& o) {
  for (Collider* c : o.getComponents<Collider>()) {
    auto it = colliderIndex.find(c);
    if (it != colliderIndex.end()) markCollider(it->second);
  }
  for (GameObject* ch : o.children()) markSubtree(*ch);
}

void PhysicsSystem::Impl::removeNode(ColliderSlot& s) {
  if (s.listPos < 0) return;
  world.removeRigidBody(s.node.get());
  listRemove(standalone, colliders, s.listPos);
}

bool PhysicsSystem::Impl::buildShape(ColliderSlot& s, Vec3 absScale) {
  auto shape = makeShape(*s.c, absScale);
  if (!shape) {
    logError("physics: refused the size of the collider on " + s.obj->name());
    return false;
  }
  s.shape = std::move(shape);
  s.builtScale = absScale;
  return true;
}

// (Re)adds a standalone collider at its object's transform. False when its values are refused.
bool PhysicsSystem::Impl::addNode(int i) {
  ColliderSlot& s = colliders[i];
  btTransform t;
  Vec3 sc;
  if (!colliderTransform(s, t, sc) || !buildShape(s, sc)) return false;
  if (!s.node) {
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, s.shape.get(), btVector3(0, 0, 0));
    s.node = std::make_unique<btRigidBody>(ci);
  } else {
    s.node->setCollisionShape(s.shape.get());
  }
  btRigidBody& n = *s.node;
  n.setWorldTransform(t);
  n.setInterpolationWorldTransform(t);
  n.setLinearVelocity(btVector3(0, 0, 0));
  n.setAngularVelocity(btVector3(0, 0, 0));
  int flags = n.getCollisionFlags() &
              ~(btCollisionObject::CF_NO_CONTACT_RESPONSE | btCollisionObject::CF_KINEMATIC_OBJECT);
  if (s.c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (s.moving) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  n.setCollisionFlags(flags);
  n.setUserPointer(s.bodyObj ? s.bodyObj : s.obj);
  n.setUserIndex(i);
  n.setUserIndex2(kStandaloneNode);
  world.addRigidBody(&n, static_cast<int>(s.c->layer()), static_cast<int>(s.c->mask()));
  // Triggers stay awake so that they see sleeping bodies; movers stay awake to carry velocity.
  if (s.moving || s.c->isTrigger()) n.forceActivationState(DISABLE_DEACTIVATION);
  s.version = s.obj->transformVersion();
  listAdd(standalone, s.listPos, i);
  return true;
}

// Takes a collider out of Bullet (standalone or compound), leaving its contacts alone.
void PhysicsSystem::Impl::detach(int i) {
  ColliderSlot& s = colliders[i];
  removeNode(s);
  if (s.body >= 0) {
    removeBody(bodies[s.body]);  // its shape may go before the rebuild
    auto& kids = bodies[s.body].children;
    kids.erase(std::remove(kids.begin(), kids.end(), i), kids.end());
    markRebuild(s.body);
    s.body = -1;
  }
}

void PhysicsSystem::Impl::processDirty() {
  if (dirtyBodies.empty() && dirtyColliders.empty() && rebuild.empty()) return;
  // Bodies first: whether an object has an active body decides where its solid colliders go.
  for (std::size_t k = 0; k < dirtyBodies.size(); ++k) {
    BodySlot& b = bodies[dirtyBodies[k]];
    if (!b.used || !b.dirty) continue;
    b.dirty = false;
    markSubtree(*b.obj);
    markRebuild(dirtyBodies[k]);
  }
  dirtyBodies.clear();

  for (std::size_t k = 0; k < dirtyColliders.size(); ++k) {
    const int i = dirtyColliders[k];
    ColliderSlot& s = colliders[i];
    if (!s.used || !s.dirty) continue;
    s.dirty = false;
    const bool wasIn = s.inWorld;
    detach(i);
    bool in = s.c->isActiveAndEnabled();
    s.bodyObj = nullptr;
    s.bodyLife.reset();
    if (in) {
      const int bi = activeBodyOf(*s.obj);
      if (bi >= 0 && bodies[bi].obj != s.obj) {
        s.bodyObj = bodies[bi].obj;
        s.bodyLife = s.bodyObj->lifeToken();
      }
      if (bi >= 0 && !s.c->isTrigger()) {
        btTransform t;
        Vec3 sc;
        in = colliderTransform(s, t, sc) && buildShape(s, sc);
        if (in) {
          s.version = s.obj->transformVersion();
          s.body = bi;
          bodies[bi].children.push_back(i);
          markRebuild(bi);
        }
      } else {
        in = addNode(i);
      }
    }
    s.inWorld = in;
    if (wasIn && !in) dropPairs(i, &events);  // reported after the next step
  }
  dirtyColliders.clear();

  for (std::size_t k = 0; k < rebuild.size(); ++k) rebuildBody(rebuild[k]);
  rebuild.clear();
}

void PhysicsSystem::Impl::removeCollider(Collider& c) {
  auto it = colliderIndex.find(&c);
  if (it == colliderIndex.end()) return;
  const int i = it->second;
  detach(i);
  for (std::size_t k = 0; k < rebuild.size(); ++k) rebuildBody(rebuild[k]);  // its shape goes now
  rebuild.clear();
  ColliderSlot& s = colliders[i];
  std::vector<Event> exits;
  if (s.inWorld) dropPairs(i, tearingDown ? nullptr : &exits);
  s.inWorld = false;
  // Its exits go out now, while it is still whole; afterwards nothing could name it.
  for (const Event& e : exits) {
    int other = e.a == i ? e.b : e.a;
    std::uint32_t otherGen = e.a == i ? e.genB : e.genA;
    deliverSide(Contact::Exit, other, otherGen, i, colliders[i].gen);
  }
  ColliderSlot& gone = colliders[i];  // the vector may have grown during the callbacks
  gone.node.reset();
  gone.shape.reset();
  gone.c = nullptr;
  gone.obj = nullptr;
  gone.used = false;
  gone.dirty = false;
  gone.moving = false;
  gone.refusedLogged = false;
  gone.body = -1;
  gone.bodyObj = nullptr;
  gone.bodyLife.reset();
  ++gone.gen;
  colliderIndex.erase(&c);
  freeColliders.push_back(i);
}

}  // namespace rumble
