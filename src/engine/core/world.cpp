/*
 * Owns the objects, systems, scheduler and scenes of one world and drives them frame by frame. A
 * frame runs posted calls, input and UI, physics, starts, updates, routines and late steps, and
 * only then frees destroyed objects and swaps the scene. Components go through awake, onEnable and
 * start once their object is active; while building_ is above 0 the first two wait, so a template
 * or scene is complete before its first awake. Destroyed entries leave null slots until
 * compactComponents() renumbers the indexes.
 */
#include "platform/world.h"

#include <algorithm>

#include "engine/core/scheduler.h"
#include "platform/log.h"
#include "platform/services.h"

namespace rumble {

World::World(WorldConfig config)
    : config_(config), random_(config.seed), scheduler_(std::make_unique<Scheduler>(clock_)) {}

World::~World() {
  // Scene objects go first (their onDestroy may still talk to systems), then routines, then systems.
  // Systems hear it as a scene unloading, so that teardown raises no game callbacks.
  for (auto& s : systems_) s->sceneUnloading(*this);
  std::vector<GameObject*> rootsNow = roots();
  for (auto* r : rootsNow) destroyNow(*r);
  scheduler_->clear();
  objects_.clear();
  systems_.clear();
}

// --- objects ---------------------------------------------------------------------------------

GameObject& World::createObject(std::string name, GameObject* parent) {
  auto obj = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *obj;
  // order_ is never reused and fixes creation order, while worldIndex_ is the slot in objects_ and
  // moves on compaction.
  ref.order_ = nextOrder_++;
  ref.worldIndex_ = objects_.size();
  objects_.push_back(std::move(obj));
  if (parent) ref.setParent(parent, false);
  return ref;
}

void World::registerComponent(Component* c) {
  c->worldIndex_ = components_.size();
  components_.push_back(c);
  if (c->updates_) {
    c->updateIndex_ = updaters_.size();
    updaters_.push_back(c);
  }
  byType_[&c->type()].push_back(c);
  GameObject& o = c->gameObject();
  // Outside a build, a component added to an active object gets its load time at once.
  if (building_ == 0 && o.activeInHierarchy() && !o.pendingDestroy_) {
    // Set before the call, so that awake() switching its own object off and on does not wake it
    // again.
    c->awoken_ = true;
    c->awake();
    if (c->enabled_ && !c->destroyed_ && o.activeInHierarchy()) {
      c->enabledCalled_ = true;
      c->onEnable();
      pendingStart_.push_back(c);
    }
  }
}

void World::awakeObject(GameObject& o) {
  // Index loop: an awake may add components to its own object.
  for (std::size_t i = 0; i < o.components_.size(); ++i) {
    Component* c = o.components_[i].get();
    if (c->destroyed_ || !o.activeInHierarchy()) continue;
    // awake() runs on a disabled component too; only onEnable() and start() wait for enabled_.
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake();
    }
    if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_ && o.activeInHierarchy()) {
      c->enabledCalled_ = true;
      c->onEnable();
      if (!c->started_) pendingStart_.push_back(c);
    }
  }
}

void World::awakeTree(GameObject& root) {
  std::vector<GameObject*> tree;
  std::vector<GameObject*> stack{&root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    tree.push_back(o);
    for (auto* ch : o->children_) stack.push_back(ch);
  }
  // The stack walk yields the last child first: objects 5, 6 and 7, with 5 as root, come out as 5,
  // 7, 6 and are sorted back to creation order.
  std::sort(tree.begin(), tree.end(), [](auto* a, auto* b) { return a->order_ < b->order_; });
  for (auto* o : tree)
    if (o->activeInHierarchy() && !o->pendingDestroy_) awakeObject(*o);
}

void World::activationChanged(GameObject& o, bool nowActive) {
  if (building_ > 0) return;  // the build's own load-time pass handles it
  if (nowActive) {
    awakeObject(o);
  } else {
    for (auto& c : o.components_)
      if (c->enabledCalled_ && !c->destroyed_) {
        // enabledCalled_ pairs the two calls: onDisable() follows only where onEnable() ran, and
        // clearing it first keeps a nested change from calling it twice.
        c->enabledCalled_ = false;
        c->onDisable();
      }
  }
}

void World::componentEnabledChanged(Component& c) {
  GameObject& o = c.gameObject();
  if (building_ > 0 || !o.activeInHierarchy() || c.destroyed_) return;
  if (c.enabled_ && !c.enabledCalled_) {
    if (!c.awoken_) {
      c.awoken_ = true;
      c.awake();
    }
    c.enabledCalled_ = true;
    c.onEnable();
    if (!c.started_) pendingStart_.push_back(&c);
  } else if (!c.enabled_ && c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.onDisable();
  }
}

