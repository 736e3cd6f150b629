#include "game/level/enemy_ai.h"

#include <cmath>

#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

void EnemyAI::start() {
  anim = getComponent<Animator>();
  agent = getComponent<NavAgent>();
  player = world().findWithTag("Player");
  hud = world().findObjectOfType<Hudscript>();
}

bool EnemyAI::levelDecided() const {
  return hud && hud->isLevelEnd;
}

float EnemyAI::fighterPower() const {
  auto* health = player ? player->getComponent<HealthController>() : nullptr;
  return health ? health->power : 0.0f;
}

void EnemyAI::update() {
  if (!player) return;
  if (levelDecided() && !limbsOff) {
    // A blow already on its way must not land either.
    All_colliders_disable();
    limbsOff = true;
  }
  const Vec3 p = player->position();
  const Vec3 e = gameObject().position();
  const Vec3 d = p - e;
  if (!(d.length() < followThreshold) && !isAlert) return;
  isAlert = true;

  const Vec3 flat{d.x, 0, d.z};
  // 1 % of the way a frame, not a rate per second: the slow, lagging turn is how these opponents fight
  // (a sidestep beats them for a moment) and the levels are tuned to it.
  if (flat.lengthSquared() > 1e-12f)
    gameObject().setRotation(slerp(gameObject().rotation(), Quat::lookRotation(flat, {0, 1, 0}), 0.01f));
  if (agent) agent->setDestination(p);
  if (anim) anim->setBool("isIdle", false);

  const float ground = std::sqrt(d.x * d.x + d.z * d.z);
  if (ground > attackThreshold) {
    if (anim) {
      anim->setBool("isRunning", true);
      anim->setBool("isIdle", false);
      anim->setBool("isAttacking", false);
    }
    return;
  }
  // A decided fighter is left alone, as a beaten one is.
  if (fighterPower() > 0 && isAttacking && !levelDecided()) {
    isAttacking = false;
    invoke("EnableIsAttacking", 1.0f);
    gameObject().lookAt(p);
    const int pick = world().random().rangeInt(0, 2);
    if (anim) {
      if (pick == 0)
        anim->setBool("isAttacking", true);
      else
        anim->setTrigger(pick == 1 ? "leftPunch" : "rightPunch");
      anim->setBool("isRunning", false);
    }
    return;
  }
  if (anim) {
    anim->setBool("isAttacking", false);
    anim->setBool("isIdle", true);
  }
}

void EnemyAI::bloodsplatter() {
  if (bloodSplashEffect && mouth) world().instantiate(bloodSplashEffect, mouth->position(), Quat::identity());
}

void EnemyAI::setLimb(const Ref<GameObject>& limb, bool on) {
  if (!limb) return;
  if (auto* volume = limb->getComponent<Collider>()) volume->setEnabled(on);
}

}  // namespace rumble
