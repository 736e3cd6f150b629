/*
 * Gives animation events argument-free operations that switch the fighter's striking volumes. Each
 * one passes its limb, the wanted state and an optional sound to the shared set(), and reflect()
 * makes them callable by name. Nothing here times a volume out: one that is enabled stays on until
 * its own disable or All_colliders_disable() is called.
 */
#pragma once
// The fighter's own limb switches, called by events of its punch, kick and special clips.
#include "platform/audio.h"
#include "platform/scene.h"

namespace rumble {

class FighterLimbs : public Component {
  RUMBLE_COMPONENT(FighterLimbs)
 public:
  Ref<GameObject> L_Arm, R_Arm, L_Leg, R_Leg;
  Ref<GameObject> Spin;  // the special attack's spinning kick: wider and heavier than a kick
  // Shared by side: either arm's enable plays punchSound, either leg's plays kickSound.
  Ref<AudioSource> punchSound, kickSound;

  void L_Arm_collider_enable() { set(L_Arm, true, punchSound); }
  void L_Arm_collider_disable() { set(L_Arm, false, {}); }
  void R_Arm_collider_enable() { set(R_Arm, true, punchSound); }
  void R_Arm_collider_disable() { set(R_Arm, false, {}); }
  void L_Leg_collider_enable() { set(L_Leg, true, kickSound); }
  void L_Leg_collider_disable() { set(L_Leg, false, {}); }
  void R_Leg_collider_enable() { set(R_Leg, true, kickSound); }
  void R_Leg_collider_disable() { set(R_Leg, false, {}); }
  // The empty source makes set() open the volume silently.
  void Spin_collider_enable() { set(Spin, true, {}); }
  void Spin_collider_disable() { set(Spin, false, {}); }
  // Closes all five whichever are open, so it needs no knowledge of the interrupted move; unset
  // limbs are skipped.
  void All_colliders_disable() {
    for (auto* limb : {&L_Arm, &R_Arm, &L_Leg, &R_Leg, &Spin}) set(*limb, false, {});
  }

  // The strings are what callers look up, so renaming a method must leave its string as the clips'
  // events have it.
  static void reflect(Reflect<FighterLimbs>& r) {
    r.op("L_Arm_collider_enable", &FighterLimbs::L_Arm_collider_enable)
        .op("L_Arm_collider_disable", &FighterLimbs::L_Arm_collider_disable)
        .op("R_Arm_collider_enable", &FighterLimbs::R_Arm_collider_enable)
        .op("R_Arm_collider_disable", &FighterLimbs::R_Arm_collider_disable)
        .op("L_Leg_collider_enable", &FighterLimbs::L_Leg_collider_enable)
        .op("L_Leg_collider_disable", &FighterLimbs::L_Leg_collider_disable)
        .op("R_Leg_collider_enable", &FighterLimbs::R_Leg_collider_enable)
        .op("R_Leg_collider_disable", &FighterLimbs::R_Leg_collider_disable)
        .op("Spin_collider_enable", &FighterLimbs::Spin_collider_enable)
        .op("Spin_collider_disable", &FighterLimbs::Spin_collider_disable)
        .op("All_colliders_disable", &FighterLimbs::All_colliders_disable);
  }

 private:
  static void set(const Ref<GameObject>& limb, bool on, const Ref<AudioSource>& swing);
};

}  // namespace rumble
