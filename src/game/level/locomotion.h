#pragma once
// Walking and running on the touch stick or the keyboard axes, relative to the camera. Still while the
// touch controls are hidden (instructions, pause, the end of the level) and once the fighter is down.
#include "game/level/fighter_aim.h"
#include "platform/kits.h"
#include "platform/scene.h"

namespace rumble {

class Locomotion : public Component {
  RUMBLE_COMPONENT(Locomotion)
 public:
  Ref<TouchControls> controls;
  Ref<Joystick> joystick;
  Ref<GameObject> view;  // the camera the stick is relative to
  float walkSpeed = 2.8f;
  float runSpeed = 5.6f;
  float turnRate = 14;  // how quickly the fighter turns into its path

  void update() override;

 private:
  bool blocked(Vec3 from, Vec3 step) const;
  Ref<FighterAim> aim;  // told where the stick points; it may have the fighter's facing during an attack
};

}  // namespace rumble