GameObject* World::instantiate(const Template& tpl, Vec3 position, Quat rotation, GameObject* parent) {
  if (!tpl) {
    logError("instantiate: template " + (tpl.name.empty() ? std::string("(unnamed)") : tpl.name) +
             " is empty");
    return nullptr;
  }
  // Holds back awake() until the tree has its parent and pose. In a nested build only the
  // outermost level reaches 0 and wakes its tree.
  ++building_;
  GameObject& root = tpl.build(*this);
  if (parent) root.setParent(parent, false);
  root.setPosition(position);
  root.setRotation(rotation);
  --building_;
  if (building_ == 0) awakeTree(root);
  return &root;
}

// Marks the whole subtree at once, so searches pass over it for the rest of the frame;
// flushDestroyed() frees it. Only the top object is queued, with its life token to tell whether it
// is already gone by then.
void World::destroy(GameObject& object) {
  if (object.pendingDestroy_) return;
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    o->pendingDestroy_ = true;
    for (auto* ch : o->children_) stack.push_back(ch);
  }
  destroyQueue_.emplace_back(&object, object.lifeToken());
}

void World::dontDestroyOnLoad(GameObject& object) {
  GameObject* r = object.root();
  r->persistent_ = true;
}

void World::destroyNow(GameObject& o) {
  if (!o.life_) return;  // already gone
  o.pendingDestroy_ = true;
  // Children first, so that a parent's onDestroy still finds itself whole but childless.
  auto kids = o.children_;
  for (auto* ch : kids) destroyNow(*ch);
  for (auto& c : o.components_) {
    if (c->destroyed_) continue;
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      c->onDisable();
    }
    c->onDestroy();
    c->destroyed_ = true;
    // Expires the token that the scheduler checks, so this component's routines and delayed calls
    // are dropped.
    c->life_.reset();
    // Nulled and not erased, since erasing would shift later components away from their stored
    // indexes; compaction renumbers them.
    components_[c->worldIndex_] = nullptr;
    if (c->updates_) updaters_[c->updateIndex_] = nullptr;
    ++nullComponents_;
    std::erase(byType_[&c->type()], c.get());
    if (!c->started_) std::erase(pendingStart_, c.get());
  }
  if (o.parent_) {
    auto& sib = o.parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
    o.parent_ = nullptr;
  }
  o.life_.reset();
  std::size_t idx = o.worldIndex_;
  // Free the object; its slot is compacted away below.
  objects_[idx].reset();
}

void World::flushDestroyed() {
  if (!destroyQueue_.empty()) {
    // An onDestroy() may call destroy(); with the queue moved out, that request lands in a fresh
    // one and waits for the next flush.
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& [o, life] : queue)
      if (!life.expired()) destroyNow(*o);  // it may already be gone with a queued parent
  }
  compactComponents();
}

// Erasing keeps the order of the survivors, so worldIndex_ still reflects creation order, which
// runStarts sorts by.
void World::compactComponents() {
  bool objectsHoles = std::any_of(objects_.begin(), objects_.end(), [](auto& p) { return !p; });
  if (objectsHoles) {
    std::erase_if(objects_, [](auto& p) { return !p; });
    for (std::size_t i = 0; i < objects_.size(); ++i) objects_[i]->worldIndex_ = i;
  }
  if (nullComponents_ > 0) {
    std::erase(components_, nullptr);
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->worldIndex_ = i;
    std::erase(updaters_, nullptr);
    for (std::size_t i = 0; i < updaters_.size(); ++i) updaters_[i]->updateIndex_ = i;
    nullComponents_ = 0;
  }
}

// Matches the exact type only. The result is the live list, which changes as components come and
// go, so copy it before adding or destroying any.
const std::vector<Component*>& World::componentsOfType(const TypeInfo& type) const {
  static const std::vector<Component*> none;
  auto it = byType_.find(&type);
  return it == byType_.end() ? none : it->second;
}

GameObject* World::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && o->activeInHierarchy() && !o->pendingDestroy_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> World::findObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && o->activeInHierarchy() && !o->pendingDestroy_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> World::roots() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o && !o->parent_) out.push_back(o.get());
  return out;
}

