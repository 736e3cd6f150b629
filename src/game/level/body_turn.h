#pragma once
// An opponent's body faces where it runs, and the fighter when it stands to fight him, turning no faster
// than a person does. What turns is the visible body (a pivot under the opponent that carries its figure
// and limbs); the opponent's own rotation stays the brawler behaviour's.
#include "platform/nav.h"
#include "platform/scene.h"

namespace rumble {

class EnemyAI;
class HealthController;

class BodyTurn : public Component {
  RUMBLE_COMPONENT(BodyTurn)
 public:
  Ref<GameObject> body;       // the pivot carrying the figure
  float turnRate = 520;       // degrees a second at most
  float ease = 14;            // how quickly it closes on the heading it wants
  float runningSpeed = 0.8f;  // metres a second above which the body faces its motion

  // Where the body faces, on the ground.
  Vec3 facing() const { return facing_.rotate({0, 0, -1}); }

  void start() override;
  void update() override;

 private:
  Quat facing_{};
  Ref<NavAgent> agent_;
  Ref<EnemyAI> ai_;
  Ref<HealthController> health_;
};

}  // namespace rumble
