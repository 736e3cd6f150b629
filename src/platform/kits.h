#pragma once
// Small engine kits: the on-screen touch controls and the mini-map.
#include "platform/ui.h"

namespace rumble {

// Root of the on-screen touch controls (joystick and action buttons). Shown and hidden as one object.
class TouchControls : public Component {
  RUMBLE_COMPONENT(TouchControls)
 public:
  // The on-screen stick, x to the right and y up, length at most 1. The input system writes it.
  Vec2 stick{};
  bool runHeld = false;
};

// The draggable stick of the touch controls: a round base with a knob.
class Joystick : public UiElement {
  RUMBLE_COMPONENT(Joystick)
 public:
  Vec2 value{};  // current deflection, length at most 1
  bool dragging = false;
};

// A dot on the mini-map for the object it sits on.
class MiniMapMarker : public Component {
  RUMBLE_COMPONENT(MiniMapMarker)
 public:
  explicit MiniMapMarker(Color c = {1, 0, 0, 1}) : color(c) {}
  Color color;
};

// The mini-map drawn in a corner of the HUD: shows every marker around `center`.
class MiniMap : public UiElement {
  RUMBLE_COMPONENT(MiniMap)
 public:
  Ref<GameObject> center;
  float range = 40;  // world units from the centre to the map's edge
};

namespace minimap {
// Removes the object's marker at once, if it has one. True when a marker was removed.
bool removeMarker(GameObject& object);
}  // namespace minimap

}  // namespace rumble
