#pragma once
// UI elements, laid out relative to the screen so that one layout serves any screen size.
// An element is a component on an object under a Canvas; it is shown while its object is active.
// The elements keep their state headless; the renderer draws them and pointer input presses buttons.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/scene.h"

namespace rumble {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;  // screen pixels, origin at the top left
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Insets that keep the UI clear of a phone's rounded corners and camera cut-out on very wide screens.
Rect safeInsetsFor(Vec2 screen);

// Where an element sits in its parent's rectangle (or the canvas's safe area for a top element).
// Anchors are fractions of the parent (0,0 top left; 1,1 bottom right). With anchorMin == anchorMax the
// element has `size` and sits with its pivot at the anchor plus `offset`; with a stretched anchor the size
// adds to the stretched span. Offsets and sizes are in canvas units (see Canvas::referenceSize).
struct UiLayout {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset{};
  Vec2 size{100, 100};

  static UiLayout at(Vec2 anchor, Vec2 size, Vec2 offset = {}, Vec2 pivot = {0.5f, 0.5f}) {
    return {anchor, anchor, pivot, offset, size};
  }
  static UiLayout fill(Vec2 inset = {}) {
    return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-2 * inset.x, -2 * inset.y}};
  }
};

// The root of a screen's UI. Canvas units scale with the screen from a reference of 1920 x 1080: by
// the smaller of the width and height ratios, so the whole reference layout fits on any screen (on a
// wide phone the extra width is margin); with `fitInside` off, the ratios blend by `match` (0 = width
// only, 1 = height only).
class Canvas : public Component {
  RUMBLE_COMPONENT(Canvas)
 public:
  Vec2 referenceSize{1920, 1080};
  bool fitInside = true;
  float match = 0.5f;
  int sortOrder = 0;
  float scaleFor(Vec2 screen) const;
};

class UiElement : public Component {
 public:
  UiLayout layout;
  Color color{1, 1, 1, 1};
  // A backdrop or a shade: the edges it lays out on the edges of the safe area run on to the screen's own,
  // under a wide phone's corners and cut-out, so no strip of the bare screen shows beside it. What it
  // holds is laid out in the safe area as ever.
  bool bleed = false;
  // Screen rectangle for a screen of `screen` pixels with `safe` insets (left, top, right, bottom).
  Rect screenRect(Vec2 screen, Rect safeInsets = {}) const;
  // Shown: the object and all its parents are active.
  bool shown() const { return gameObject().activeInHierarchy(); }
  Canvas* canvas() const;

 protected:
  UiElement() = default;

 private:
  Rect layoutRect(Vec2 screen, Rect safe) const;  // before the bleed; what its children are laid out in
};

// Pins the UI element on its object to a place in the world (a floating number, a prompt over a car): the
// element is laid out around the point where `target`'s position plus `offset` (or `offset` alone, without
// a target) is on screen, as if that point were its parent's rectangle. While the point is behind the
// camera, or there is no camera, the element is off screen.
class WorldAnchor : public Component {
  RUMBLE_COMPONENT(WorldAnchor)
 public:
  Ref<GameObject> target;
  Vec3 offset{};
  Vec3 point() const;
};

enum class TextAlign { Left, Center, Right };

class Text : public UiElement {
  RUMBLE_COMPONENT(Text)
 public:
  explicit Text(std::string text = {}, float fontSize = 36) : text(std::move(text)), fontSize(fontSize) {}
  std::string text;
  float fontSize;  // canvas units
  TextAlign align = TextAlign::Center;
  bool bold = true;
  bool shadow = true;
};

enum class FillMethod { Horizontal, Vertical, Radial };

// A plain or rounded rectangle (panels, bars, icons). `fill` is kept within 0 to 1.
class Image : public UiElement {
  RUMBLE_COMPONENT(Image)
 public:
  explicit Image(Color c = {1, 1, 1, 1}) { color = c; }
  float fill() const { return fill_; }
  void setFill(float f);
  FillMethod fillMethod = FillMethod::Horizontal;
  bool filled = false;     // draws only the `fill` part
  float cornerRadius = 0;  // canvas units
  std::string icon;        // optional built-in glyph drawn on top ("pause", "fist", "lock", "star", ...)
  Color iconColor{1, 1, 1, 1};
  Color outline{0, 0, 0, 0};

 private:
  float fill_ = 1;
};

class RawImage : public UiElement {
  RUMBLE_COMPONENT(RawImage)
 public:
  std::shared_ptr<const Picture> picture;
  void setPicture(std::shared_ptr<const Picture> p) { picture = std::move(p); }
};

// What a button press calls: a named operation of a component (with an optional argument), or a function.
struct UiBinding {
  Ref<Component> target;
  std::string operation;
  std::string argument;
  std::function<void()> fn;
  explicit operator bool() const { return static_cast<bool>(fn) || static_cast<bool>(target); }
};

class Button : public UiElement {
  RUMBLE_COMPONENT(Button)
 public:
  bool interactable = true;
  UiBinding onClick;
  Color pressedColor{0.8f, 0.8f, 0.8f, 1};
  Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  // Presses the button: calls its binding when it is shown, enabled and interactable. False otherwise.
  bool press();
  void bind(Component& target, std::string operation, std::string argument = {});
  void bind(std::function<void()> fn) { onClick = {nullptr, {}, {}, std::move(fn)}; }
  // The renderer shows the pressed look for a moment after a press.
  double lastPressRealTime = -1;
  // Menus and dialogs by keys and pads: Escape or the pad's B presses the shown `cancel` button (back, no,
  // resume, close); a screen opens with the focus on its `preferredFocus` button, else on its first.
  bool cancel = false;
  bool preferredFocus = false;
};

namespace ui {
// Where a world point is on a screen of `screen` pixels, seen from the main camera (the first enabled
// Camera marked isMain): none behind the camera or without one.
std::optional<Vec2> worldToScreen(World& world, Vec3 point, Vec2 screen);
// Whether a shown object is drawn and can be touched: the on-screen touch controls step aside while the
// player uses a keyboard or a pad (they stay active, so keys still press their buttons).
bool onScreen(const GameObject& object);
// Every shown button under the pointer, topmost last, for `screen` pixels.
std::vector<Button*> buttonsAt(World& world, Vec2 point, Vec2 screen, Rect safeInsets = {});
// The button a press on `button` reaches: the topmost shown one under its middle among it and the buttons
// laid over it as its own children, so that a cover over a button takes its presses. Keys, pads and
// scripts press buttons through this.
Button& topmostOver(World& world, Button& button, Vec2 screen, Rect safeInsets = {});
}  // namespace ui

}  // namespace rumble
