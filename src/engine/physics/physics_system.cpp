// The Bullet mirror of the scene's colliders and bodies.
//
// Every collider is one slot. A solid collider whose object, or nearest ancestor with a RigidBody,
// has an active body is a child of that body's compound shape (a thrown car keeps the colliders of
// its parts); every other collider is its own Bullet object ("standalone"), static until its
// object's transform changes, then a kinematic mover. Trigger overlaps are keyed by pairs
// of collider slots, so a collider that moves between standalone and compound keeps its contacts.
#include "engine/physics/physics_system.h"

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/broadphase.h"
#include "platform/log.h"

namespace rumble {

// What only the physics step touches on a RigidBody (its friend): the velocity the game asked for, and
// the velocity the step left.
class RigidBodySync {
 public:
  static bool takeVelocityRequest(RigidBody& rb) { return std::exchange(rb.velocitySet_, false); }
  static void reportVelocity(RigidBody& rb, Vec3 v) { rb.velocity_ = v; }
};

namespace {

constexpr float kMaxCoordinate = 1e6f;  // beyond this Bullet's float maths falls apart
constexpr float kMaxRayLength = 1e5f;   // an "endless" ray is cut here
constexpr float kMinHalfExtent = 1e-3f;
constexpr int kStandaloneNode = 0;
constexpr int kBodyNode = 1;

btVector3 toBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 fromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion toBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Quat fromBt(const btQuaternion& q) {
  return {q.w(), q.x(), q.y(), q.z()};
}

bool inRange(Vec3 v) {
  return v.isFinite() && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
         std::fabs(v.z) <= kMaxCoordinate;
}
Vec3 absVec(Vec3 v) {
  return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// The shape of one collider at a given (absolute) scale, or null when the product is not usable.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 s) {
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

std::uint64_t pairKey(int a, int b) {
  if (a > b) std::swap(a, b);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}
int keyFirst(std::uint64_t k) {
  return static_cast<int>(k >> 32);
}
int keySecond(std::uint64_t k) {
  return static_cast<int>(k & 0xffffffffu);
}

// Layers as each collider declares them; beyond that, only pairs that can matter reach the
// narrow phase: something with a trigger, or something with a dynamic body. Nothing touches itself.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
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
  static bool related(const GameObject* a, const GameObject* b) {
    for (const GameObject* p = a->parent(); p; p = p->parent())
      if (p == b) return true;
    for (const GameObject* p = b->parent(); p; p = p->parent())
      if (p == a) return true;
    return false;
  }
};

enum class Contact : std::uint8_t { Enter, Stay, Exit };

}  // namespace

struct PhysicsSystem::Impl {
  struct ColliderSlot {
    Collider* c = nullptr;
    GameObject* obj = nullptr;
    std::uint32_t gen = 0;
    bool used = false;
    bool dirty = false;
    bool inWorld = false;  // taking part, standalone or as a compound child
    int body = -1;         // body slot while a compound child
    int listPos = -1;      // index in `standalone` while a standalone node is in the Bullet world
    bool moving = false;   // a standalone node whose object has moved: kinematic from then on
    bool refusedLogged = false;
    std::uint32_t version = 0;
    Vec3 builtScale{};
    // The object of the body this collider is part of, when not its own: it hears the contacts too.
    GameObject* bodyObj = nullptr;
    std::weak_ptr<void> bodyLife;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> node;
  };

  struct BodySlot {
    RigidBody* rb = nullptr;
    GameObject* obj = nullptr;
    bool used = false;
    bool dirty = false;
    bool kinematic = false;  // as last built
    bool refusedLogged = false;
    int listPos = -1;  // index in `bodyList` while in the Bullet world
    std::uint32_t version = 0;
    Vec3 builtScale{};
    std::vector<int> children;  // collider slots, by compound child index
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
  };

  struct Event {
    Contact kind;
    int a, b;
    std::uint32_t genA, genB;
  };

  World& owner;
  PhysicsSettings settings;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  SplitBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  btEmptyShape emptyShape;

  std::vector<ColliderSlot> colliders;
  std::vector<int> freeColliders;
  std::unordered_map<const Collider*, int> colliderIndex;
  std::vector<BodySlot> bodies;
  std::vector<int> freeBodies;
  std::unordered_map<const RigidBody*, int> bodyIndex;

