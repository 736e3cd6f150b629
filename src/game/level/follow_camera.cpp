/*
 * Moves the camera toward a point offset from the target, using a heading fixed in start(), so the
 * fighter's later turns don't swing the view. Each update() eases `carry_` toward 0 or 1, blends
 * the two offsets by it, lets carriedFraming() shift and widen the view, then eases `rest_` to the
 * result. start() places the camera directly, without easing.
 */
#include "game/level/follow_camera.h"

#include <algorithm>
#include <cmath>

#include "game/level/health_controller.h"
#include "platform/world.h"

namespace rumble {

void FollowCamera::start() {
  if (!target) target = world().findWithTag("Player");
  hud_ = world().findObjectOfType<Hudscript>();
  if (!target) return;
  Vec3 f = target->forward();
  f.y = 0;
  // A target facing straight up or down has no ground direction to normalize, so the default
  // rotation serves.
  heading = f.lengthSquared() > 1e-6f ? Quat::lookRotation(f.normalized()) : Quat{};
  rest_ = target->position() + heading.rotate(offset);
  gameObject().setPosition(rest_);
  gameObject().lookAt(target->position() + Vec3{0, 1.2f, 0});
}

// While a car is carried: how far the view's middle moves from the fighter toward the nearest opponents,
// with `off` pulled back to fit them in.
Vec3 FollowCamera::carriedFraming(Vec3& off) const {
  const Vec3 me = target->position();
  GameObject* near[2] = {nullptr, nullptr};
  float dist[2] = {frameRadius, frameRadius};
  for (GameObject* o : world().findObjectsWithTag("Enemy")) {
    auto* h = o->getComponent<HealthController>();
    if (h && h->isDead) continue;
    const Vec3 d = o->position() - me;
    const float g = std::sqrt(d.x * d.x + d.z * d.z);
    // Keeps the two nearest in order: a new nearest pushes the old one into second place. Both
    // distances start at frameRadius, so opponents at or beyond it never enter.
    if (g < dist[0]) {
      near[1] = near[0], dist[1] = dist[0];
      near[0] = o, dist[0] = g;
    } else if (g < dist[1]) {
      near[1] = o, dist[1] = g;
    }
  }
  if (!near[0]) return {};
  Vec3 centre = near[0]->position();
  float spread = dist[0];
  if (near[1]) {
    centre = (centre + near[1]->position()) * 0.5f;
    spread = dist[1];
  }
  // At full carry a spread of 7 gives (7 - 4) / 12 = 0.25, so the offset grows by a quarter; from
  // 9.4 on it stays at 45% more.
  off = off * (1 + carry_ * std::clamp((spread - 4) / 12, 0.0f, 0.45f));
  const Vec3 shift = (centre - me) * (0.35f * carry_);
  return {shift.x, 0, shift.z};
}

void FollowCamera::update() {
  if (!target) return;
  const float dt = deltaTime();
  const bool carrying = hud_ && hud_->carIsLifted;
  // The exponential makes the easing independent of frame rate: about 92% of the way after one
  // second.
  carry_ += ((carrying ? 1.0f : 0.0f) - carry_) * (1 - std::exp(-2.5f * dt));
  Vec3 off = lerp(offset, carryOffset, carry_);
  // Easing only approaches 0, so this threshold is what ends the opponent search after a carry.
  const Vec3 shift = carry_ > 0.01f ? carriedFraming(off) : Vec3{};
  const Vec3 look = target->position() + shift + Vec3{0, 1.2f, 0};
  const Vec3 goal = target->position() + shift + heading.rotate(off);
  const float t = 1 - std::exp(-smoothing * dt);
  // Eased from `rest_`, not from the object's position, so anything that displaces the camera
  // doesn't feed back into the follow.
  rest_ = lerp(rest_, goal, t);
  gameObject().setPosition(rest_);
  gameObject().lookAt(look);
}

}  // namespace rumble
