/*
 * Shows, hides and words the lift prompt from the HUD's state each frame. start finds the HUD and
 * hides the panel; update then works out whether a lift is on offer, and only while it is does it
 * pin the panel to the car and refresh the label through text().
 */
#include "game/level/lift_prompt.h"

#include <cctype>

#include "game/level/car_lift.h"
#include "game/level/hudscript.h"
#include "platform/input.h"
#include "platform/world.h"

namespace rumble {

std::string LiftPrompt::text() const {
  const Input& in = world().input();
  std::string key = in.actionLabel(action::kLift);
  if (in.device() == InputDevice::Touch) {
    // toupper is undefined for negative values, which a plain char can hold, hence the cast to
    // unsigned char.
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key.empty() ? "LIFT" : key;
  }
  return key.empty() ? "LIFT" : key + "  LIFT";
}

void LiftPrompt::start() {
  hud_ = world().findObjectOfType<Hudscript>();
  if (prompt) prompt->gameObject().setActive(false);
}

void LiftPrompt::update() {
  if (!prompt) return;
  CarLift* lifter = hud_ ? hud_->lifter() : nullptr;
  GameObject* car = lifter ? lifter->carToBeLifted.get() : nullptr;
  // A car is found only through the HUD, so testing it first also guards the hud_ dereferences
  // that follow.
  const bool offered = car && hud_->LiftBtn && hud_->LiftBtn->activeSelf() && !hud_->carIsLifted;
  GameObject& panel = prompt->gameObject();
  if (panel.activeSelf() != offered) panel.setActive(offered);
  if (!offered) return;
  prompt->target = car;
  prompt->offset = {0, height, 0};
  if (label) {
    const std::string want = text();
    if (label->text != want) label->text = want;
  }
}

}  // namespace rumble
