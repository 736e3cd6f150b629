#pragma once
// A traffic car sees the people on the street: it brakes for the fighter or an opponent in its lane ahead,
// waits, sounds its horn at the fighter, and drives on once the way is clear. It only sets how fast and
// how hard its agent may go; the route and the destinations stay the traffic behaviour's.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/nav.h"
#include "platform/scene.h"

namespace rumble {

class TrafficCaution : public Component {
  RUMBLE_COMPONENT(TrafficCaution)
 public:
  float lookAhead = 9;      // metres beyond the nose it watches
  float halfWidth = 1.7f;   // half the width of the lane it keeps clear, from its centre line
  float halfLength = 2.2f;  // from the car's centre to its nose
  float stopGap = 1.2f;     // metres between nose and person at which it has stopped
  float braking = 24;       // metres a second squared it may slow by while someone is ahead
  float hornAfter = 1.0f;   // seconds stopped for the fighter before the horn
  Ref<AudioSource> horn;

  // How much of its speed the car may use now: 1 on a clear road, 0 stopped for someone.
  float allowed() const { return allowed_; }

  void start() override;
  void update() override;

 private:
  float clearance() const;  // how far ahead of the nose the nearest person in the lane stands
  Ref<NavAgent> agent_;
  float speed_ = 0, acceleration_ = 0;
  float allowed_ = 1;
  std::vector<Ref<GameObject>> people_;
  Ref<GameObject> fighter_;
  float refreshIn_ = 0;
  float stoppedFor_ = 0;
  bool honked_ = false;
};

}  // namespace rumble
