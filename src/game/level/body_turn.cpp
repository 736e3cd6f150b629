/*
 * Picks a wanted heading each frame: motion first, then an alert opponent's target, then the
 * owner's forward. A world-space facing turns toward it and is written to the body as a local
 * rotation.
 */
#include "game/level/body_turn.h"

#include <algorithm>
#include <cmath>

#include "game/level/enemy_ai.h"
#include "game/level/health_controller.h"

namespace rumble {

void BodyTurn::start() {
  agent_ = getComponent<NavAgent>();
  ai_ = getComponent<EnemyAI>();
  health_ = getComponent<HealthController>();
  facing_ = body ? body->rotation() : gameObject().rotation();
}

void BodyTurn::update() {
  if (!body || (health_ && health_->isDead)) return;
  GameObject& me = gameObject();
  Vec3 want{};
  const Vec3 v = agent_ ? agent_->velocity() : Vec3{};
  const Vec3 motion{v.x, 0, v.z};
  if (motion.length() > runningSpeed) {
    want = motion;
  } else if (GameObject* fighter = ai_ && ai_->isAlert ? ai_->target() : nullptr) {
    const Vec3 off = fighter->position() - me.position();
    want = {off.x, 0, off.z};
  } else {
    const Vec3 f = me.forward();
    want = {f.x, 0, f.z};
  }
  const float dt = deltaTime();
  if (want.lengthSquared() > 1e-6f && dt > 0) {
    const Quat goal = Quat::lookRotation(want.normalized());
    const float angle = angleBetween(facing_, goal);
    if (angle > 1e-3f) {
      // Eased step under a cap: 90 degrees off at 0.02 s, easing asks for about 22 degrees but
      // turnRate allows 10.4.
      const float turn = std::min(angle * (1 - std::exp(-ease * dt)), turnRate * dt);
      facing_ = slerp(facing_, goal, turn / angle);
    }
  }
  // Cancelling the owner's rotation keeps its turns from swinging the body.
  body->setLocalRotation((me.rotation().conjugate() * facing_).normalized());
}

}  // namespace rumble
