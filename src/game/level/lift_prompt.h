#pragma once
// A small prompt in the world over the liftable car in reach: how to lift it on the device in use ("E  LIFT"
// on a keyboard, "Y  LIFT" on a pad, "TAP LIFT" on a touch screen). It shows while the HUD offers its lift
// button, and goes when the car is lifted or out of reach.
#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class Hudscript;

class LiftPrompt : public Component {
  RUMBLE_COMPONENT(LiftPrompt)
 public:
  Ref<WorldAnchor> prompt;  // the prompt's panel, pinned over the car
  Ref<Text> label;
  float height = 2.3f;  // metres over the car's base

  // What the prompt says for the device in use.
  std::string text() const;

  void start() override;
  void update() override;

 private:
  Ref<Hudscript> hud_;
};

}  // namespace rumble
