#pragma once
// Named input buttons and axes. Window events (keyboard, pads, touch) and scenario commands
// both feed this; behaviours only ask what happened this frame.
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/math.h"

namespace rumble {

class Input {
 public:
  // True in the frame in which the named button went down.
  bool getButtonDown(std::string_view name) const { return down_.count(std::string(name)) != 0; }
  bool getButton(std::string_view name) const { return held_.count(std::string(name)) != 0; }
  // A named axis in [-1, 1] ("Horizontal", "Vertical"), from keys, pads or the touch joystick.
  float getAxis(std::string_view name) const;

  // Feeding side.
  void pressButton(const std::string& name);  // down this frame and held
  void releaseButton(const std::string& name);
  void tapButton(const std::string& name);  // down this frame, released at its end
  void setAxis(const std::string& name, float value);
  // Called by the world at the end of each frame.
  void endFrame();

  // The last pointer position in screen pixels, and whether it is down (mouse or first finger).
  Vec2 pointer{};
  bool pointerDown = false;

 private:
  std::unordered_set<std::string> down_, held_, tapped_;
  std::unordered_map<std::string, float> axes_;
};

}  // namespace rumble
