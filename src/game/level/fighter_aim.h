#pragma once
// Aim a thumb can trust. When one of the fighter's attacks starts (a punch, a kick, the special, the
// "Punch" input's punch), he turns to the best opponent in front of him within reach: the nearest inside a
// cone around where the stick points or, with the stick at rest, around his facing. One just out of reach
// he steps in on. The turn and the step take a few frames, and he keeps facing the target while the attack
// lasts. A stick held with nobody inside its cone wins: nothing is aimed at and he goes where it points.
#include <string>
#include <vector>

#include "platform/anim.h"
#include "platform/scene.h"

namespace rumble {

struct AimSettings {
  float reach = 1.3f;      // ground distance, centre to centre, at which the fighter's blows land
  float stepIn = 0.6f;     // how much further off a target may stand: the fighter steps that far in
  float cone = 65;         // degrees either side of the stick or the facing
  float turnTime = 0.08f;  // seconds the turn and the step take
  // One coming at the fighter closes this many seconds of its approach by itself: he steps in only on
  // what is left, and not at all on one running at him.
  float closingLead = 0.3f;
};

// Of `opponents` (positions), the one an attack from `me` toward `toward` (a ground direction) goes for:
// the nearest within reach plus the step inside the cone, angles breaking ties. -1 for none.
int pickAimTarget(Vec3 me, Vec3 toward, const std::vector<Vec3>& opponents, const AimSettings& aim);

class FighterAim : public Component {
  RUMBLE_COMPONENT(FighterAim)
 public:
  AimSettings settings;
  // The fighter's attack states in his animation machine.
  std::vector<std::string> attackStates{"PunchL", "PunchR", "KickL", "KickR", "Punch", "Special"};
  // Where the player pushes the stick, on the ground in world space (zero at rest); the walking writes it.
  Vec3 stick{};

  // The aim has the fighter's facing this frame: the walking leaves his turn to it.
  bool steering() const { return target_ && attacking_; }
  GameObject* target() const { return target_.get(); }

  void update() override;

 private:
  void begin();
  bool stepClear(Vec3 from, Vec3 step) const;

  Ref<Animator> anim_;
  std::string state_;
  bool attacking_ = false;
  Ref<GameObject> target_;
  Quat from_{};
  float elapsed_ = 0;
  float stepDone_ = 0, stepTotal_ = 0;
};

}  // namespace rumble
