#include "game/level/hudscript.h"

#include "game/level/car_lift.h"
#include "game/level/health_controller.h"
#include "game/level/level_spawner.h"
#include "game/services/ad_manager.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble {
namespace {
void play(const Ref<AudioSource>& s) {
  if (s) s->play();
}
void stop(const Ref<AudioSource>& s) {
  if (s) s->stop();
}
void setText(const Ref<Text>& t, std::string value) {
  if (t) t->text = std::move(value);
}
}  // namespace

void Hudscript::showObject(const Ref<GameObject>& o, bool show) {
  if (o) o->setActive(show);
}

void Hudscript::askInterstitial() {
  if (auto* ads = AdMAnagerRemote::instance()) ads->showInterstitial();
}

void Hudscript::awake() {
  if (auto* ads = AdMAnagerRemote::instance()) ads->hideBanner();
}

void Hudscript::start() {
  world().clock().setTimeScale(1);
  if (auto* spawner = world().findObjectOfType<LevelSpawner>()) {
    const int i = Constants::selectedCharacter;
    if (i >= 0 && static_cast<std::size_t>(i) < spawner->Player.size()) Player = spawner->Player[i];
  }
  if (Player) playerAnimation = Player->getComponent<Animator>();
  startRoutine(UpdateTimerBarHandler());
  setText(rewardText, std::to_string(reward));
  carLift = world().findObjectOfType<CarLift>();
  isLevelEnd = false;
}

void Hudscript::update() {
  setText(No_of_enemies, "Enemies: " + std::to_string(Constants::enemiesKilled) + "/" +
                             std::to_string(Constants::totalEnemies));
  if (world().input().getButtonDown("Punch") && playerAnimation) playerAnimation->setTrigger("punch");
}

// --- countdown -------------------------------------------------------------------------------

Routine Hudscript::UpdateTimerBarHandler() {
  co_await wait(1.0f);
  startRoutine(RunCountdown());
}

Routine Hudscript::RunCountdown() {
  remTime = totalTime;
  while (remTime > 0) {
    while (isPaused) co_await nextFrame();
    co_await wait(1.0f);
    remTime -= 1;
    UpdateTimerBar(remTime);
    if (remTime > 0 && remTime < 10) {
      // Restarting the tick every second keeps it in step with the clock.
      if (!isLevelEnd) play(clockTickingSound);
    } else {
      stop(clockTickingSound);
    }
  }
  if (isLevelEnd) co_return;
  stop(clockTickingSound);
  if (Player)
    if (auto* health = Player->getComponent<HealthController>()) {
      const bool wasAlive = !health->isDead;
      health->HealthDeduct(100);
      timeKnockedOut = wasAlive && health->isDead;
    }
  co_await wait(2.0f);
  TimesUp();
}

void Hudscript::UpdateTimerBar(float remainingTime) {
  if (timeBar) timeBar->setFill(totalTime != 0 ? remainingTime / totalTime : 0.0f);
}

// --- health and outcomes ---------------------------------------------------------------------

void Hudscript::UpdateHealthBar(float health) {
  if (PlayerHealthBar) PlayerHealthBar->setFill(totalHealth_player != 0 ? health / totalHealth_player : 0.0f);
  play(hitSound);
  if (health > 0 && health < 30)
    play(heartBeatSound);
  else
    stop(heartBeatSound);
}

void Hudscript::LevelComplete() {
  // Everything a completed level saves (unlocks, coins) lands together or not at all.
  StoreBatch completion(Services::store());
  // The level's prize is banked with the rest, so the coins the complete screen counts are the coins the
  // wallet got (and the leaderboard below sees them).
  GameData::SetRewardCoin(GameData::CoinSum(GameData::GetRewardCoin(), levelReward));
  play(completeSound);
  stop(gameplaySound);
  stop(clockTickingSound);
  stop(heartBeatSound);
  DisplayGameplayUI(false);
  showObject(levelCompleteScreen, true);
  postScore(GameData::GetRewardCoin());
  if (Constants::selectedLevel == GameData::GetCurrentLevel())
    GameData::SetCurrentLevel(GameData::GetCurrentLevel() + 1);
  const int savedLevel = GameData::GetCurrentLevel();
  if (savedLevel % 5 == 0 && Constants::selectedMission == GameData::GetCurrentMission())
    GameData::SetCurrentMission(GameData::GetCurrentMission() + 1);
  askInterstitial();
}

void Hudscript::LevelFailed() {
  play(failedSound);
  stop(gameplaySound);
  stop(clockTickingSound);
  stop(heartBeatSound);
  DisplayGameplayUI(false);
  showObject(levelFailedScreen, true);
  askInterstitial();
}

void Hudscript::TimesUp() {
  if (isLevelEnd) return;
  stop(gameplaySound);
  stop(clockTickingSound);
  stop(heartBeatSound);
  play(failedSound);
  DisplayGameplayUI(false);
  showObject(timesUpScreen, true);
  isLevelEnd = true;
  // Time's up decides the level like a win or a loss: a later defeat must not complete it, nor a later
  // blow fail it a second time.
  Constants::levelComplete = true;
}

void Hudscript::DisplayGameplayUI(bool show) {
  showObject(touchControlsUI, show);
  showObject(gameplayUI, show);
}

void Hudscript::postScore(std::int32_t score) {
  logError("leaderboard working");  // a trace line, at error level as the game has always logged it
  Leaderboard& board = Services::leaderboard();
  if (!board.isSignedIn()) return;
  // The answer may come after this scene is gone: the callback touches nothing but the log.
  board.reportScore(score, "0", [](bool ok) { logInfo(ok ? "Score post Success" : "Score post Failed"); });
}

void Hudscript::UpdateScore() {
  play(rewardSound);
  setText(rewardText, std::to_string(reward));
}

// --- pause and end-of-level buttons ----------------------------------------------------------

void Hudscript::Paused() {
  showObject(pauseScreen, true);
  play(buttonClickedSound);
  world().clock().setTimeScale(0);
  DisplayGameplayUI(false);
  isPaused = true;
}

void Hudscript::OnResumePressed() {
  play(buttonClickedSound);
  world().clock().setTimeScale(1);
  showObject(pauseScreen, false);
  DisplayGameplayUI(true);
  isPaused = false;
}

void Hudscript::OnRestartPressed() {
  play(buttonClickedSound);
  world().loadScene("LoadingScene");
  askInterstitial();
}

void Hudscript::OnNextPressed() {
  if (auto* ads = AdMAnagerRemote::instance()) ads->showRewardedVideo();
  play(buttonClickedSound);
  if (Constants::selectedLevel < GameData::kLastLevel) ++Constants::selectedLevel;
  world().loadSceneAsync("GamePlay");
}

void Hudscript::OnMenuPressed() {
  askInterstitial();
  play(buttonClickedSound);
  world().clock().setTimeScale(1);
  world().loadScene("MenuScene");
}

// --- combat buttons --------------------------------------------------------------------------

void Hudscript::OnPunchPress() {
  logError("Punch button Pressed");  // a trace line, at error level as the game has always logged it
  const int side = world().random().rangeInt(0, 1);
  if (playerAnimation) playerAnimation->setTrigger(side == 0 ? "punchL" : "punchR");
}

void Hudscript::OnKickPressed() {
  const int side = world().random().rangeInt(0, 1);
  if (playerAnimation) playerAnimation->setTrigger(side == 0 ? "kickL" : "kickR");
}

void Hudscript::OnSpecialAttackPressed() {
  if (playerAnimation) playerAnimation->setTrigger("SpecialAttack");
  specialAttackPressed = true;
}

}  // namespace rumble