  std::vector<int> standalone;  // collider slots with a node in the Bullet world
  std::vector<int> bodyList;    // body slots in the Bullet world
  std::vector<int> dirtyColliders, dirtyBodies, rebuild;
  std::vector<std::uint64_t> previous, current;  // sorted overlapping pairs
  std::vector<Event> events;
  bool tearingDown = false;
  std::uint64_t steps = 0;
  std::uint64_t syncedChanges = ~std::uint64_t{0};  // the world's transform count at the last scan

  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 16384;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 16384;
    return info;
  }

  Impl(World& w, const PhysicsSettings& s) : owner(w), config(poolSizes()) {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setForceUpdateAllAabbs(false);  // sleeping and static objects keep their boxes
    apply(s);
    colliders.reserve(256);
    previous.reserve(1024);
    current.reserve(1024);
    events.reserve(1024);
  }

  ~Impl() {
    for (auto& b : bodies)
      if (b.body && b.listPos >= 0) world.removeRigidBody(b.body.get());
    for (auto& c : colliders)
      if (c.node && c.listPos >= 0) world.removeRigidBody(c.node.get());
  }

  void apply(const PhysicsSettings& s) {
    PhysicsSettings next = s;
    if (!next.gravity.isFinite()) {
      logError("physics: refused a non-finite gravity");
      next.gravity = settings.gravity;
    }
    if (!std::isfinite(next.contactErp) || next.contactErp < 0 || next.contactErp > 1) {
      logError("physics: refused a contact correction factor outside 0..1");
      next.contactErp = settings.contactErp;
    }
    settings = next;
    world.setGravity(toBt(settings.gravity));
    world.getSolverInfo().m_splitImpulse = settings.splitImpulse ? 1 : 0;
    world.getSolverInfo().m_erp = settings.contactErp;
    for (int i : bodyList) {
      BodySlot& b = bodies[i];
      if (!b.kinematic && b.rb->useGravity()) b.body->setGravity(toBt(settings.gravity));
    }
  }

  // --- slots ---------------------------------------------------------------------------------

