#pragma once
// The HUD's key and pad hints, for when the touch controls step aside (a keyboard or a pad in use): each
// action's key beside its name, in the words of the table of bindings. A hint tied to a HUD button shows
// while that button does (lift and throw come and go with theirs) and dims while a cover lies over it
// (the special attack recharging).
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class ControlHints : public Component {
  RUMBLE_COMPONENT(ControlHints)
 public:
  struct Hint {
    std::string action;
    Ref<GameObject> root;    // the hint itself
    Ref<Text> key;           // the key or pad button
    Ref<GameObject> button;  // the HUD button it stands for, or none
  };
  Ref<GameObject> row;  // every hint; shown while a keyboard or pad is in use
  std::vector<Hint> hints;

  void update() override;
};

}  // namespace rumble
