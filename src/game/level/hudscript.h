#pragma once
// The HUD and match controller of a level: countdown, enemy counter, health and time bars, coin text,
// the end screens (level complete, level failed, time's up), unlocks, the leaderboard post, and the
// pause, end-of-level and combat buttons. One per "GamePlay" scene; others find it by type.
#include <cstdint>
#include <string>

#include "platform/anim.h"
#include "platform/audio.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class CarLift;

class Hudscript : public Component {
  RUMBLE_COMPONENT(Hudscript)
 public:
  Ref<GameObject> pauseScreen;
  Ref<GameObject> levelFailedScreen;
  Ref<GameObject> levelCompleteScreen;
  Ref<GameObject> timesUpScreen;
  Ref<AudioSource> completeSound;
  Ref<AudioSource> failedSound;
  Ref<AudioSource> rewardSound;
  Ref<AudioSource> hitSound;
  Ref<AudioSource> clockTickingSound;
  Ref<AudioSource> heartBeatSound;
  Ref<AudioSource> buttonClickedSound;
  Ref<AudioSource> gameplaySound;
  Ref<GameObject> gameplayUI;
  Ref<GameObject> touchControlsUI;
  Ref<GameObject> Player;
  Ref<Image> PlayerHealthBar;
  Ref<Image> timeBar;
  float totalTime = 100;
  float remTime = 0;
  float totalHealth_player = 100;
  Ref<Text> No_of_enemies;
  std::int32_t reward = 0;
  std::int32_t levelReward = 0;
  bool specialAttackPressed = false;
  Ref<GameObject> LiftBtn;
  Ref<GameObject> ThrowBtn;
  Ref<GameObject> kickBtn;
  Ref<GameObject> punchBtn;
  bool carIsLifted = false;
  bool isLevelEnd = false;
  Ref<Text> rewardText;

  void awake() override;
  void start() override;
  void update() override;

  void UpdateHealthBar(float health);
  void LevelComplete();
  void LevelFailed();
  void DisplayGameplayUI(bool show);
  void UpdateTimerBar(float remainingTime);
  void TimesUp();
  void postScore(std::int32_t score);
  Routine UpdateTimerBarHandler();
  void UpdateScore();

  // Pause and end-of-level buttons.
  void Paused();
  void OnResumePressed();
  void OnRestartPressed();
  void OnNextPressed();
  void OnMenuPressed();

  // Combat buttons.
  void OnPunchPress();
  void OnKickPressed();
  void OnSpecialAttackPressed();

  // Lift and throw buttons, defined with the car lifting (hud_lift.cpp).
  void OnLiftingPressed();
  void OnThrowPressed();

  bool paused() const { return isPaused; }
  // The countdown's time-out blow is what knocked the fighter out (the failed screen says so).
  bool knockedOutByTheClock() const { return timeKnockedOut; }
  Animator* playerAnimator() const { return playerAnimation.get(); }
  CarLift* lifter() const { return carLift.get(); }
  // The car held overhead, ready to be thrown, or none.
  GameObject* carriedCar() const { return carCarried ? liftedCar.get() : nullptr; }

  static void reflect(Reflect<Hudscript>& r) {
    r.op("UpdateHealthBar", &Hudscript::UpdateHealthBar)
        .op("LevelComplete", &Hudscript::LevelComplete)
        .op("LevelFailed", &Hudscript::LevelFailed)
        .op("DisplayGameplayUI", &Hudscript::DisplayGameplayUI)
        .op("UpdateTimerBar", &Hudscript::UpdateTimerBar)
        .op("TimesUp", &Hudscript::TimesUp)
        .op("postScore", &Hudscript::postScore)
        .op("UpdateTimerBarHandler", &Hudscript::UpdateTimerBarHandler)
        .op("UpdateScore", &Hudscript::UpdateScore)
        .op("Paused", &Hudscript::Paused)
        .op("OnResumePressed", &Hudscript::OnResumePressed)
        .op("OnRestartPressed", &Hudscript::OnRestartPressed)
        .op("OnNextPressed", &Hudscript::OnNextPressed)
        .op("OnMenuPressed", &Hudscript::OnMenuPressed)
        .op("OnPunchPress", &Hudscript::OnPunchPress)
        .op("OnKickPressed", &Hudscript::OnKickPressed)
        .op("OnSpecialAttackPressed", &Hudscript::OnSpecialAttackPressed)
        .op("OnLiftingPressed", &Hudscript::OnLiftingPressed)
        .op("OnThrowPressed", &Hudscript::OnThrowPressed);
  }

 private:
  Routine RunCountdown();
  void showObject(const Ref<GameObject>& o, bool show);
  void askInterstitial();
  // The car lifting (hud_lift.cpp).
  Routine LiftSequence();
  Routine ThrowSequence();

  Ref<CarLift> carLift;
  Ref<Animator> playerAnimation;
  bool isPaused = false;
  // The car the lift and throw sequences act on, taken at the lift press, and whether it is up and ready
  // to be thrown.
  Ref<GameObject> liftedCar;
  bool carCarried = false;
  bool timeKnockedOut = false;
};

}  // namespace rumble
