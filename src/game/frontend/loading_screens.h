#pragma once
// The boot screen (first scene of the game) and the loading screen in front of every level.
// Both show the timed progress display and switch scenes from a separate 3 s wait.
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class startLoading : public Component {
  RUMBLE_COMPONENT(startLoading)
 public:
  Ref<Image> loadingBar;
  Ref<Text> loadingText;

  void start() override;
  void update() override;

 private:
  Routine OpenMenu();
};

class LoadingScene : public Component {
  RUMBLE_COMPONENT(LoadingScene)
 public:
  Ref<Image> loadingBar;
  Ref<Text> percentage;

  void start() override;
  void update() override;

 private:
  Routine LoadLevel();
};

}  // namespace rumble