GameObject* World::find(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  // Roots may share a name, so a failed path goes on to the next one. Inactive objects are found
  // too, unlike in the tag searches.
  for (auto& o : objects_) {
    if (!o || o->parent_ || o->pendingDestroy_ || o->name_ != head) continue;
    if (slash == std::string_view::npos) return o.get();
    if (auto* found = o->findPath(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// --- scenes ----------------------------------------------------------------------------------

void World::registerScene(std::string name, SceneBuilder builder) {
  scenes_[std::move(name)] = std::move(builder);
}

void World::loadScene(std::string_view name) {
  if (!hasScene(name)) {
    logError("loadScene: no scene named " + std::string(name));
    return;
  }
  // Only noted here; the end of the frame does the swap, and a later request replaces an earlier
  // one.
  pendingScene_ = std::string(name);
}

std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view name) {
  auto op = std::make_shared<AsyncLoad>();
  op->scene = std::string(name);
  if (!hasScene(name)) {
    logError("loadSceneAsync: no scene named " + std::string(name));
    return op;
  }
  pendingAsync_ = op;
  asyncDelay_ = 1;  // the old scene runs one more frame while the new one is prepared
  return op;
}

bool World::loadSceneNow(std::string_view name) {
  if (!hasScene(name)) {
    logError("loadScene: no scene named " + std::string(name));
    return false;
  }
  // Destroys the old scene at once, not at the end of the frame, so the caller must hold none of
  // its objects.
  replaceScene(std::string(name));
  return true;
}

void World::replaceScene(const std::string& name) {
  for (auto& s : systems_) s->sceneUnloading(*this);
  for (auto* r : roots())
    if (!r->persistent_) destroyNow(*r);
  compactComponents();
  sceneName_ = name;
  std::size_t firstNew = objects_.size();
  ++building_;
  scenes_[name](*this);
  --building_;
  // Load time of the whole new scene, in creation order, before any start.
  std::vector<GameObject*> created;
  for (std::size_t i = firstNew; i < objects_.size(); ++i)
    if (objects_[i]) created.push_back(objects_[i].get());
  for (auto* o : created)
    if (o->life_ && o->activeInHierarchy() && !o->pendingDestroy_) awakeObject(*o);
  for (auto& s : systems_) s->sceneLoaded(*this);
  if (onSceneChanged) onSceneChanged(name);
}

// --- the frame -------------------------------------------------------------------------------

void World::addSystem(std::unique_ptr<System> system) {
  systems_.push_back(std::move(system));
}

void World::runStarts() {
  if (pendingStart_.empty()) return;
  // Moved out, so a component queued by a start() waits for the next frame.
  auto batch = std::move(pendingStart_);
  pendingStart_.clear();
  // Starts come in creation order, whatever order the load-time work queued them in.
  std::sort(batch.begin(), batch.end(),
            [](Component* a, Component* b) { return a->worldIndex_ < b->worldIndex_; });
  for (auto* c : batch) {
    if (!c || c->destroyed_ || c->started_) continue;
    if (c->isActiveAndEnabled()) {
      c->started_ = true;
      c->start();
    } else {
      pendingStart_.push_back(c);  // starts once it is enabled on an active object
    }
  }
}

void World::runUpdates() {
  // Only components with a step of their own: a street's colliders, agents and volumes outnumber its
  // behaviours several times, and reading each of them every frame was a cache miss apiece.
  const std::size_t n = updaters_.size();
  // n is fixed beforehand and the loop uses indexes, since an update() may add updaters and
  // reallocate the list.
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (c && c->started_ && c->enabled_ && !c->destroyed_ && c->object_->activeInHierarchy_) c->update();
  }
}

void World::frame(double frameSeconds) {
  const Micros step = clock_.advance(frameSeconds);

  Services::runPosted();
  for (auto& s : systems_) s->inputStep(*this);
  for (auto& s : systems_) s->uiStep(*this);

  if (step > 0) {
    if (config_.physicsStepPerFrame) {
      for (auto& s : systems_) s->fixedStep(*this, static_cast<float>(toSeconds(step)));
    } else {
      // At least 1 microsecond, or a fixed step of 0 would loop forever. With a 20 ms step, 50 ms
      // of game time gives two steps and carries 10 ms; the next 50 ms gives three.
      const Micros fixed = std::max<Micros>(1, toMicros(config_.fixedStep));
      physicsCarry_ += step;
      while (physicsCarry_ >= fixed) {
        physicsCarry_ -= fixed;
        for (auto& s : systems_) s->fixedStep(*this, static_cast<float>(toSeconds(fixed)));
      }
    }
  }

  runStarts();
  runUpdates();
  scheduler_->run();
  for (auto& s : systems_) s->lateStep(*this, clock_.deltaTime());

  flushDestroyed();
  if (!pendingScene_.empty()) {
    // Moved out first, because loading the scene may itself call loadScene(), and that request has
    // to survive for the next frame.
    std::string next = std::move(pendingScene_);
    pendingScene_.clear();
    pendingAsync_.reset();
    replaceScene(next);
  } else if (pendingAsync_) {
    // With a delay of 1 the first check fails and leaves 0, the second passes, so the swap comes
    // at the end of the second frame.
    if (asyncDelay_-- <= 0) {
      auto op = std::move(pendingAsync_);
      pendingAsync_.reset();
      replaceScene(op->scene);
      op->progress = 1;
      op->done = true;
    } else {
      pendingAsync_->progress = 0.9f;
    }
  }
  // Last, so that a button that went down stays visible to each step of the frame.
  input_.endFrame();
}

}  // namespace rumble
