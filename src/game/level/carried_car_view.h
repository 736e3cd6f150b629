#pragma once
// The car carried overhead goes see-through while it stands between the camera and the fighter, so that
// he stays in sight under it; it is solid again as soon as it no longer hides him, and once it leaves his
// hands. It sits on the camera and changes only the car's meshes' opacity.
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

namespace rumble {

class Hudscript;

class CarriedCarView : public Component {
  RUMBLE_COMPONENT(CarriedCarView)
 public:
  float seeThrough = 0.35f;  // the car's opacity while it hides the fighter
  float fadeRate = 10;       // how quickly it fades in and out
  float chest = 1.2f;        // metres over the fighter's feet the view must reach

  // The opacity the car is drawn with now: 1 solid, `seeThrough` faded.
  float opacity() const { return opacity_; }
  // The car's box, in its own space, stands on the line from the camera to the fighter's chest.
  bool hides(const GameObject& car) const;

  void start() override;
  void update() override;
  void onDisable() override;

 private:
  struct Part {
    Ref<MeshRenderer> mesh;
    float alpha;
  };
  void take(GameObject& car);
  void apply(float opacity);
  void release();

  Ref<Hudscript> hud_;
  Ref<GameObject> car_;
  std::vector<Part> parts_;  // the car's meshes and their own opacity
  float opacity_ = 1;
};

}  // namespace rumble
