#pragma once
// A simple player for headless runs: walks to the nearest opponent and fights through the same
// joystick and buttons a person uses.
namespace rumble {
class World;
class Bot {
 public:
  // Called once per frame before the world's frame: sets the stick and presses buttons.
  void step(World& world);
};
}  // namespace rumble
