#pragma once
// The world: every live object, the scene chain, the clock and the frame.
//
// One frame, in this order:
//   1. input (systems' input step: queued button presses call their bound operations; then their UI step)
//   2. physics in fixed steps of game time (none while the time scale is 0)
//   3. start of components that are enabled on active objects and have not started
//   4. update of every enabled component on an active object, in creation order
//   5. waiting routines and delayed calls whose time has come, in the order they fall due
//   6. systems' late step: navigation agents move, animation machines advance and fire events
//   7. objects removed during the frame are destroyed; a requested scene change takes effect
//   (8. the window renders, outside the world)
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/input.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/time.h"

namespace rumble {

class Scheduler;

// An engine service that takes part in the frame (physics, navigation, animation, audio, UI input).
class System {
 public:
  virtual ~System() = default;
  virtual void inputStep(World&) {}
  // After every system's input step: what reads the frame's input rather than feeding it (menu focus).
  virtual void uiStep(World&) {}
  virtual void fixedStep(World&, float stepSeconds) { (void)stepSeconds; }
  virtual void lateStep(World&, float deltaSeconds) { (void)deltaSeconds; }
  // Called before the objects of a replaced scene are destroyed, and after a new one is built.
  virtual void sceneUnloading(World&) {}
  virtual void sceneLoaded(World&) {}
};

using SceneBuilder = std::function<void(World&)>;

struct AsyncLoad {
  std::string scene;
  float progress = 0;  // 0 until done, then 1
  bool done = false;
};

struct WorldConfig {
  std::uint64_t seed = 1;
  double fixedStep = 0.02;           // physics step, seconds of game time
  bool physicsStepPerFrame = false;  // one physics step of the frame's game time instead (benchmarks)
};

class World {
 public:
  explicit World(WorldConfig config = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Runs one frame of `frameSeconds` real time (steps 1 to 7 above).
  void frame(double frameSeconds);

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Scheduler& scheduler() { return *scheduler_; }
  const WorldConfig& config() const { return config_; }

  // Objects.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  // A copy of a template at a position and rotation; its load time runs at once.
  GameObject* instantiate(const Template& tpl, Vec3 position, Quat rotation, GameObject* parent = nullptr);
  // Removal takes effect at the end of the frame; the object and its children are gone then.
  void destroy(GameObject& object);
  // Keeps a root object (and its children) across scene changes.
  void dontDestroyOnLoad(GameObject& object);

  // Lookups by type visit one list per concrete component class (one cast per class, not per
  // component), and give their results in creation order.
  template <class T>
  T* findObjectOfType() const {
    Component* first = nullptr;
    forEachTypeList<T>([&](const std::vector<Component*>& list) {
      for (Component* c : list)
        if (c->object_->activeInHierarchy()) {
          if (!first || c->worldIndex_ < first->worldIndex_) first = c;
          break;
        }
    });
    return first ? dynamic_cast<T*>(first) : nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType() const {
    std::vector<T*> out;
    int lists = 0;
    forEachTypeList<T>([&](const std::vector<Component*>& list) {
      ++lists;
      for (Component* c : list)
        if (c->object_->activeInHierarchy()) out.push_back(dynamic_cast<T*>(c));
    });
    if (lists > 1) std::sort(out.begin(), out.end(), [](T* a, T* b) { return createdBefore(a, b); });
    return out;
  }
  // The live components of exactly this class, in creation order (inactive objects too).
  const std::vector<Component*>& componentsOfType(const TypeInfo& type) const;
  // Active objects only.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findObjectsWithTag(std::string_view tag) const;
  // A root by name, or a path of names from a root ("Canvas/HUD/Pause"); inactive ones too.
  GameObject* find(std::string_view path) const;
  std::vector<GameObject*> roots() const;
  std::size_t objectCount() const { return objects_.size(); }
  // Counts every transform change of every object; systems compare it to skip a scan of all objects.
  std::uint64_t transformChanges() const { return transformChanges_; }
  // Adds changes counted away from the world (a TransformTally of a job on the pool).
  void countTransformChanges(std::uint64_t n) { transformChanges_ += n; }
  const std::vector<Component*>& allComponents() const { return components_; }

  // Scenes.
  void registerScene(std::string name, SceneBuilder builder);
  bool hasScene(std::string_view name) const { return scenes_.count(std::string(name)) != 0; }
  // Replaces the current scene at the end of this frame.
  void loadScene(std::string_view name);
  // Keeps the current scene running until the new one has been built; then it replaces it.
  std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
  // Builds a scene now (used at start-up and by tests): the current one is replaced immediately.
  bool loadSceneNow(std::string_view name);
  const std::string& sceneName() const { return sceneName_; }
  // Called after each scene change, with the new scene's name.
  std::function<void(const std::string&)> onSceneChanged;

  // Systems.
  void addSystem(std::unique_ptr<System> system);
  template <class S>
  S* system() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }

  // For benchmarks and tests: one step of each part of the frame.
  std::size_t pendingDestroyCount() const { return destroyQueue_.size(); }

 private:
  friend class GameObject;
  friend class Component;

  void registerComponent(Component* c);
  static bool createdBefore(const Component* a, const Component* b) {
    return a->worldIndex_ < b->worldIndex_;
  }
  template <class T, class F>
  void forEachTypeList(F&& f) const {
    for (auto& [type, list] : byType_)
      if (!list.empty() && dynamic_cast<T*>(list.front())) f(list);
  }
  void awakeTree(GameObject& root);
  void awakeObject(GameObject& o);
  void activationChanged(GameObject& o, bool nowActive);
  void componentEnabledChanged(Component& c);
  void runStarts();
  void runUpdates();
  void flushDestroyed();
  void destroyNow(GameObject& o);
  void replaceScene(const std::string& name);
  void compactComponents();

  WorldConfig config_;
  Clock clock_;
  Random random_;
  Input input_;
  std::unique_ptr<Scheduler> scheduler_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Component*> components_;  // creation order; null where destroyed
  std::vector<Component*> updaters_;    // those of them with a per-frame step, in the same order
  std::unordered_map<const TypeInfo*, std::vector<Component*>> byType_;  // live ones, creation order
  std::vector<Component*> pendingStart_;
  std::vector<std::pair<GameObject*, std::weak_ptr<void>>> destroyQueue_;
  std::unordered_map<std::string, SceneBuilder> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  std::shared_ptr<AsyncLoad> pendingAsync_;
  int asyncDelay_ = 0;
  int building_ = 0;  // >0 while a scene or template is being built: load time waits
  std::uint64_t nextOrder_ = 0;
  Micros physicsCarry_ = 0;
  std::size_t nullComponents_ = 0;
  std::uint64_t transformChanges_ = 0;
};

}  // namespace rumble
