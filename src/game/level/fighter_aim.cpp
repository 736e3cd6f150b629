/*
 * Turns the fighter to an opponent when an attack begins, and closes a small gap to it. update()
 * watches the animator's state name; entering an attack state runs begin(), which picks the target
 * through pickAimTarget() and fixes the starting rotation and the length of the step. From that
 * frame on, while steering() holds, one eased progress value drives both the turn and the step.
 */
#include "game/level/fighter_aim.h"

#include <algorithm>
#include <cmath>

#include "game/level/health_controller.h"
#include "platform/nav.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {
namespace {

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

float smoothstep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

int pickAimTarget(Vec3 me, Vec3 toward, const std::vector<Vec3>& opponents, const AimSettings& aim) {
  const Vec3 dir = flat(toward).normalized();
  // A unit vector has squared length 1, so less than 0.5 means `toward` gave no usable ground
  // direction.
  if (dir.lengthSquared() < 0.5f) return -1;
  const float cosCone = std::cos(aim.cone * kDegToRad);
  const float farthest = aim.reach + aim.stepIn;
  int best = -1;
  float bestScore = 0;
  for (std::size_t i = 0; i < opponents.size(); ++i) {
    const Vec3 off = flat(opponents[i] - me);
    const float d = off.length();
    if (d > farthest) continue;
    // One standing on top of the fighter is in front of him whichever way he faces.
    const float c = d > 1e-4f ? dot(off / d, dir) : 1.0f;
    if (c < cosCone) continue;
    // Nearest first; of two about as near, the one more in front.
    const float score = d + 0.25f * (1 - c);
    // With the default cone the angle adds at most about 0.14: an opponent 1.0 away at the cone's
    // edge scores 1.14 and loses to one 1.1 away dead ahead. On equal scores the earlier entry
    // stays.
    if (best < 0 || score < bestScore) {
      best = static_cast<int>(i);
      bestScore = score;
    }
  }
  return best;
}

// Casts a low and a high ray along the step. They end 0.55 beyond it, and as a step stops `reach`
// (1.3) from the target, that is still about 0.75 short of the target's centre.
bool FighterAim::stepClear(Vec3 from, Vec3 step) const {
  const float len = step.length();
  if (len <= 0) return true;
  const Vec3 dir = step / len;
  for (float h : {0.45f, 1.2f})
    if (physics::raycast(world(), from + Vec3{0, h, 0} + dir * 0.45f, dir, len + 0.1f,
                         kLayerDefault | kLayerVehicle | kLayerCharacter))
      return false;
  return true;
}

void FighterAim::begin() {
  GameObject& me = gameObject();
  const Vec3 at = me.position();
  std::vector<GameObject*> candidates;
  std::vector<Vec3> places;
  for (GameObject* o : world().findObjectsWithTag("Enemy")) {
    auto* h = o->getComponent<HealthController>();
    if (h && h->isDead) continue;
    candidates.push_back(o);
    places.push_back(o->position());
  }
  // A squared length of 0.04 is a push of 0.2; anything up to that counts as a stick at rest.
  const bool held = stick.lengthSquared() > 0.04f;
  const int pick = pickAimTarget(at, held ? stick : me.forward(), places, settings);
  target_ = pick >= 0 ? candidates[static_cast<std::size_t>(pick)] : nullptr;
  if (!target_) return;
  from_ = me.rotation();
  elapsed_ = 0;
  stepDone_ = 0;
  const Vec3 off = flat(target_->position() - at);
  float closing = 0;
  if (auto* agent = target_->getComponent<NavAgent>(); agent && off.lengthSquared() > 1e-6f)
    closing = std::max(0.0f, -dot(flat(agent->velocity()), off.normalized()));
  // With the defaults, a target 1.8 away coming in at 1 unit a second leaves 1.8 - 1.3 - 0.3 = 0.2
  // to step; at 2 a second the result is negative and becomes 0. One moving away adds nothing.
  stepTotal_ = std::max(0.0f, off.length() - settings.reach - closing * settings.closingLead);
}

void FighterAim::update() {
  if (!anim_) anim_ = getComponent<Animator>();
  if (!anim_) return;
  const std::string& now = anim_->currentState();
  // Only a change of state name starts an aim, so a long attack keeps its first target.
  if (now != state_) {
    state_ = now;
    attacking_ = std::find(attackStates.begin(), attackStates.end(), now) != attackStates.end();
    if (attacking_) begin();
  }
  if (!steering()) return;
  auto* h = target_->getComponent<HealthController>();
  const float dt = deltaTime();
  GameObject& me = gameObject();
  const Vec3 off = flat(target_->position() - me.position());
  // steering() stays true here: over a dead target he keeps his facing until the attack state
  // ends.
  if ((h && h->isDead) || off.lengthSquared() < 1e-6f || dt <= 0) return;

  // Turn to face the target (following it as it moves) over the turn time, easing in and out.
  elapsed_ += dt;
  const float t = settings.turnTime > 0 ? smoothstep(elapsed_ / settings.turnTime) : 1.0f;
  const Quat goal = Quat::lookRotation(off.normalized());
  me.setRotation(slerp(from_, goal, t));
  if (t >= 1) from_ = goal;

  // Step in over the same frames, short of the target and of anything in the way.
  const float want = stepTotal_ * t - stepDone_;
  // `want` is the part of the step due by now and not yet taken: a quarter into the turn time t is
  // about 0.16, so a 0.4 step should have covered about 0.06.
  if (want > 1e-5f) {
    const Vec3 step = off.normalized() * std::min(want, std::max(0.0f, off.length() - settings.reach));
    if (stepClear(me.position(), step)) me.setPosition(me.position() + step);
    // Counted even when the way was blocked or the step cut short, so lost ground is not made up
    // by a jump in a later frame.
    stepDone_ += want;
  }
}

}  // namespace rumble
