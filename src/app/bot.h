#pragma once
// A simple player for headless runs: walks to the nearest opponent and fights through the same
// joystick and buttons a person uses. It never presses an end screen's buttons: it stops there.
#include "platform/math.h"

namespace rumble {
class World;
class GameObject;

class Bot {
 public:
  // Called once per frame before the world's frame: sets the stick and presses buttons.
  void step(World& world);

 private:
  void setStick(World& world, Vec2 value);
  bool press(World& world, const char* button);
  bool turnToward(World& world, GameObject& fighter, Vec3 dir);

  int cooldown_ = 0;  // frames until the next attack button
  int attacks_ = 0;
  Vec3 lastPosition_{};
  int stuckFrames_ = 0;
  int detourFrames_ = 0;
  float detourSide_ = 1;
};

}  // namespace rumble
