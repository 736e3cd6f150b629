#pragma once
// Health of a fighter or an opponent. All damage in the game goes through HealthDeduct; death pays the
// opponent's reward and decides the level: failed 3 s after the fighter's death, complete when an
// opponent's defeat sequence ends with every opponent counted.
#include <cstdint>

#include "platform/anim.h"
#include "platform/audio.h"
#include "platform/scene.h"

namespace rumble {

class Hudscript;

class HealthController : public Component {
  RUMBLE_COMPONENT(HealthController)
 public:
  Ref<GameObject> playerMouth;  // fighter only: where a blood stain appears on each taken hit
  float power = 15;             // current health
  Ref<GameObject> healthBar;    // opponent only: a UI image with a fill, or an object scaled along x
  std::int32_t reward = 0;      // coins paid when this opponent dies
  bool isHit = true;            // hit gate: closed for 1 s after each taken hit
  bool isPlayer = false;
  bool isDead = false;
  Template bloodStain;  // fighter only
  Ref<AudioSource> deathSound;

  void start() override;

  void HealthDeduct(float amount);
  void DisableIsHit();

  float maxHealth() const { return maxPower; }

  static void reflect(Reflect<HealthController>& r) {
    r.op("HealthDeduct", &HealthController::HealthDeduct).op("DisableIsHit", &HealthController::DisableIsHit);
  }

 private:
  void showHitOnFighter();
  void showHitOnOpponent();
  void die();
  Routine PlayerDeathSequence();
  Routine EnemyDeathSequence();

  float maxPower = 0;
  Ref<Hudscript> hud;
  Ref<Animator> anim;
};

}  // namespace rumble
