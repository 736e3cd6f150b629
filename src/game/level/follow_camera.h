#pragma once
// Keeps behind and above the fighter at a fixed heading (the fighter's at the start) and looks at it.
// While he lifts or carries a car it rises and pulls back over the car, and frames him with the nearest
// opponents, so the car hides neither.
#include "game/level/hudscript.h"
#include "platform/scene.h"

namespace rumble {

class FollowCamera : public Component {
  RUMBLE_COMPONENT(FollowCamera)
 public:
  Ref<GameObject> target;
  Vec3 offset{0, 6.0f, 8.0f};
  Vec3 carryOffset{6.0f, 6.8f, 8.5f};  // higher, further back and to the side: under the car, not through it
  float frameRadius = 12;              // opponents this near are kept in view while a car is carried
  float smoothing = 6;

  void start() override;
  void update() override;
  float carrying() const { return carry_; }  // 0 following, 1 fully risen over a carried car

 private:
  Vec3 carriedFraming(Vec3& off) const;
  Quat heading{};
  Vec3 rest_{};  // where the follow has the camera; a shake adds to it
  float carry_ = 0;
  Ref<Hudscript> hud_;
};

}  // namespace rumble
