/*
 * Looks up operations by name, gives components their route to the world, and keeps game objects
 * in a tree. An object stores its position, rotation and scale relative to its parent; world
 * values are worked out on demand by walking up the parents, and world setters convert back to
 * local ones first. A change of transform or active state travels the other way, down through the
 * children, so that version counts and the cached activeInHierarchy_ stay right.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/scheduler.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {

// --- operations by name ----------------------------------------------------------------------

const TypeInfo::Op* TypeInfo::findOp(std::string_view op) const {
  auto it = ops_.find(std::string(op));
  return it == ops_.end() ? nullptr : &it->second;
}

std::vector<std::string> TypeInfo::opNames() const {
  std::vector<std::string> names;
  for (auto& [n, _] : ops_) names.push_back(n);
  std::sort(names.begin(), names.end());
  return names;
}

namespace detail {
// The whole text has to be a number: for "12a" from_chars stops at the a and the call fails,
// although out already holds 12. An overflowing number fails and leaves out alone.
bool parseArg(std::string_view text, int& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc{} && r.ptr == text.data() + text.size() && !text.empty();
}
bool parseArg(std::string_view text, float& out) {
  std::string s(text);
  char* end = nullptr;
  out = std::strtof(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}
bool parseArg(std::string_view text, bool& out) {
  if (text == "true" || text == "1" || text == "True") return out = true, true;
  if (text == "false" || text == "0" || text == "False") return out = false, true;
  return false;
}
}  // namespace detail

// --- Component -------------------------------------------------------------------------------

Component::Component() : life_(std::make_shared<int>(0)) {}
Component::~Component() = default;

World& Component::world() const {
  return object_->world();
}
float Component::deltaTime() const {
  return object_->world().clock().deltaTime();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (object_) object_->world().componentEnabledChanged(*this);
}

void Component::startRoutine(Routine routine) {
  if (destroyed_) return;
  world().scheduler().start(std::move(routine), life_);
}

// The name is looked up now, so an unknown one is logged at once and not when the time is up. A
// negative or NaN delay counts as 0. The call gets an empty argument, drops its result, and is
// skipped if life_ has gone by then.
void Component::invoke(std::string_view operation, float seconds) {
  const TypeInfo::Op* op = type().findOp(operation);
  if (!op) {
    logError(type().name() + " has no operation " + std::string(operation) + " to call later");
    return;
  }
  Scheduler& s = world().scheduler();
  s.callAt(
      s.now() + toMicros(seconds > 0 ? seconds : 0), [this, op] { (*op)(*this, {}, nullptr); }, life_);
}

bool Component::call(std::string_view operation, std::string_view arg, std::string* error) {
  const TypeInfo::Op* op = type().findOp(operation);
  if (!op) {
    if (error) *error = type().name() + " has no operation " + std::string(operation);
    return false;
  }
  return (*op)(*this, arg, error);
}

// --- GameObject ------------------------------------------------------------------------------

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), life_(std::make_shared<int>(0)) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

// object_ has to be set before registerComponent, which reads it and may run awake() right away.
void GameObject::attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  components_.push_back(std::move(c));
  world_->registerComponent(raw);
}

Component* GameObject::findComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->destroyed_ && c->type().name() == typeName) return c.get();
  return nullptr;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  refreshActive();
}

// Stops where the cached value does not change, since the children depend on this object only
// through that value. A child with activeSelf_ true under an inactive parent stays inactive.
void GameObject::refreshActive() {
  bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Parents switch before children, as a scene expects when it wakes up.
  if (now) world_->activationChanged(*this, true);
  for (auto* ch : children_) ch->refreshActive();
  if (!now) world_->activationChanged(*this, false);
}

namespace {
// While a tally is set on a thread, transform changes made there count into it and not into the
// world's counter.
thread_local TransformTally* tThreadTally = nullptr;
}  // namespace

TransformTally::TransformTally() {
  tThreadTally = this;
}
TransformTally::~TransformTally() {
  tThreadTally = nullptr;
}

// Moving an object with three childless children adds 4 to the count, one for each object whose
// world transform may differ.
void GameObject::markTransformChanged() {
  TransformTally* t = tThreadTally;
  markTransformChanged(t ? t->count_ : world_->transformChanges_);
}

// The whole subtree counts into the one place its root found (a tree lives in one world and on one thread).
void GameObject::markTransformChanged(std::uint64_t& changes) {
  ++transformVersion_;
  ++changes;
  for (auto* ch : children_) ch->markTransformChanged(changes);
}

void GameObject::setLocalPosition(Vec3 p) {
  localPosition_ = p;
  markTransformChanged();
}
void GameObject::setLocalRotation(Quat r) {
  localRotation_ = r.normalized();
  markTransformChanged();
}
void GameObject::setLocalScale(Vec3 s) {
  localScale_ = s;
  markTransformChanged();
}

Vec3 GameObject::position() const {
  if (!parent_) return localPosition_;
  return parent_->transformPoint(localPosition_);
}

// Each figure is worked out exactly as position(), rotation() and lossyScale() work it out, with the
// parent's three taken once instead of once per figure (and again for each ancestor).
void GameObject::worldTransformBelow(Vec3& position, Quat& rotation, Vec3& scale) const {
  Vec3 p, s;
  Quat r;
  // Needs a parent, which is used unchecked. With the parent at x 10 and scale 2, unrotated, a
  // local x of 1 lands at 10 + 2 * 1 = 12.
  parent_->worldTransform(p, r, s);
  position = p + r.rotate(rumble::scale(localPosition_, s));
  rotation = (r * localRotation_).normalized();
  scale = rumble::scale(s, localScale_);
}

Quat GameObject::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

Vec3 GameObject::lossyScale() const {
  return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

Vec3 GameObject::transformPoint(Vec3 local) const {
  Vec3 p, s;
  Quat r;
  worldTransform(p, r, s);
  return p + r.rotate(scale(local, s));
}

// Undoes transformPoint in reverse order: shift, turn back, divide by scale. The conjugate is the
// inverse only for a unit quaternion, which is why setLocalRotation normalizes. An axis scaled to
// 0 cannot be undone and yields 0.
Vec3 GameObject::inverseTransformPoint(Vec3 world) const {
  Vec3 p, s;
  Quat r;
  worldTransform(p, r, s);
  Vec3 d = r.conjugate().rotate(world - p);
  return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void GameObject::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void GameObject::setRotation(Quat r) {
  setLocalRotation(parent_ ? parent_->rotation().conjugate() * r : r);
}

// Keeps the shear that an unevenly scaled parent gives a rotated child, which lossyScale() cannot
// express.
Mat4 GameObject::worldMatrix() const {
  Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->worldMatrix() * local : local;
}

void GameObject::lookAt(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  if (dir.lengthSquared() < 1e-12f) return;
  setRotation(Quat::lookRotation(dir, up));
}

void GameObject::rotateLocal(Vec3 localAxis, float degrees) {
  setLocalRotation(localRotation_ * Quat::angleAxis(degrees, localAxis));
}

void GameObject::setParent(GameObject* parent, bool keepWorldPosition) {
  if (parent == parent_ || parent == this) return;
  for (auto* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorldPosition) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    // A world scale of 6 under a parent scale of 2 becomes a local 3; a parent axis of 0 cannot be
    // divided by, so the world figure is kept.
    localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                   ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  // localScale_ was written directly, and without keepWorldPosition the local values stand while
  // the world ones move, so the change is counted here.
  markTransformChanged();
  refreshActive();
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (auto* c : children_)
    if (c->name_ == name && !c->pendingDestroy_) return c;
  return nullptr;
}

// An empty path gives this object. For "a/b" the first round finds a and leaves "b"; a missing
// part ends the walk with null.
GameObject* GameObject::findPath(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    cur = cur->findChild(head);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

GameObject* GameObject::root() {
  GameObject* r = this;
  while (r->parent_) r = r->parent_;
  return r;
}

}  // namespace rumble
