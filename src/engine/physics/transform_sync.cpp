// Transforms across the mirror: ours into Bullet before a step (static nodes turn kinematic once they
// move), the dynamic bodies' back into ours after it.
#include "engine/physics/bullet_mirror.h"
#include "platform/log.h"

namespace rumble {

// World transform of a collider standing alone (its object's, moved by its centre); false when refused.
bool PhysicsSystem::Impl::colliderTransform(ColliderSlot& s, btTransform& out, Vec3& absScale) {
  Vec3 at, sc;
  Quat rot;
  s.obj->worldTransform(at, rot, sc);
  const Vec3 pos = at + rot.rotate(scale(s.c->center(), sc));  // transformPoint(center)
  if (!inRange(sc) || !inRange(pos) || !rot.isFinite()) {
    if (!s.refusedLogged) logError("physics: refused a non-finite or far-off transform on " + s.obj->name());
    s.refusedLogged = true;
    return false;
  }
  s.refusedLogged = false;
  out.setOrigin(toBt(pos));
  out.setRotation(toBt(rot));
  absScale = absVec(sc);
  return true;
}

bool PhysicsSystem::Impl::bodyTransform(BodySlot& b, btTransform& out, Vec3& absScale) {
  Vec3 pos, sc;
  Quat rot;
  b.obj->worldTransform(pos, rot, sc);
  if (!inRange(sc) || !inRange(pos) || !rot.isFinite()) {
    if (!b.refusedLogged) logError("physics: refused a non-finite or far-off transform on " + b.obj->name());
    b.refusedLogged = true;
    return false;
  }
  b.refusedLogged = false;
  out.setOrigin(toBt(pos));
  out.setRotation(toBt(rot));
  absScale = absVec(sc);
  return true;
}

void PhysicsSystem::Impl::pushTransforms(bool forQuery) {
  // Nothing in the world moved since the last scan: only bodies can have work (velocity requests).
  const std::uint64_t changes = owner.transformChanges();
  const bool moved = changes != syncedChanges;
  const std::size_t scan = moved ? standalone.size() : 0;
  syncedChanges = changes;
  for (std::size_t k = 0; k < scan; ++k) {
    const int i = standalone[k];
    ColliderSlot& s = colliders[i];
    const std::uint32_t v = s.obj->transformVersion();
    if (v == s.version) continue;
    s.version = v;
    btTransform t;
    Vec3 sc;
    if (!colliderTransform(s, t, sc)) continue;
    btRigidBody& n = *s.node;
    if (!s.moving) {
      s.moving = true;
      n.setCollisionFlags(n.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      n.forceActivationState(DISABLE_DEACTIVATION);
    }
    if (sc != s.builtScale) {
      // Rare (a scaled limb): swap the shape and let Bullet rebuild the node's pairs.
      auto shape = makeShape(*s.c, sc);
      if (!shape) {
        logError("physics: refused the size of the collider on " + s.obj->name());
        continue;
      }
      world.removeRigidBody(&n);
      s.shape = std::move(shape);
      s.builtScale = sc;
      n.setCollisionShape(s.shape.get());
      n.setWorldTransform(t);
      world.addRigidBody(&n, static_cast<int>(s.c->layer()), static_cast<int>(s.c->mask()));
      n.forceActivationState(DISABLE_DEACTIVATION);
      continue;
    }
    n.setWorldTransform(t);
    if (forQuery) world.updateSingleAabb(&n);
  }

  // A query needs positions only; velocity requests wait for the step.
  const std::size_t bodyScan = forQuery && !moved ? 0 : bodyList.size();
  for (std::size_t k = 0; k < bodyScan; ++k) {
    const int bi = bodyList[k];
    BodySlot& b = bodies[bi];
    btRigidBody& body = *b.body;
    const std::uint32_t v = b.obj->transformVersion();
    if (moved && v != b.version) {
      b.version = v;
      btTransform t;
      Vec3 sc;
      if (bodyTransform(b, t, sc)) {
        if (sc != b.builtScale) markRebuild(bi);  // its shapes are remade out of the world
        body.setWorldTransform(t);
        if (!b.kinematic) {
          body.setInterpolationWorldTransform(t);  // a teleport, not a sweep
          body.activate(true);
        }
        if (forQuery) world.updateSingleAabb(&body);
      }
    }
    if (moved && b.compound) {
      updateParts(bi);
      if (forQuery) world.updateSingleAabb(&body);
    }
    if (!forQuery && RigidBodySync::takeVelocityRequest(*b.rb)) {
      if (!b.kinematic) {
        body.setLinearVelocity(toBt(b.rb->velocity()));
        body.activate(true);
      }
    }
  }
  if (!rebuild.empty()) {
    for (std::size_t k = 0; k < rebuild.size(); ++k) rebuildBody(rebuild[k]);
    rebuild.clear();
  }
}

// Parts of a body that moved on their own (a door swung by an animation) follow in the compound.
void PhysicsSystem::Impl::updateParts(int bi) {
  BodySlot& b = bodies[bi];
  for (std::size_t k = 0; k < b.children.size(); ++k) {
    ColliderSlot& c = colliders[b.children[k]];
    const std::uint32_t v = c.obj->transformVersion();
    if (v == c.version) continue;
    c.version = v;
    if (c.obj == b.obj) continue;  // its place in the body cannot change
    if (absVec(c.obj->lossyScale()) != c.builtScale) {
      markRebuild(bi);
      return;
    }
    const btTransform local = childLocal(b, c);
    const btTransform& now = b.compound->getChildTransform(static_cast<int>(k));
    if ((local.getOrigin() - now.getOrigin()).length2() > 1e-10f ||
        std::fabs(std::fabs(local.getRotation().dot(now.getRotation())) - 1) > 1e-6f)
      b.compound->updateChildTransform(static_cast<int>(k), local, true);
  }
}

void PhysicsSystem::Impl::writeBack() {
  for (std::size_t k = 0; k < bodyList.size(); ++k) {
    BodySlot& b = bodies[bodyList[k]];
    if (b.kinematic) continue;
    btRigidBody& body = *b.body;
    const btTransform& t = body.getWorldTransform();
    Vec3 pos = fromBt(t.getOrigin());
    Quat rot = fromBt(t.getRotation());
    // Bullet switches off a body whose swept box overflows; we also stop one that leaves our range.
    if (body.getActivationState() == DISABLE_SIMULATION || !inRange(pos) || !rot.isFinite()) {
      logError("physics: body of " + b.obj->name() + " left the world; stopped");
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      body.forceActivationState(ACTIVE_TAG);
      b.version = b.obj->transformVersion() - 1;  // re-placed where the object last stood
      syncedChanges = ~std::uint64_t{0};
      RigidBodySync::reportVelocity(*b.rb, {});
      continue;
    }
    if (!body.isActive()) {
      RigidBodySync::reportVelocity(*b.rb, {});
      continue;
    }
    b.obj->setPosition(pos);
    b.obj->setRotation(rot);
    b.version = b.obj->transformVersion();
    RigidBodySync::reportVelocity(*b.rb, fromBt(body.getLinearVelocity()));
  }
}

}  // namespace rumble