  int colliderSlot(Collider& c) {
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

  int bodySlot(RigidBody& rb) {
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

  void markCollider(int i) {
    if (!colliders[i].dirty) {
      colliders[i].dirty = true;
      dirtyColliders.push_back(i);
    }
  }
  void markBody(int i) {
    if (!bodies[i].dirty) {
      bodies[i].dirty = true;
      dirtyBodies.push_back(i);
    }
  }
  void markRebuild(int b) {
    if (std::find(rebuild.begin(), rebuild.end(), b) == rebuild.end()) rebuild.push_back(b);
  }

  // The body a solid collider on `obj` belongs to: the nearest RigidBody on it or above it, when
  // that one is active.
  int activeBodyOf(GameObject& obj) {
    for (GameObject* o = &obj; o; o = o->parent()) {
      RigidBody* rb = o->getComponent<RigidBody>();
      if (!rb) continue;
      if (!rb->isActiveAndEnabled()) return -1;
      auto it = bodyIndex.find(rb);
      return it == bodyIndex.end() ? -1 : it->second;
    }
    return -1;
  }

  void markSubtree(GameObject& o) {
    for (Collider* c : o.getComponents<Collider>()) {
      auto it = colliderIndex.find(c);
      if (it != colliderIndex.end()) markCollider(it->second);
    }
    for (GameObject* ch : o.children()) markSubtree(*ch);
  }

  // Where a compound child sits in its body's frame (the body's transform carries no scale).
  static btTransform childLocal(const BodySlot& b, const ColliderSlot& c) {
    btTransform body;
    body.setOrigin(toBt(b.obj->position()));
    body.setRotation(toBt(b.obj->rotation()));
    btTransform child;
    child.setOrigin(toBt(c.obj->transformPoint(c.c->center())));
    child.setRotation(toBt(c.obj->rotation()));
    return body.inverseTimes(child);
  }

  static void listAdd(std::vector<int>& list, int& pos, int slot) {
    pos = static_cast<int>(list.size());
    list.push_back(slot);
  }
  template <class Slots>
  static void listRemove(std::vector<int>& list, Slots& slots, int& pos) {
    int last = list.back();
    list[pos] = last;
    slots[last].listPos = pos;
    list.pop_back();
    pos = -1;
  }

  // --- transforms ------------------------------------------------------------------------------

  // World transform of a collider standing alone (its object's, moved by its centre); false when refused.
  bool colliderTransform(ColliderSlot& s, btTransform& out, Vec3& absScale) {
    Vec3 sc = s.obj->lossyScale();
    Vec3 pos = s.obj->transformPoint(s.c->center());
    Quat rot = s.obj->rotation();
    if (!inRange(sc) || !inRange(pos) || !rot.isFinite()) {
      if (!s.refusedLogged)
        logError("physics: refused a non-finite or far-off transform on " + s.obj->name());
      s.refusedLogged = true;
      return false;
    }
    s.refusedLogged = false;
    out.setOrigin(toBt(pos));
    out.setRotation(toBt(rot));
    absScale = absVec(sc);
    return true;
  }

  bool bodyTransform(BodySlot& b, btTransform& out, Vec3& absScale) {
    Vec3 sc = b.obj->lossyScale();
    Vec3 pos = b.obj->position();
    Quat rot = b.obj->rotation();
    if (!inRange(sc) || !inRange(pos) || !rot.isFinite()) {
      if (!b.refusedLogged)
        logError("physics: refused a non-finite or far-off transform on " + b.obj->name());
      b.refusedLogged = true;
      return false;
    }
    b.refusedLogged = false;
    out.setOrigin(toBt(pos));
    out.setRotation(toBt(rot));
    absScale = absVec(sc);
    return true;
  }

  // --- standalone nodes ----------------------------------------------------------------------

  void removeNode(ColliderSlot& s) {
    if (s.listPos < 0) return;
    world.removeRigidBody(s.node.get());
    listRemove(standalone, colliders, s.listPos);
  }

  bool buildShape(ColliderSlot& s, Vec3 absScale) {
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
  bool addNode(int i) {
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

  // --- bodies --------------------------------------------------------------------------------

  void removeBody(BodySlot& b) {
    if (b.listPos < 0) return;
    world.removeRigidBody(b.body.get());
    listRemove(bodyList, bodies, b.listPos);
  }

  // Rebuilds a body's compound from its current children and puts it back into the world.
  void rebuildBody(int bi) {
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
    btCollisionShape* shape =
        b.children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get();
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

  // --- leaving the world ---------------------------------------------------------------------

  // Takes a collider out of Bullet (standalone or compound), leaving its contacts alone.
  void detach(int i) {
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

  // Drops every overlap of slot i; with `out`, the events are appended there.
  void dropPairs(int i, std::vector<Event>* out) {
    auto keep = previous.begin();
    for (auto it = previous.begin(); it != previous.end(); ++it) {
      int a = keyFirst(*it), b = keySecond(*it);
      if (a == i || b == i) {
        if (out) out->push_back({Contact::Exit, a, b, colliders[a].gen, colliders[b].gen});
      } else {
        *keep++ = *it;
      }
    }
    previous.erase(keep, previous.end());
  }

  // --- the dirty pass --------------------------------------------------------------------------

  void processDirty() {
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

  // --- per step --------------------------------------------------------------------------------

  void pushTransforms(bool forQuery) {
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
  void updateParts(int bi) {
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

  void writeBack() {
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

  int colliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex2() == kStandaloneNode) return o->getUserIndex();
    const BodySlot& b = bodies[o->getUserIndex()];
    if (b.children.empty()) return -1;
    if (childIndex < 0 || childIndex >= static_cast<int>(b.children.size())) childIndex = 0;
    return b.children[childIndex];
  }

  void collectContacts() {
    current.clear();
    const int n = dispatcher.getNumManifolds();
    for (int m = 0; m < n; ++m) {
      const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
      const btCollisionObject* a = man->getBody0();
      const btCollisionObject* b = man->getBody1();
      if (!((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE))
        continue;
      const bool plain = a->getUserIndex2() == kStandaloneNode && b->getUserIndex2() == kStandaloneNode;
      for (int p = 0; p < man->getNumContacts(); ++p) {
        const btManifoldPoint& pt = man->getContactPoint(p);
        if (pt.getDistance() >= 0) continue;
        int ca = colliderOf(a, pt.m_index0);
        int cb = colliderOf(b, pt.m_index1);
        if (ca < 0 || cb < 0 || ca == cb) continue;
        // Contacts wait until both sides have had their start call.
        if (!colliders[ca].c->started() || !colliders[cb].c->started()) continue;
        current.push_back(pairKey(ca, cb));
        if (plain) break;
      }
    }
    std::sort(current.begin(), current.end());
    current.erase(std::unique(current.begin(), current.end()), current.end());

    auto ev = [this](Contact k, std::uint64_t key) {
      int a = keyFirst(key), b = keySecond(key);
      events.push_back({k, a, b, colliders[a].gen, colliders[b].gen});
    };
    std::size_t i = 0, j = 0;
    while (i < previous.size() || j < current.size()) {
      if (j == current.size() || (i < previous.size() && previous[i] < current[j])) {
        ev(Contact::Exit, previous[i++]);
      } else if (i == previous.size() || current[j] < previous[i]) {
        ev(Contact::Enter, current[j++]);
      } else {
        ev(Contact::Stay, current[j]);
        ++i;
        ++j;
      }
    }
    previous.swap(current);
  }

  // --- delivery --------------------------------------------------------------------------------

  Collider* live(int slot, std::uint32_t gen) const {
    const ColliderSlot& s = colliders[slot];
    if (!s.used || s.gen != gen || s.c->lifeToken().expired()) return nullptr;
    return s.c;
  }

  // Calls every live component of `receiver` with the other side's collider.
  void deliverTo(Contact kind, GameObject& receiver, int otherSlot, std::uint32_t otherGen) {
    std::weak_ptr<void> alive = receiver.lifeToken();
    for (std::size_t i = 0;; ++i) {
      if (alive.expired() || receiver.isDestroyed() || !receiver.activeInHierarchy()) return;
      const auto& comps = receiver.components();
      if (i >= comps.size()) return;
      Component* comp = comps[i].get();
      if (comp->lifeToken().expired()) continue;
      Collider* other = live(otherSlot, otherGen);
      if (!other) return;
      switch (kind) {
        case Contact::Enter:
          comp->onTriggerEnter(*other);
          break;
        case Contact::Stay:
          comp->onTriggerStay(*other);
          break;
        case Contact::Exit:
          comp->onTriggerExit(*other);
          break;
      }
    }
  }

  void deliver(const Event& e) {
    Collider* a = live(e.a, e.genA);
    Collider* b = live(e.b, e.genB);
    if (!a || !b) return;
    // The trigger's side hears it first.
    bool aFirst = a->isTrigger() || !b->isTrigger();
    Event ev = e;
    if (!aFirst) {
      std::swap(ev.a, ev.b);
      std::swap(ev.genA, ev.genB);
    }
    deliverSide(ev.kind, ev.a, ev.genA, ev.b, ev.genB);
    deliverSide(ev.kind, ev.b, ev.genB, ev.a, ev.genA);
  }

  // The collider's own object hears it, then the object of the body it is part of.
  void deliverSide(Contact kind, int self, std::uint32_t selfGen, int other, std::uint32_t otherGen) {
    Collider* c = live(self, selfGen);
    if (!c) return;
    deliverTo(kind, c->owner(), other, otherGen);
    const ColliderSlot& s = colliders[self];
    if (!live(self, selfGen) || !s.bodyObj || s.bodyLife.expired()) return;
    deliverTo(kind, *s.bodyObj, other, otherGen);
  }

  void dispatch() {
    if (tearingDown) {
      events.clear();
      return;
    }
    // Index loop: a callback may queue more (a ray cast that notices a switched-off collider).
    for (std::size_t k = 0; k < events.size(); ++k) {
      Event e = events[k];
      deliver(e);
    }
    events.clear();
  }

  void step(float dt) {
    processDirty();
    pushTransforms(false);
    world.stepSimulation(dt, 0, dt);
    ++steps;
    writeBack();
    collectContacts();
    dispatch();
  }

  // --- removal ---------------------------------------------------------------------------------

  void removeCollider(Collider& c) {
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

  void removeRigidBody(RigidBody& rb) {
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

  // --- ray casts -------------------------------------------------------------------------------

  struct RayCallback : btCollisionWorld::RayResultCallback {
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
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      int c = impl->colliderOf(r.m_collisionObject, child);
      if (c < 0 || !(impl->colliders[c].c->layer() & mask)) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      collider = c;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      return r.m_hitFraction;
    }
  };

  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask) {
    if (!inRange(origin) || !direction.isFinite() || std::isnan(maxDistance)) {
      logError("physics: refused a ray cast with a non-finite origin, direction or length");
      return std::nullopt;
    }
    if (direction.lengthSquared() < 1e-12f || maxDistance <= 0) return std::nullopt;
    const float length = std::min(maxDistance, kMaxRayLength);
    processDirty();
    pushTransforms(true);
    const Vec3 dir = direction.normalized();
    const btVector3 from = toBt(origin), to = toBt(origin + dir * length);
    RayCallback cb(this, mask);
    world.rayTest(from, to, cb);
    if (cb.collider < 0) return std::nullopt;
    RayHit hit;
    hit.collider = colliders[cb.collider].c;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = fromBt(cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal);
    return hit;
  }
};

// --- the system --------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world, PhysicsSettings settings)
    : impl_(std::make_unique<Impl>(world, settings)) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::fixedStep(World&, float stepSeconds) {
  if (!(stepSeconds > 0) || !std::isfinite(stepSeconds)) return;
  impl_->step(stepSeconds);
}

void PhysicsSystem::sceneUnloading(World&) {
  impl_->tearingDown = true;
}
void PhysicsSystem::sceneLoaded(World&) {
  impl_->tearingDown = false;
  impl_->events.clear();
}

void PhysicsSystem::colliderChanged(Collider& c) {
  impl_->markCollider(impl_->colliderSlot(c));
}
void PhysicsSystem::colliderRemoved(Collider& c) {
  impl_->removeCollider(c);
}
void PhysicsSystem::bodyChanged(RigidBody& b) {
  impl_->markBody(impl_->bodySlot(b));
}
void PhysicsSystem::bodyRemoved(RigidBody& b) {
  impl_->removeRigidBody(b);
}

std::optional<RayHit> PhysicsSystem::raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask) {
  return impl_->raycast(origin, direction, maxDistance, mask);
}

const PhysicsSettings& PhysicsSystem::settings() const {
  return impl_->settings;
}
void PhysicsSystem::setSettings(const PhysicsSettings& settings) {
  impl_->apply(settings);
}

PhysicsStats PhysicsSystem::stats() const {
  PhysicsStats s;
  for (int i : impl_->bodyList) s.colliders += impl_->bodies[i].children.size();
  s.colliders += impl_->standalone.size();
  s.bodies = impl_->bodyList.size();
  s.triggerPairs = impl_->previous.size();
  s.steps = impl_->steps;
  return s;
}

void installPhysics(World& world) {
  installPhysics(world, PhysicsSettings{});
}

void installPhysics(World& world, const PhysicsSettings& settings) {
  if (world.system<PhysicsSystem>()) return;
  auto sys = std::make_unique<PhysicsSystem>(world, settings);
  PhysicsSystem* p = sys.get();
  world.addSystem(std::move(sys));
  // Anything built before the service existed joins now.
  for (Component* c : world.allComponents()) {
    if (!c) continue;
    if (auto* rb = dynamic_cast<RigidBody*>(c)) p->bodyChanged(*rb);
    if (auto* col = dynamic_cast<Collider*>(c)) p->colliderChanged(*col);
  }
}

PhysicsSystem* physicsSystem(World& world) {
  return world.system<PhysicsSystem>();
}

namespace physics {
std::optional<RayHit> raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, unsigned mask) {
  PhysicsSystem* p = world.system<PhysicsSystem>();
  if (!p) return std::nullopt;
  return p->raycast(origin, direction, maxDistance, mask);
}
}  // namespace physics

}  // namespace rumble
