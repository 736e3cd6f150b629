#pragma once
// Named input buttons and axes. Window events (keyboard, pads, touch) and scenario commands
// both feed this; behaviours only ask what happened this frame.
//
// It also knows which device the player is using now (the last one that did something) and, from one
// table of bindings, what each action is called on that device: "J" on the keyboard, "A" on a pad,
// "tap PUNCH" on a touch screen. Prompts ask for labels rather than naming keys themselves, so that the
// table stays the one place keys are named.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace rumble {

enum class InputDevice { Keyboard, Pad, Touch };
const char* deviceName(InputDevice device);  // "keyboard", "pad", "touch"
bool parseDevice(std::string_view name, InputDevice& out);

// Pads name their face buttons differently; labels follow the make of the pad in use.
enum class PadStyle { Xbox, PlayStation, Nintendo };

// One thing the player can do and what does it on each device. Keys and pad buttons are named as the
// window layer names them: key names such as "J", "Escape", "Left Shift" (a "Shift+" prefix means with
// Shift held), pad buttons "a", "b", "x", "y", "start", "dpup", "leftshoulder" and so on.
struct ActionBinding {
  std::string action;      // the named input button it raises
  std::string hudButton;   // object name of the on-screen button it presses as well, or empty
  std::string touchLabel;  // how it is done on a touch screen ("tap PUNCH"), or empty
  std::vector<std::string> keys;
  std::vector<std::string> padButtons;
  bool operator==(const ActionBinding&) const = default;
};

struct Bindings {
  std::vector<ActionBinding> actions;
  const ActionBinding* find(std::string_view action) const;
  ActionBinding* find(std::string_view action);
  // The game's own table: fighting, moving, pausing, and moving about menus and dialogs.
  static const Bindings& defaults();

  // The actions a player may bind other keys and pad buttons to, in the order the controls page lists
  // them: fighting, moving, running and pausing. The menus' own (Submit, Cancel and the Ui moves) stay
  // as they are, so whatever the player binds, the way back to the settings is where it was.
  static const std::vector<std::string>& remappable();
  static bool isRemappable(std::string_view action);
  // How the controls page names an action: "Punch", "Move up".
  static std::string title(std::string_view action);
  // The remappable action other than `action` that the key (or, with `pad`, the pad button) `name`
  // already stands for; empty when there is none. Lift and Throw may share one, as the pad's Y does:
  // only one of the two is offered at a time.
  std::string clash(std::string_view action, std::string_view name, bool pad) const;
  bool operator==(const Bindings& other) const;
};

// Actions the table always holds. "Move" is not a button: its label names the keys of the four
// "Move..." directions together ("WASD").
namespace action {
inline constexpr const char* kPunch = "Punch";
inline constexpr const char* kKick = "Kick";
inline constexpr const char* kSpecial = "Special";
inline constexpr const char* kLift = "Lift";
inline constexpr const char* kThrow = "Throw";
inline constexpr const char* kPause = "Pause";
inline constexpr const char* kRun = "Run";
inline constexpr const char* kMove = "Move";
inline constexpr const char* kMoveUp = "MoveUp";
inline constexpr const char* kMoveDown = "MoveDown";
inline constexpr const char* kMoveLeft = "MoveLeft";
inline constexpr const char* kMoveRight = "MoveRight";
// Menus and dialogs.
inline constexpr const char* kSubmit = "Submit";  // press the button in focus
inline constexpr const char* kCancel = "Cancel";  // go back, resume, say no
inline constexpr const char* kUiUp = "UiUp";
inline constexpr const char* kUiDown = "UiDown";
inline constexpr const char* kUiLeft = "UiLeft";
inline constexpr const char* kUiRight = "UiRight";
inline constexpr const char* kUiNext = "UiNext";
inline constexpr const char* kUiPrevious = "UiPrevious";
}  // namespace action

// How a key or pad button reads on screen: "Escape" is "Esc", "Return" is "Enter", pad "a" is "A" on an
// Xbox pad and "Cross" on a PlayStation one.
std::string keyLabel(std::string_view keyName);
std::string padButtonLabel(std::string_view padButton, PadStyle style);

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

  // The device in use: the last one the player did something with. A phone starts on touch; the desktop
  // window sets the keyboard when it opens.
  InputDevice device() const { return device_; }
  void setDevice(InputDevice device) { device_ = device; }
  PadStyle padStyle() const { return padStyle_; }
  void setPadStyle(PadStyle style) { padStyle_ = style; }
  const Bindings& bindings() const { return bindings_; }
  void setBindings(Bindings bindings) { bindings_ = std::move(bindings); }

  // Choosing a new key: while a capture is open, the window hands the next key or pad button pressed
  // here instead of acting on it (F11 excepted: the window keeps it for full screen).
  struct Captured {
    InputDevice device;
    std::string name;  // as in the table: "J", "Left Shift", pad "a"
  };
  void startCapture() {
    capturing_ = true;
    captured_.reset();
  }
  void stopCapture() {
    capturing_ = false;
    captured_.reset();
  }
  bool capturing() const { return capturing_; }
  // The window's side: true when the press was taken (it then raises nothing). The first press taken
  // ends the capture.
  bool offerCapture(InputDevice device, const std::string& name) {
    if (!capturing_) return false;
    captured_ = Captured{device, name};
    capturing_ = false;
    return true;
  }
  std::optional<Captured> takeCaptured() { return std::exchange(captured_, std::nullopt); }

  // What the action is called on the device in use, or on `device`: "J", "A", "tap PUNCH". Empty for an
  // action the table does not hold or that the device cannot do.
  std::string actionLabel(std::string_view action) const { return actionLabel(action, device_); }
  std::string actionLabel(std::string_view action, InputDevice device) const;
  // `text` with every "{Action}" token replaced by how to do it on the device in use: "press J" on a
  // keyboard, "press A" on a pad, "tap PUNCH" on a touch screen; capitalised where a sentence starts. A
  // token the table does not know is left as written.
  std::string fillActionTokens(std::string_view text) const;

  // The last pointer position in screen pixels, and whether it is down (mouse or first finger).
  Vec2 pointer{};
  bool pointerDown = false;

 private:
  std::unordered_set<std::string> down_, held_, tapped_;
  std::unordered_map<std::string, float> axes_;
  InputDevice device_ = InputDevice::Touch;
  PadStyle padStyle_ = PadStyle::Xbox;
  Bindings bindings_ = Bindings::defaults();
  bool capturing_ = false;
  std::optional<Captured> captured_;
};

}  // namespace rumble
