#pragma once
// An opponent's fighting mind: waits until the fighter comes near, then turns toward it, chases it on the
// navigation mesh and, once close, throws a random attack at most once a second. The blows land through
// the limb volumes that the attack animations switch on and off with the limb switches below.
#include "platform/anim.h"
#include "platform/nav.h"
#include "platform/scene.h"

namespace rumble {

class Hudscript;

class EnemyAI : public Component {
  RUMBLE_COMPONENT(EnemyAI)
 public:
  Ref<GameObject> L_Arm;
  Ref<GameObject> R_Arm;
  Ref<GameObject> Leg;
  float followThreshold = 10;    // straight-line distance under which the fighter is noticed
  float attackThreshold = 1.5f;  // ground distance at or under which the opponent attacks
  bool isAlert = false;
  bool isAttacking = true;  // attack ready
  Template bloodSplashEffect;
  Ref<GameObject> mouth;

  void start() override;
  void update() override;

  void bloodsplatter();

  // The limbs switch on only while the level is undecided: a blow landing on a beaten or timed-out
  // fighter would change an outcome already on screen.
  void L_Arm_collider_enable() { setLimb(L_Arm, !levelDecided()); }
  void L_Arm_collider_disable() { setLimb(L_Arm, false); }
  void R_Arm_collider_enable() { setLimb(R_Arm, !levelDecided()); }
  void R_Arm_collider_disable() { setLimb(R_Arm, false); }
  void Leg_collider_enable() { setLimb(Leg, !levelDecided()); }
  void Leg_collider_disable() { setLimb(Leg, false); }
  void All_colliders_disable() {
    setLimb(L_Arm, false);
    setLimb(R_Arm, false);
    setLimb(Leg, false);
  }

  GameObject* target() const { return player.get(); }

  static void reflect(Reflect<EnemyAI>& r) {
    r.op("bloodsplatter", &EnemyAI::bloodsplatter)
        .op("EnableIsAttacking", &EnemyAI::EnableIsAttacking)
        .op("L_Arm_collider_enable", &EnemyAI::L_Arm_collider_enable)
        .op("L_Arm_collider_disable", &EnemyAI::L_Arm_collider_disable)
        .op("R_Arm_collider_enable", &EnemyAI::R_Arm_collider_enable)
        .op("R_Arm_collider_disable", &EnemyAI::R_Arm_collider_disable)
        .op("Leg_collider_enable", &EnemyAI::Leg_collider_enable)
        .op("Leg_collider_disable", &EnemyAI::Leg_collider_disable)
        .op("All_colliders_disable", &EnemyAI::All_colliders_disable);
  }

 private:
  void EnableIsAttacking() { isAttacking = true; }
  static void setLimb(const Ref<GameObject>& limb, bool on);
  float fighterPower() const;
  // The level's outcome is decided (won, lost or timed out).
  bool levelDecided() const;

  Ref<GameObject> player;
  Ref<Animator> anim;
  Ref<NavAgent> agent;
  Ref<Hudscript> hud;
  bool limbsOff = false;
};

}  // namespace rumble
