#pragma once
// The physics system's private side: the Bullet mirror of the scene's colliders and bodies. Only the
// files of engine/physics include it; it is where Bullet's types meet ours.
//
// Every collider is one slot. A solid collider whose object, or nearest ancestor with a RigidBody,
// has an active body is a child of that body's compound shape (a thrown car keeps the colliders of
// its parts); every other collider is its own Bullet object ("standalone"), static until its
// object's transform changes, then a kinematic mover. Trigger overlaps are keyed by pairs
// of collider slots, so a collider that moves between standalone and compound keeps its contacts.
//
// physics_system.cpp  the system: set-up, settings, the order of one step
// colliders.cpp       collider slots, standalone nodes, the dirty pass, a collider's removal
// bodies.cpp          rigid bodies and their compound shapes
// transform_sync.cpp  our transforms into Bullet before a step, the bodies' back after it
// contacts.cpp        trigger pairs after a step, and their delivery
// ray_cast.cpp, shapes.cpp
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/broadphase.h"
#include "engine/physics/kinematic_world.h"
#include "engine/physics/physics_system.h"

namespace rumble {

struct PhysicsSystem::Impl {
  static constexpr float kMaxCoordinate = 1e6f;  // beyond this Bullet's float maths falls apart
  static constexpr float kMaxRayLength = 1e5f;   // an "endless" ray is cut here
  static constexpr float kMinHalfExtent = 1e-3f;
  static constexpr int kStandaloneNode = 0;
  static constexpr int kBodyNode = 1;

  static btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
  static Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
  static btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
  static Quat fromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

  static bool inRange(Vec3 v) {
    return v.isFinite() && std::fabs(v.x) <= kMaxCoordinate && std::fabs(v.y) <= kMaxCoordinate &&
           std::fabs(v.z) <= kMaxCoordinate;
  }
  static Vec3 absVec(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

  static std::uint64_t pairKey(int a, int b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
  }
  static int keyFirst(std::uint64_t k) { return static_cast<int>(k >> 32); }
  static int keySecond(std::uint64_t k) { return static_cast<int>(k & 0xffffffffu); }

  // The shape of one collider at a given (absolute) scale, or null when the product is not usable.
  static std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 s);  // shapes.cpp

  // Layers as each collider declares them; beyond that, only pairs that can matter reach the
  // narrow phase: something with a trigger, or something with a dynamic body. Nothing touches itself.
  struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    static bool related(const GameObject* a, const GameObject* b);
  };

  enum class Contact : std::uint8_t { Enter, Stay, Exit };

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
  KinematicWorld world{&dispatcher, &broadphase, &solver, &config};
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

  // physics_system.cpp
  Impl(World& w, const PhysicsSettings& s);
  ~Impl();
  void apply(const PhysicsSettings& s);
  void step(float dt);

  // colliders.cpp
  int colliderSlot(Collider& c);
  void markSubtree(GameObject& o);
  void removeNode(ColliderSlot& s);
  bool buildShape(ColliderSlot& s, Vec3 absScale);
  bool addNode(int i);
  void detach(int i);
  void processDirty();
  void removeCollider(Collider& c);

  // bodies.cpp
  int bodySlot(RigidBody& rb);
  int activeBodyOf(GameObject& obj);
  void removeBody(BodySlot& b);
  void rebuildBody(int bi);
  void removeRigidBody(RigidBody& rb);

  // transform_sync.cpp
  bool colliderTransform(ColliderSlot& s, btTransform& out, Vec3& absScale);
  bool bodyTransform(BodySlot& b, btTransform& out, Vec3& absScale);
  void pushTransforms(bool forQuery);
  void updateParts(int bi);
  void writeBack();

  // contacts.cpp
  void dropPairs(int i, std::vector<Event>* out);
  void collectContacts();
  void deliverTo(Contact kind, GameObject& receiver, int otherSlot, std::uint32_t otherGen);
  void deliver(const Event& e);
  void deliverSide(Contact kind, int self, std::uint32_t selfGen, int other, std::uint32_t otherGen);
  void dispatch();

  // ray_cast.cpp
  std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned mask);
  struct RayCallback;

  // Small helpers every file uses.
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
  int colliderOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex2() == kStandaloneNode) return o->getUserIndex();
    const BodySlot& b = bodies[o->getUserIndex()];
    if (b.children.empty()) return -1;
    if (childIndex < 0 || childIndex >= static_cast<int>(b.children.size())) childIndex = 0;
    return b.children[childIndex];
  }
  Collider* live(int slot, std::uint32_t gen) const {
    const ColliderSlot& s = colliders[slot];
    if (!s.used || s.gen != gen || s.c->lifeToken().expired()) return nullptr;
    return s.c;
  }
};

}  // namespace rumble
