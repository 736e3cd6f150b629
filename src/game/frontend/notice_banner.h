#pragma once
// The notice banner: a short line for the player at the foot of the screen (a link that could not be
// opened), shown for a few seconds of game time and then gone. It reads Services::takeNotices each frame;
// a newer notice replaces the one shown and starts its time again.
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class NoticeBanner : public Component {
  RUMBLE_COMPONENT(NoticeBanner)
 public:
  static constexpr float kShowSeconds = 4;

  Ref<GameObject> box;  // shown while a notice is
  Ref<Text> text;

  void update() override;
  // Seconds the notice shown has left (0: none shown).
  float remaining() const { return left_; }

 private:
  float left_ = 0;
};

}  // namespace rumble
