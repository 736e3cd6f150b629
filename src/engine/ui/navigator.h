#pragma once
// Menus and dialogs by keyboard and pad: a focus that the arrows or the D-pad move between the buttons a
// finger could press now, Tab and Shift+Tab step through in reading order, Enter or the pad's A presses,
// and Escape or the pad's B presses the screen's cancel button (back, no, resume, close).
//
// It reads the frame's named buttons (Input's "Ui..." actions, "Submit", "Cancel") in the UI step, after
// the window and scenario input have landed, so it works the same headless. While a level is in play (the
// touch controls are up) the keys belong to the fight and the focus rests; it wakes a frame after they
// go, so the Escape that pauses is not also the Escape that resumes.
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {

class UiNavigator : public System {
 public:
  void uiStep(World& world) override;
  void sceneUnloading(World&) override { focus_ = nullptr; }

  // The screen buttons are laid out for (the window's drawable size; a 1080p screen headless).
  void setScreen(Vec2 pixels) { screen_ = pixels; }
  Vec2 screen() const { return screen_; }

  Button* focus() const { return focus_.get(); }
  // Whether the focus is drawn: only for a keyboard or a pad (a finger needs no ring).
  bool showFocus(World& world) const;
  // The buttons the focus can land on now: shown, pressable and on top where they sit; creation order.
  std::vector<Button*> candidates(World& world) const;

 private:
  void move(World& world, const std::vector<Button*>& all, Vec2 direction);
  void step(const std::vector<Button*>& all, int by);
  void cancel(World& world, const std::vector<Button*>& all);

  Ref<Button> focus_;
  Vec2 screen_{1920, 1080};
  bool playing_ = false;
  double lastStep_ = 0;  // real time of the last step
};

// Puts a navigator into the world (once).
UiNavigator& installNavigator(World& world);

}  // namespace rumble
