#include "game/level/traffic_caution.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace rumble {
namespace {
// People come and go (opponents spawn and are beaten): the list is looked up again this often.
constexpr float kRefreshSeconds = 0.5f;
constexpr float kBodyRadius = 0.4f;
}  // namespace

void TrafficCaution::start() {
  agent_ = getComponent<NavAgent>();
  if (agent_) {
    speed_ = agent_->speed;
    acceleration_ = agent_->acceleration;
  }
}

float TrafficCaution::clearance() const {
  const GameObject& me = gameObject();
  const Quat back = me.rotation().conjugate();
  const Vec3 at = me.position();
  float nearest = 1e9f;
  for (const Ref<GameObject>& p : people_) {
    const GameObject* o = p.get();
    if (!o || !o->activeInHierarchy()) continue;
    // In the car's own space: forward is -z, across is x.
    const Vec3 local = back.rotate(o->position() - at);
    const float ahead = -local.z - halfLength - kBodyRadius;
    if (ahead < -2 * halfLength || ahead > lookAhead) continue;
    if (std::fabs(local.x) > halfWidth + kBodyRadius) continue;
    nearest = std::min(nearest, std::max(ahead, 0.0f));
  }
  return nearest;
}

void TrafficCaution::update() {
  if (!agent_) return;
  const float dt = deltaTime();
  if ((refreshIn_ -= dt) <= 0) {
    refreshIn_ = kRefreshSeconds;
    people_.clear();
    for (const char* tag : {"Player", "Enemy"})
      for (GameObject* o : world().findObjectsWithTag(tag)) people_.emplace_back(o);
    if (!fighter_) fighter_ = world().findWithTag("Player");
  }
  const float gap = clearance();
  // Full speed with the road clear past the watched stretch, none at the stopping gap, and in between as
  // fast as it can still stop in what is left.
  const float room = std::max(0.0f, gap - stopGap);
  const float canStop = std::sqrt(2 * braking * room);
  allowed_ = speed_ > 0 ? std::clamp(canStop / speed_, 0.0f, 1.0f) : 1.0f;
  const bool slowed = allowed_ < 1;
  const float wantSpeed = speed_ * allowed_;
  const float wantAcceleration = slowed ? std::max(acceleration_, braking) : acceleration_;
  if (agent_->speed != wantSpeed || agent_->acceleration != wantAcceleration) {
    agent_->speed = wantSpeed;
    agent_->acceleration = wantAcceleration;
    agent_->settingsChanged();
  }
  // Stopped for the fighter a while: the horn, once for each stop.
  stoppedFor_ = allowed_ <= 0 ? stoppedFor_ + dt : 0;
  if (stoppedFor_ == 0) honked_ = false;
  if (!honked_ && stoppedFor_ >= hornAfter && horn && fighter_) {
    horn->play();
    honked_ = true;
  }
}

}  // namespace rumble
