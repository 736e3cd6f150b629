// The physics system: the Bullet world it owns, its settings, and the order of one step.
#include <algorithm>

#include "engine/physics/bullet_mirror.h"
#include "platform/log.h"

namespace rumble {

// Owns the Bullet world and drives it one fixed step at a time. Component changes arrive through
// the hooks and are marked on slots, then processDirty handles them at the start of a step or ray
// cast. A step pushes transforms in, simulates, writes the bodies back, and then compares overlaps
// and delivers trigger events. Between sceneUnloading and sceneLoaded, events are thrown away
// instead of delivered.
PhysicsSystem::Impl::Impl(World& w, const PhysicsSettings& s) : owner(w), config(poolSizes()) {
  world.getPairCache()->setOverlapFilterCallback(&filter);
  world.setForceUpdateAllAabbs(false);  // sleeping and static objects keep their boxes
  apply(s);
  colliders.reserve(256);
  previous.reserve(1024);
  current.reserve(1024);
  events.reserve(1024);
}

PhysicsSystem::Impl::~Impl() {
  // Bullet's world holds plain pointers to these nodes, so they must leave it while both still
  // exist. A negative listPos marks a slot with nothing to remove.
  for (auto& b : bodies)
    if (b.body && b.listPos >= 0) world.removeRigidBody(b.body.get());
  for (auto& c : colliders)
    if (c.node && c.listPos >= 0) world.removeRigidBody(c.node.get());
}

void PhysicsSystem::Impl::apply(const PhysicsSettings& s) {
  PhysicsSettings next = s;
  if (!next.gravity.isFinite()) {
    logError("physics: refused a non-finite gravity");
    // A refused field falls back to its current value alone; the other new settings still apply.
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
  // Bullet's setGravity passes over sleeping bodies, so they get the new value here and do not
  // wake with the old pull.
  for (int i : bodyList) {
    BodySlot& b = bodies[i];
    if (!b.kinematic && b.rb->useGravity()) b.body->setGravity(toBt(settings.gravity));
  }
}

void PhysicsSystem::Impl::step(float dt) {
  processDirty();
  pushTransforms(false);
  // With zero substeps Bullet advances by exactly dt in one go, without its own time accumulator
  // or interpolation.
  world.stepSimulation(dt, 0, dt);
  ++steps;
  // Bodies are written back before events go out, so callbacks see the positions this step
  // produced. Dispatch comes last because callbacks may change the scene.
  writeBack();
  collectContacts();
  dispatch();
}

// --- the system --------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem(World& world, PhysicsSettings settings)
    : impl_(std::make_unique<Impl>(world, settings)) {}
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::fixedStep(World&, float stepSeconds) {
  // Written as a negated comparison so that NaN is turned away too.
  if (!(stepSeconds > 0) || !std::isfinite(stepSeconds)) return;
  impl_->step(stepSeconds);
}

void PhysicsSystem::sceneUnloading(World&) {
  impl_->tearingDown = true;
}
void PhysicsSystem::sceneLoaded(World&) {
  impl_->tearingDown = false;
  // Drops whatever was queued during unloading, so the new scene does not hear of old overlaps.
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
  // collectContacts swaps its result into previous, so this holds the latest pairs, less those
  // dropped since.
  s.triggerPairs = impl_->previous.size();
  s.steps = impl_->steps;
  return s;
}

void installPhysics(World& world) {
  installPhysics(world, PhysicsSettings{});
}

void installPhysics(World& world, const PhysicsSettings& settings) {
  // A second install changes nothing, and its settings are ignored; setSettings is the way to
  // alter them.
  if (world.system<PhysicsSystem>()) return;
  auto sys = std::make_unique<PhysicsSystem>(world, settings);
  // Taken before the move, which leaves sys empty.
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
  // Without a physics system the answer looks the same as a miss.
  if (!p) return std::nullopt;
  return p->raycast(origin, direction, maxDistance, mask);
}
}  // namespace physics

}  // namespace rumble
