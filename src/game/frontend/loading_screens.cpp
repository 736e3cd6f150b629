#include "game/frontend/loading_screens.h"

#include "game/frontend/progress_display.h"
#include "platform/world.h"

namespace rumble {

namespace {
constexpr float kSceneSwitchDelay = 3.0f;
}

void startLoading::start() {
  startRoutine(OpenMenu());
}

void startLoading::update() {
  if (loadingBar && loadingText) showProgress(*loadingBar, *loadingText, deltaTime());
}

Routine startLoading::OpenMenu() {
  co_await wait(kSceneSwitchDelay);
  world().loadScene("MenuScene");
}

void LoadingScene::start() {
  startRoutine(LoadLevel());
  // A level left while paused arrives here at time scale 0, which would hold the wait for ever.
  world().clock().setTimeScale(1);
}

void LoadingScene::update() {
  if (loadingBar && percentage) showProgress(*loadingBar, *percentage, deltaTime());
}

Routine LoadingScene::LoadLevel() {
  co_await wait(kSceneSwitchDelay);
  world().loadSceneAsync("GamePlay");
}

}  // namespace rumble
