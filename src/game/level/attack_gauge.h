#pragma once
// The special attack's charge gauge: after each use a cover over the button shows full and drains by a
// fixed amount per frame.
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class Hudscript;

class SpecialAttackLoading : public Component {
  RUMBLE_COMPONENT(SpecialAttackLoading)
 public:
  Ref<Image> loadingCover;

  void start() override;
  void update() override;

 private:
  Ref<Hudscript> hud;
};

}  // namespace rumble
