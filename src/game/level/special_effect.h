#pragma once
// The special attack's own show: as the fighter's special starts, a shock ring spreads over the street
// from his feet, his kicking foot leaves a trail while the spin lasts, and its sound plays.
#include <string>
#include <vector>

#include "platform/anim.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace rumble {

class SpecialAttackEffect : public Component {
  RUMBLE_COMPONENT(SpecialAttackEffect)
 public:
  std::string specialState = "Special";  // the special attack's state in the fighter's animation machine
  Template ring;                         // copied at the fighter's feet as the special starts
  Ref<GameObject> trail;                 // shown while the special lasts (sparks on the kicking foot)
  Ref<AudioSource> sound;

  int times() const { return times_; }

  void update() override;

 private:
  Ref<Animator> anim_;
  bool inSpecial_ = false;
  int times_ = 0;
};

// A flat ring that spreads from its object to `radius` over `life` seconds, its shapes fading as it goes,
// then goes.
class ShockRing : public Component {
  RUMBLE_COMPONENT(ShockRing)
 public:
  float radius = 3.0f;
  float life = 0.45f;
  float startRadius = 0.3f;

  void start() override;
  void update() override;

 private:
  struct Fade {
    Ref<MeshRenderer> mesh;
    float alpha;
  };
  std::vector<Fade> fades_;
  float age_ = 0;
};

}  // namespace rumble
