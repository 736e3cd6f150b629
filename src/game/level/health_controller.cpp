/*
 * Applies damage through a gate and runs what follows from a death. HealthDeduct() lowers `power`,
 * shows the hit, closes the gate for a second and, the first time health reaches zero, calls
 * die(). That pays rewards, stops the body and starts a delayed sequence. The sequences and the
 * HUD share Constants::levelComplete and isLevelEnd, which keep a decided level from being decided
 * again.
 */
#include "game/level/health_controller.h"

#include <algorithm>

#include "game/level/enemy_ai.h"
#include "game/level/hudscript.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/kits.h"
#include "platform/nav.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {

void HealthController::start() {
  anim = getComponent<Animator>();
  hud = world().findObjectOfType<Hudscript>();
  // Full health is whatever `power` holds at this point, so it must be set before start() runs.
  maxPower = power;
}

void HealthController::HealthDeduct(float amount) {
  // Damage arriving while the gate is closed is dropped, not stored for later.
  if (!isHit) return;
  power = std::max(power - amount, 0.0f);
  if (isPlayer)
    showHitOnFighter();
  else
    showHitOnOpponent();
  isHit = false;
  if (anim) anim->setBool("isGettingHit", true);
  invoke("DisableIsHit", 1.0f);
  // A body already dead can still take hits, but isDead keeps its reward and sequence from running
  // twice.
  if (power > 0 || isDead) return;
  die();
}

void HealthController::DisableIsHit() {
  if (anim) anim->setBool("isGettingHit", false);
  isHit = true;
}

void HealthController::showHitOnFighter() {
  if (hud) hud->UpdateHealthBar(power);
  if (playerMouth && bloodStain)
    world().instantiate(bloodStain, playerMouth->position(), playerMouth->rotation());
}

void HealthController::showHitOnOpponent() {
  if (auto* brawler = getComponent<EnemyAI>()) brawler->bloodsplatter();
  if (!healthBar) return;
  // An opponent that started with 15 and has 9 left shows 0.6 of its bar.
  const float fraction = maxPower > 0 ? power / maxPower : 0.0f;
  if (auto* image = healthBar->getComponent<Image>())
    image->setFill(fraction);
  else
    healthBar->setLocalScale({fraction, 1.0098f, 1.0098f});
}

void HealthController::die() {
  isDead = true;
  if (anim) anim->setBool("isDead", true);
  minimap::removeMarker(gameObject());
  if (auto* brawler = getComponent<EnemyAI>()) {
    // Once the outcome is decided the wallet stays as the end screen shows it (a car still flying can
    // land after a time-out or a knock-out).
    if (!(hud && hud->isLevelEnd)) {
      GameData::SetRewardCoin(GameData::CoinSum(GameData::GetRewardCoin(), reward));
      if (hud && hud->rewardText) hud->rewardText->text = std::to_string(GameData::GetRewardCoin());
    }
    brawler->setEnabled(false);
  }
  if (auto* agent = getComponent<NavAgent>()) agent->stop();
  if (deathSound) deathSound->play();
  if (isPlayer && !Constants::levelComplete) {
    // Set on a loss too: it means the level is decided, so an opponent's sequence ending during
    // the fighter's three seconds can't complete it.
    Constants::levelComplete = true;
    startRoutine(PlayerDeathSequence());
    return;
  }
  if (hud) hud->reward += reward;
  if (healthBar) healthBar->setActive(false);
  startRoutine(EnemyDeathSequence());
}

Routine HealthController::PlayerDeathSequence() {
  if (hud) {
    if (hud->gameplayUI) hud->gameplayUI->setActive(false);
    if (hud->touchControlsUI) hud->touchControlsUI->setActive(false);
    // Set before the wait, so the countdown can't show its time-up screen in the meantime.
    hud->isLevelEnd = true;
  }
  co_await wait(3.0f);
  if (hud) hud->LevelFailed();
}

Routine HealthController::EnemyDeathSequence() {
  // Counted before the wait. If the last two opponents fall a second apart, the first sequence to
  // end already sees both counted and completes the level; the second finds levelComplete set and
  // only removes its body.
  ++Constants::enemiesKilled;
  co_await wait(3.0f);
  if (!Constants::levelComplete && Constants::enemiesKilled == Constants::totalEnemies &&
      !Constants::isEscapeLevel) {
    Constants::levelComplete = true;
    if (hud) {
      hud->isLevelEnd = true;
      hud->reward += hud->levelReward;
      hud->LevelComplete();
    }
  }
  // Last, because this routine belongs to the object being destroyed.
  world().destroy(gameObject());
}

}  // namespace rumble
