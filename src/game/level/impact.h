#pragma once
// The weight of a landed blow, around the damage (which stays HealthDeduct's alone): a short hit-stop of
// both bodies' animations, a flash on the struck body, a knock-back along the blow, a camera shake scaled
// by the damage, a floating damage number and the fighter's combo counter. The game clock runs on through
// all of it: only the two animations hold, so every timed behaviour keeps its timings.
#include <string>
#include <vector>

#include "platform/anim.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class CameraShake;

// On each fighter and opponent: how its body takes a blow.
class HitReaction : public Component {
  RUMBLE_COMPONENT(HitReaction)
 public:
  Ref<GameObject> figure;  // the meshes that flash (the body, not its over-head bar); its own object without
  float hitStop = 0.07f;   // seconds the animation holds at a landed blow, on both sides of it
  float flashTime = 0.14f;
  Color flashColor{1, 0.96f, 0.9f, 1};
  float knockBack = 0.25f;     // metres a blow of `referenceDamage` pushes the body
  float referenceDamage = 20;  // heavier blows push further, up to twice as far
  float knockBackTime = 0.16f;
  // A trigger of the body's animation fired as it is struck (its flinch), or none. One the animation has
  // no use for at that moment is taken back, so that it never fires later.
  std::string flinchTrigger;

  // Holds this body's animation for `seconds` of game time (the longest hold asked for wins).
  void hold(float seconds);
  // The body is struck along `direction` (on the ground) by a blow of `damage`: it flashes and is pushed.
  void struck(Vec3 direction, float damage);
  bool flashing() const { return flashLeft_ > 0; }
  bool holding() const { return holdLeft_ > 0; }

  void update() override;
  void onDisable() override;

 private:
  struct Tint {
    Ref<MeshRenderer> mesh;
    Color color;
    float emissive;
  };
  void flash(float k);
  void endFlash();
  void push(float dt);
  bool pathClear(Vec3 from, Vec3 step) const;

  float holdLeft_ = 0, heldSpeed_ = 1;
  float flashLeft_ = 0;
  std::vector<Tint> tints_;  // the figure's meshes and their own look while a flash lasts
  Vec3 pushDir_{};
  float pushDistance_ = 0, pushLeft_ = 0;
  int flinchFrames_ = -1;  // frames since the flinch was fired, after the hold; -1 for none
  Ref<Animator> anim_;
};

// A car going up at `car` (wrecked in the traffic, or thrown and catching fire): a flash, bits of it over
// the street in its own paint, dark metal and pale glass (seen on dark asphalt as on pale paving) and
// sparks; with `smoke`, a first cloud of smoke too. Nothing without the scene's pool of bursts.
void carBurst(GameObject& car, bool smoke);

// One per level, on the HUD: the floating numbers, the combo counter and the camera shake of every blow.
class BlowFeedback : public Component {
  RUMBLE_COMPONENT(BlowFeedback)
 public:
  Ref<GameObject> numbers;  // under the HUD's canvas: where the floating numbers are made
  Ref<Text> comboText;      // "3 HIT COMBO", shown while the fighter's blows chain
  float numberLife = 0.8f;  // seconds a number floats
  float numberRise = 0.9f;  // metres it rises meanwhile
  float numberSize = 58;
  Color dealtColor{1, 0.86f, 0.25f, 1};  // numbers of the fighter's blows
  Color takenColor{1, 0.3f, 0.25f, 1};   // numbers of blows on the fighter
  // Seconds within which the next blow keeps the chain going: a little longer than an opponent's 1 s hit
  // gate, so blows timed to the gate on one opponent chain, not only blows spread over several.
  float comboWindow = 1.25f;
  float shakePerDamage = 0.025f;  // shake scale for each point of damage
  float maxShake = 1.6f;

  // A blow of `damage` from `attacker` (a body, a thrown car, or none) landed on `target`.
  void landed(GameObject* attacker, GameObject& target, float damage);
  int combo() const { return combo_; }

  void start() override;
  void update() override;

 private:
  struct Number {
    Ref<GameObject> object;
    Ref<Text> text;
    Ref<WorldAnchor> anchor;
    Vec3 from{};
    float age = 0;
  };
  void floatNumber(Vec3 at, float damage, bool onFighter);
  void countCombo();

  Ref<CameraShake> shake_;
  std::vector<Number> live_;
  int combo_ = 0;
  double lastComboBlow_ = -1e9;
};

// Everything a landed blow sets off: called once the damage has been taken (the hit gate was open).
void landBlow(GameObject* attacker, GameObject& target, float damage);

}  // namespace rumble
