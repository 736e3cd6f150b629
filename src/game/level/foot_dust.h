#pragma once
// Dust off the street under a body: a puff where a foot comes down while it walks or runs, and a cloud
// where it falls. Read from where the animation puts the feet and hips, so it follows every clip and
// touches nothing of the fight.
#include "platform/scene.h"

namespace rumble {

class FootDust : public Component {
  RUMBLE_COMPONENT(FootDust)
 public:
  Ref<GameObject> leftFoot, rightFoot, hips;
  float plantHeight = 0.1f;  // metres above the body's own feet: a foot this low is down
  float liftHeight = 0.2f;   // and lifted once above this
  float minSpeed = 1.2f;     // metres a second: slower than this, steps raise no dust
  float fallHeight = 0.5f;   // hips this low mean the body lies on the street
  int puffs = 3;             // particles of a step at a run; half of them at a walk

  void start() override;
  void update() override;
  int steps() const { return steps_; }  // dusty steps so far
  int falls() const { return falls_; }

 private:
  void step(GameObject& foot, float speed, Vec3 heading);
  bool lifted_[2] = {true, true};
  bool fallen_ = false;
  Vec3 last_{};
  int steps_ = 0, falls_ = 0;
};

}  // namespace rumble
