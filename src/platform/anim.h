#pragma once
// Animation state machines driven by named parameters. The component holds the parameters and the
// name of the machine it plays (a data file under assets/anim/); the animation system advances its
// states, poses the object's named children and fires animation events (named operations).
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/scene.h"

namespace rumble {

struct AnimRuntime;  // the animation system's per-animator data

class Animator : public Component {
  RUMBLE_COMPONENT(Animator)
 public:
  explicit Animator(std::string machine = {}) : machine(std::move(machine)) {}
  std::string machine;  // asset path, e.g. "anim/fighter"
  float speed = 1.0f;   // on top of game time: time scale 0 freezes every machine

  void setBool(const std::string& name, bool value) { bools_[name] = value; }
  bool getBool(const std::string& name) const;
  void setFloat(const std::string& name, float value) { floats_[name] = value; }
  float getFloat(const std::string& name) const;
  // A trigger stays set until a transition that tests it fires, which consumes it.
  void setTrigger(const std::string& name) {
    triggers_[name] = true;
    ++fired_[name];
  }
  void resetTrigger(const std::string& name) { triggers_[name] = false; }
  bool isTriggerSet(const std::string& name) const;
  // How many times a trigger has been set on this machine (diagnostics and tests).
  int timesFired(const std::string& name) const;
  bool consumeTrigger(const std::string& name);

  // Where the machine is, as its last step left it.
  const std::string& currentState() const { return state_; }
  // Seconds into the current state's clip (wrapped for a looping clip).
  float stateTime() const { return stateTime_; }

 private:
  friend class AnimatorSync;  // the animation system: binds the machine, moves the state on
  std::shared_ptr<AnimRuntime> runtime_;
  float stateTime_ = 0;
  std::unordered_map<std::string, bool> bools_, triggers_;
  std::unordered_map<std::string, float> floats_;
  std::unordered_map<std::string, int> fired_;
  std::string state_;
};

}  // namespace rumble
