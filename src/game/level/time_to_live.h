#pragma once
// Removes its object `LifeTime` seconds of game time after the object starts.
#include "platform/scene.h"

namespace rumble {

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
