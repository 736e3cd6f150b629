#pragma once
// The animation system: in the frame's late step it advances every active Animator by game time
// (so time scale 0 freezes them), takes at most one transition per machine and frame, fires the
// clip's events and poses the object's named children.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/anim_machine.h"
#include "platform/anim.h"
#include "platform/world.h"

namespace rumble {

// What only the animation system touches on an Animator (its friend): the bound machine, and where in
// it the animator stands. Tests of behaviours that read the state set it here, with no machine to play.
class AnimatorSync {
 public:
  static std::shared_ptr<AnimRuntime>& runtime(Animator& a) { return a.runtime_; }
  static void setState(Animator& a, std::string state) { a.state_ = std::move(state); }
  static void setStateTime(Animator& a, float seconds) { a.stateTime_ = seconds; }
};

class AnimationSystem : public System {
 public:
  void lateStep(World& world, float deltaSeconds) override;

  // The machine at an asset path, read once and then shared by every Animator that plays it.
  std::shared_ptr<const AnimMachine> machine(const std::string& path);
  std::size_t cachedMachines() const { return cache_.size(); }

 private:
  void bind(Animator& a);
  void step(Animator& a, float dt);

  std::unordered_map<std::string, std::shared_ptr<const AnimMachine>> cache_;
  std::vector<Ref<Animator>> batch_;
};

// Adds the animation system to a world (once; a second call does nothing).
void installAnimation(World& world);

}  // namespace rumble
