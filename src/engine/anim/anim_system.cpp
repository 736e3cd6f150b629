#include "engine/anim/anim_system.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/log.h"

namespace rumble {

struct AnimRuntime {
  std::string path;  // the Animator's machine when it was bound
  std::shared_ptr<const AnimMachine> machine;
  std::vector<Ref<GameObject>> joints;  // by the machine's joint index; none where missing
  std::vector<Quat> restRot, fromRot, curRot, scratchRot;
  std::vector<Vec3> restPos, fromPos, curPos, scratchPos;
  int state = -1;
  double playTime = 0;        // seconds since the state was entered, never wrapped
  std::size_t nextEvent = 0;  // next event of the clip in the current loop
  long eventLoop = 0;         // loops of the clip whose events have all fired
  float blendTime = 0, blendLength = 0;
  std::unordered_set<std::string> warned;  // operations with no receiver, reported once
};

namespace {

// A frame far longer than a clip must not spin forever on a very short looping clip.
constexpr int kMaxEventsPerFrame = 256;

GameObject* findDescendant(const GameObject& root, const std::string& name) {
  for (auto* c : root.children()) {
    if (c->name() == name && !c->isDestroyed()) return c;
    if (auto* d = findDescendant(*c, name)) return d;
  }
  return nullptr;
}

std::string withoutJsonSuffix(const std::string& path) {
  constexpr std::string_view ext = ".json";
  if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
    return path.substr(0, path.size() - ext.size());
  return path;
}

bool conditionsHold(const Animator& a, const AnimTransition& t) {
  for (auto& c : t.conditions) {
    switch (c.kind) {
      case AnimCondition::Kind::BoolIs:
        if (a.getBool(c.param) != c.boolValue) return false;
        break;
      case AnimCondition::Kind::TriggerSet:
        if (!a.isTriggerSet(c.param)) return false;
        break;
      case AnimCondition::Kind::FloatGreater:
        if (!(a.getFloat(c.param) > c.threshold)) return false;
        break;
      case AnimCondition::Kind::FloatLess:
        if (!(a.getFloat(c.param) < c.threshold)) return false;
        break;
    }
  }
  return true;
}

const AnimClip& clipOf(const AnimRuntime& rt) {
  const AnimMachine& m = *rt.machine;
  return m.clips[m.states[rt.state].clip];
}

float clipTime(const AnimRuntime& rt) {
  const AnimClip& clip = clipOf(rt);
  if (clip.loop) return static_cast<float>(std::fmod(rt.playTime, static_cast<double>(clip.length)));
  return static_cast<float>(std::min(rt.playTime, static_cast<double>(clip.length)));
}

// Calls `op` on every component of the animator's object that has it, enabled or not (a limb
// switch must still reach a behaviour that death has switched off). False once the animator is gone.
bool callEvent(Animator& a, AnimRuntime& rt, const std::string& op) {
  Ref<Animator> self(&a);
  std::vector<Ref<Component>> receivers;
  for (Component* c : a.gameObject().getComponents<Component>())
    if (c->type().findOp(op)) receivers.emplace_back(c);
  if (receivers.empty()) {
    if (rt.warned.insert(op).second)
      logWarning("animation event " + op + " on " + a.gameObject().path() + ": no component has it");
    return true;
  }
  for (auto& r : receivers) {
    if (!self) return false;
    if (Component* c = r.get()) {
      std::string err;
      if (!c->call(op, {}, &err) && rt.warned.insert(op).second)
        logWarning("animation event " + op + " on " + a.gameObject().path() + ": " + err);
    }
  }
  return static_cast<bool>(self);
}

// Fires the events whose time the state's play has reached: each once per play, or once per loop.
bool fireDue(Animator& a, AnimRuntime& rt) {
  const AnimClip& clip = clipOf(rt);
  if (clip.events.empty()) return true;
  for (int fired = 0; fired < kMaxEventsPerFrame; ++fired) {
    if (rt.nextEvent >= clip.events.size()) {
      if (!clip.loop) break;
      rt.nextEvent = 0;
      ++rt.eventLoop;
    }
    const AnimEvent& ev = clip.events[rt.nextEvent];
    double at = static_cast<double>(rt.eventLoop) * clip.length + ev.time;
    if (at > rt.playTime + 1e-7) break;
    ++rt.nextEvent;
    if (!callEvent(a, rt, ev.operation)) return false;
  }
  return true;
}

int pickTransition(const Animator& a, const AnimRuntime& rt) {
  const AnimMachine& m = *rt.machine;
  const AnimState& cur = m.states[rt.state];
  if (!cur.final)
    for (int ti : m.anyStateTransitions) {
      const AnimTransition& t = m.transitions[ti];
      if (t.to == rt.state && !t.toSelf) continue;
      if (conditionsHold(a, t)) return ti;
    }
  const double normalized = rt.playTime / clipOf(rt).length;
  for (int ti : cur.transitions) {
    const AnimTransition& t = m.transitions[ti];
    if (t.hasExitTime && normalized + 1e-6 < t.exitTime) continue;
    if (conditionsHold(a, t)) return ti;
  }
  return -1;
}

void writePose(AnimRuntime& rt) {
  const AnimClip& clip = clipOf(rt);
  const float t = clipTime(rt);
  std::vector<Quat>& rot = rt.scratchRot;
  std::vector<Vec3>& pos = rt.scratchPos;
  rot.assign(rt.restRot.begin(), rt.restRot.end());
  pos.assign(rt.restPos.begin(), rt.restPos.end());
  for (auto& tr : clip.rotations) {
    Vec3 e = sampleTrack(tr, t, clip);
    rot[tr.joint] = Quat::euler(e.x, e.y, e.z);
  }
  for (auto& tr : clip.positions) pos[tr.joint] = sampleTrack(tr, t, clip);
  const float w = rt.blendLength > 0 ? std::min(1.0f, rt.blendTime / rt.blendLength) : 1.0f;
  for (std::size_t j = 0; j < rt.joints.size(); ++j) {
    if (w < 1) {
      rot[j] = slerp(rt.fromRot[j], rot[j], w);
      pos[j] = lerp(rt.fromPos[j], pos[j], w);
    }
    rot[j] = rot[j].normalized();  // as the joint stores it, so that an unchanged pose compares equal
    rt.curRot[j] = rot[j];
    rt.curPos[j] = pos[j];
    GameObject* joint = rt.joints[j].get();
    if (!joint) continue;
    // Unchanged joints keep their transform version, so physics skips them.
    if (!(joint->localRotation() == rot[j])) joint->setLocalRotation(rot[j]);
    if (!(joint->localPosition() == pos[j])) joint->setLocalPosition(pos[j]);
  }
}

}  // namespace

std::shared_ptr<const AnimMachine> AnimationSystem::machine(const std::string& path) {
  std::string key = withoutJsonSuffix(path);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  auto m = loadAnimMachine(key);
  cache_.emplace(key, m);
  return m;
}

void AnimationSystem::bind(Animator& a) {
  auto rt = std::make_shared<AnimRuntime>();
  rt->path = a.machine;
  rt->machine = machine(a.machine);
  const AnimMachine& m = *rt->machine;
  std::string missing;
  for (auto& name : m.joints) {
    GameObject* j = findDescendant(a.gameObject(), name);
    if (!j) missing += (missing.empty() ? "" : ", ") + name;
    rt->joints.emplace_back(j);
    rt->restRot.push_back(j ? j->localRotation() : Quat{});
    rt->restPos.push_back(j ? j->localPosition() : Vec3{});
  }
  if (m.ok && !missing.empty())
    logWarning("animator on " + a.gameObject().path() + " (" + m.path + "): no child named " + missing);
  rt->curRot = rt->fromRot = rt->restRot;
  rt->curPos = rt->fromPos = rt->restPos;
  rt->state = m.defaultState;
  AnimatorSync::setState(a, m.defaultState >= 0 ? m.states[m.defaultState].name : std::string());
  AnimatorSync::setStateTime(a, 0);
  AnimatorSync::runtime(a) = std::move(rt);
}

void AnimationSystem::step(Animator& a, float dt) {
  if (a.machine.empty()) return;
  if (!AnimatorSync::runtime(a) || AnimatorSync::runtime(a)->path != a.machine) bind(a);
  std::shared_ptr<AnimRuntime> rt = AnimatorSync::runtime(a);
  const AnimMachine& m = *rt->machine;
  // A broken machine stands in its default state: no transitions, no events, no pose.
  if (!m.ok || rt->state < 0) return;
  const float scaled = dt * a.speed;
  if (!(scaled > 0)) return;

  rt->playTime += static_cast<double>(scaled) * m.states[rt->state].speed;
  rt->blendTime += scaled;
  if (!fireDue(a, *rt)) return;

  if (int ti = pickTransition(a, *rt); ti >= 0) {
    const AnimTransition& t = m.transitions[ti];
    for (auto& c : t.conditions)
      if (c.kind == AnimCondition::Kind::TriggerSet) a.consumeTrigger(c.param);
    const AnimState& leaving = m.states[rt->state];
    const std::size_t events = clipOf(*rt).events.size();
    const bool cutShort = rt->nextEvent > 0 && rt->nextEvent < events;
    rt->fromRot = rt->curRot;
    rt->fromPos = rt->curPos;
    rt->blendTime = 0;
    rt->blendLength = t.blend;
    rt->state = t.to;
    rt->playTime = 0;
    rt->nextEvent = 0;
    rt->eventLoop = 0;
    AnimatorSync::setState(a, m.states[t.to].name);
    if (cutShort) {
      for (auto& op : leaving.onInterrupt)
        if (!callEvent(a, *rt, op)) return;
    }
  }
  AnimatorSync::setStateTime(a, clipTime(*rt));
  writePose(*rt);
}

void AnimationSystem::lateStep(World& world, float deltaSeconds) {
  batch_.clear();
  for (Component* c : world.componentsOfType(Animator::staticType()))
    if (c->isActiveAndEnabled()) batch_.emplace_back(static_cast<Animator*>(c));
  // Events may create or remove objects: work on the list taken before any of them ran.
  for (auto& ref : batch_)
    if (Animator* a = ref.get(); a && a->isActiveAndEnabled()) step(*a, deltaSeconds);
  batch_.clear();
}

void installAnimation(World& world) {
  if (!world.system<AnimationSystem>()) world.addSystem(std::make_unique<AnimationSystem>());
}

}  // namespace rumble
