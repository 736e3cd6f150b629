#pragma once
// Scenes, objects and components: the contract between the engine and the game's behaviours.
//
// Lifecycle of a component (see World::frame for where each step falls in a frame):
//   awake()    load time: the object's first activation in a loading scene, or at once for a template copy
//   onEnable() each time it becomes enabled on an active object (after awake)
//   start()    once, before its first update, while enabled on an active object
//   update()   every frame while enabled on an active object, in creation order
//   onDisable(), onDestroy()
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/routine.h"
#include "platform/time.h"

namespace rumble {

class Component;
class GameObject;
class World;
class Collider;

// ---------------------------------------------------------------------------------------------
// Handles: read as none once their target is destroyed.

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target);  // defined below, once GameObject and Component are complete
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : life_(o.life_), ptr_(o.ptr_) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  // Reaching through a handle whose target is gone is a fault in the caller: test it first (or use get()).
  T* operator->() const {
    T* p = get();
    assert(p && "Ref: its target is gone");
    return p;
  }
  T& operator*() const {
    T* p = get();
    assert(p && "Ref: its target is gone");
    return *p;
  }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }

 private:
  template <class U>
  friend class Ref;
  std::weak_ptr<void> life_;
  T* ptr_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Operations by name: button bindings, delayed calls, animation events and scenario calls all
// reach a component's public operations through its type's table.

class TypeInfo {
 public:
  using Op = std::function<bool(Component&, std::string_view arg, std::string* error)>;
  explicit TypeInfo(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const Op* findOp(std::string_view op) const;
  std::vector<std::string> opNames() const;
  void addOp(std::string name, Op op) { ops_[std::move(name)] = std::move(op); }

 private:
  std::string name_;
  std::unordered_map<std::string, Op> ops_;
};

namespace detail {
bool parseArg(std::string_view text, int& out);
bool parseArg(std::string_view text, float& out);
bool parseArg(std::string_view text, bool& out);
}  // namespace detail

template <class T>
class Reflect {
 public:
  explicit Reflect(TypeInfo& info) : info_(info) {}
  Reflect& op(std::string name, void (T::*fn)()) {
    info_.addOp(std::move(name), [fn](Component& c, std::string_view, std::string*) {
      (static_cast<T&>(c).*fn)();
      return true;
    });
    return *this;
  }
  Reflect& op(std::string name, Routine (T::*fn)());
  template <class A>
  requires(std::is_same_v<A, int> || std::is_same_v<A, float> ||
           std::is_same_v<A, bool>) Reflect& op(std::string name, void (T::*fn)(A)) {
    info_.addOp(std::move(name), [fn](Component& c, std::string_view arg, std::string* err) {
      A value{};
      if (!detail::parseArg(arg, value)) {
        if (err) *err = "bad argument '" + std::string(arg) + "'";
        return false;
      }
      (static_cast<T&>(c).*fn)(value);
      return true;
    });
    return *this;
  }
  Reflect& op(std::string name, void (T::*fn)(const std::string&)) {
    info_.addOp(std::move(name), [fn](Component& c, std::string_view arg, std::string*) {
      (static_cast<T&>(c).*fn)(std::string(arg));
      return true;
    });
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
TypeInfo makeTypeInfo(const char* name) {
  TypeInfo info(name);
  if constexpr (requires(Reflect<T> & r) { T::reflect(r); }) {
    Reflect<T> r(info);
    T::reflect(r);
  }
  return info;
}

// Every component class says RUMBLE_COMPONENT(ClassName) in its body; a static
// `void reflect(Reflect<ClassName>&)` lists the operations callable by name.
#define RUMBLE_COMPONENT(T)                                               \
 public:                                                                  \
  static const ::rumble::TypeInfo& staticType() {                         \
    static const ::rumble::TypeInfo info = ::rumble::makeTypeInfo<T>(#T); \
    return info;                                                          \
  }                                                                       \
  const ::rumble::TypeInfo& type() const override {                       \
    return staticType();                                                  \
  }                                                                       \
                                                                          \
 private:

// ---------------------------------------------------------------------------------------------

class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual const TypeInfo& type() const = 0;

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Trigger contacts, reported to the components of both objects after each physics step.
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }

  GameObject& gameObject() const { return *object_; }
  World& world() const;
  float deltaTime() const;

  // Starts a waiting routine owned by this component; it runs at once up to its first wait.
  void startRoutine(Routine routine);
  // Calls the named operation of this component (see reflect) after `seconds` of game time.
  void invoke(std::string_view operation, float seconds);
  // Calls a named operation now; false (with the reason) when it does not exist or the argument is bad.
  bool call(std::string_view operation, std::string_view arg = {}, std::string* error = nullptr);

  template <class T>
  T* getComponent() const;

  std::weak_ptr<void> lifeToken() const { return life_; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* object_ = nullptr;
  std::shared_ptr<int> life_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledCalled_ = false;  // onEnable ran without a matching onDisable
  bool started_ = false;
  bool destroyed_ = false;
  bool updates_ = true;  // has a per-frame step of its own (see GameObject::addComponent)
  std::size_t worldIndex_ = 0;
  std::size_t updateIndex_ = 0;  // in the world's list of components with a per-frame step
};

// ---------------------------------------------------------------------------------------------

class GameObject {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  World& world() const { return *world_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  // "Canvas/HUD/PauseButton" from its root.
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool active);
  bool isDestroyed() const { return pendingDestroy_; }

  // Transform.
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p);
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat r);
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s);
  Vec3 position() const;
  void setPosition(Vec3 p);
  Quat rotation() const;
  void setRotation(Quat r);
  Vec3 forward() const { return rotation().rotate({0, 0, -1}); }
  Vec3 right() const { return rotation().rotate({1, 0, 0}); }
  Vec3 up() const { return rotation().rotate({0, 1, 0}); }
  Vec3 lossyScale() const;
  // position(), rotation() and lossyScale() from one walk up the tree, to the bit the same figures.
  void worldTransform(Vec3& position, Quat& rotation, Vec3& scale) const {
    if (parent_) return worldTransformBelow(position, rotation, scale);
    position = localPosition_;
    rotation = localRotation_;
    scale = localScale_;
  }
  Mat4 worldMatrix() const;
  // Turns the object so that its forward points at `target`.
  void lookAt(Vec3 target, Vec3 up = {0, 1, 0});
  // Turns about one of the object's own axes.
  void rotateLocal(Vec3 localAxis, float degrees);
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  // Bumped whenever this object's own transform changes; systems use it to skip unchanged objects.
  std::uint32_t transformVersion() const { return transformVersion_; }

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  void setParent(GameObject* parent, bool keepWorldPosition = true);
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* findChild(std::string_view name) const;
  // A descendant by a path of names, "Panel/Buttons/Play".
  GameObject* findPath(std::string_view path) const;
  GameObject* root();

