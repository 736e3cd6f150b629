/*
 * Drains the cover each frame, then hides and refills it when it runs empty.
 */
#include "game/level/attack_gauge.h"

#include "game/level/hudscript.h"
#include "platform/world.h"

namespace rumble {

void SpecialAttackLoading::start() {
  hud = world().findObjectOfType<Hudscript>();
}

void SpecialAttackLoading::update() {
  if (!loadingCover) return;
  const bool pressed = hud && hud->specialAttackPressed;
  float f = loadingCover->fill();
  if (f > 0 && !pressed) {
    f -= 0.001f;
  } else {
    loadingCover->gameObject().setActive(false);
    f = 1;
  }
  loadingCover->setFill(f);
  // The branch above has just hidden the cover, so a press must show it again, now full.
  if (pressed) {
    loadingCover->gameObject().setActive(true);
    hud->specialAttackPressed = false;
  }
}

}  // namespace rumble
