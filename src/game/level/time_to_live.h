#pragma once
// Small helpers for scene objects: a camera that faces the fighter and closes in on it, two spinners, a
// forward probe and self-removing objects (blood, splashes, wrecks).
#include "platform/camera.h"
#include "platform/scene.h"

namespace rumble {

// Faces `Player` every frame; from 3 s after it starts it narrows its camera's view toward 2 degrees.
class LookAtCamera : public Component {
  RUMBLE_COMPONENT(LookAtCamera)
 public:
  Ref<GameObject> Player;

  void update() override;
  Routine ZoomInStep();

  static void reflect(Reflect<LookAtCamera>& r) { r.op("ZoomInStep", &LookAtCamera::ZoomInStep); }
};

// Spins its object about any of its own axes at `speed` degrees per second.
class ObjectRotation : public Component {
  RUMBLE_COMPONENT(ObjectRotation)
 public:
  float speed = 0;
  bool x = false;
  bool y = false;
  bool z = false;
  bool canMove = true;

  void update() override;
};

// Turns its object about its own x axis at 10 degrees per second times `multiplier`.
class RotationHelper : public Component {
  RUMBLE_COMPONENT(RotationHelper)
 public:
  float multiplier = 1;

  void update() override;
};

// Logs a line every frame in which something solid stands within 10 units straight ahead.
class RaycastTest : public Component {
  RUMBLE_COMPONENT(RaycastTest)
 public:
  void update() override;
};

// Removes its object `LifeTime` seconds of game time after the object starts.
class TimeToLive : public Component {
  RUMBLE_COMPONENT(TimeToLive)
 public:
  explicit TimeToLive(float lifeTime = 1) : LifeTime(lifeTime) {}
  float LifeTime = 1;

  void start() override;

  static void reflect(Reflect<TimeToLive>& r) { r.op("DestroySelf", &TimeToLive::DestroySelf); }

 private:
  void DestroySelf();
};

}  // namespace rumble