  // Components.
  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    // A class whose update() is still Component's own has no per-frame step: the frame's walk skips it.
    // Where that cannot be told (an update() it keeps private), it is walked.
    if constexpr (requires { &T::update; })
      c->updates_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    attach(std::move(c));
    return ref;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* findComponent(std::string_view typeName) const;

  std::weak_ptr<void> lifeToken() const { return life_; }

 private:
  friend class World;
  friend class Component;
  void attach(std::unique_ptr<Component> c);
  void refreshActive();
  void markTransformChanged();
  void markTransformChanged(std::uint64_t& changes);
  void worldTransformBelow(Vec3& position, Quat& rotation, Vec3& scale) const;

  World* world_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::shared_ptr<int> life_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool pendingDestroy_ = false;
  bool persistent_ = false;
  std::uint64_t order_ = 0;  // creation order
  std::size_t worldIndex_ = 0;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  std::uint32_t transformVersion_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
};

// While one is alive on a thread, the transform changes made on that thread are counted in it instead of in
// the world's running count, so a job on the pool can move its own objects without sharing that count.
// Whoever ran the job adds the counts to the world afterwards (World::countTransformChanges). One per thread
// at a time.
class TransformTally {
 public:
  TransformTally();
  ~TransformTally();
  TransformTally(const TransformTally&) = delete;
  TransformTally& operator=(const TransformTally&) = delete;
  std::uint64_t count() const { return count_; }

 private:
  friend class GameObject;
  std::uint64_t count_ = 0;
};

inline bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

template <class T>
T* Component::getComponent() const {
  return object_->getComponent<T>();
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* c = getComponent<T>()) return c;
  for (auto* ch : children_)
    if (auto* c = ch->getComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}

template <class T>
Ref<T>::Ref(T* target) {
  if (target) {
    life_ = target->lifeToken();
    ptr_ = target;
  }
}

template <class T>
Reflect<T>& Reflect<T>::op(std::string name, Routine (T::*fn)()) {
  info_.addOp(std::move(name), [fn](Component& c, std::string_view, std::string*) {
    c.startRoutine((static_cast<T&>(c).*fn)());
    return true;
  });
  return *this;
}

// A template: a function that builds a fresh object tree. World::instantiate places a copy.
struct Template {
  std::string name;
  std::function<GameObject&(World&)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace rumble
