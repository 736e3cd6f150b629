#pragma once
// Window input: mouse, touch, keyboard and game pads, turned into what the game sees.
//   - A UI button is pressed when the pointer is released over the button it went down on.
//   - Dragging inside a Joystick element moves it and the stick of the touch controls above it.
//   - Keys and pad buttons stand for the actions of the input's table of bindings. A key presses the
//     action's HUD button while that is shown (where a finger would: a cover over it takes the press),
//     and otherwise raises the action's named input button; never both.
//   - The "Move..." keys, the D-pad and the pad's left stick drive the "Horizontal" and "Vertical" axes.
//   - The device in use follows the last key, pad button or touch; the mouse leaves it as it is.
// Events are queued as they arrive and delivered in the world's input step, so that a frame sees them
// at one point in its order. Each delivered frame can be recorded as scenario lines.
#include <SDL.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/kits.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {

// The first shown Button whose object has this name, or null.
Button* findShownButton(World& world, std::string_view objectName);

class WindowInput : public System {
 public:
  WindowInput() = default;
  ~WindowInput() override;

  // The drawable size in pixels and the window size in the units mouse events use (they differ on
  // high-DPI screens).
  void setScreen(Vec2 pixels, Vec2 windowUnits);
  Vec2 screen() const { return pixels_; }

  // Takes one SDL event. True when it was input.
  bool handleEvent(const SDL_Event& event, World& world);
  // Opens every pad already connected (later ones arrive as events).
  void openControllers();

  void inputStep(World& world) override;
  void sceneUnloading(World&) override;

  // Presses a button in the next input step (as a release over it would).
  void queuePress(Button& button);
  // Presses the action's HUD button, or raises its named input button, in the next input step.
  void queueAction(const std::string& action);

  // Receives "click PATH", "input NAME", "axis NAME VALUE" and "device NAME" lines as the input step
  // delivers them.
  std::function<void(const std::string&)> onRecord;
  // Called when a pad comes or goes (for the log and tests).
  int controllerCount() const { return static_cast<int>(controllers_.size()); }

 private:
  struct Pointer {
    Ref<Button> pressed;     // the button it went down on
    Ref<Joystick> joystick;  // the stick it drags
    bool mouse = false;
  };
  Vec2 toPixels(float x, float y) const;
  void pointerDown(World& world, std::int64_t id, Vec2 p, bool mouse, int mouseButton);
  void pointerMove(std::int64_t id, Vec2 p);
  void pointerUp(World& world, std::int64_t id, Vec2 p);
  void dragStick(Joystick& stick, Vec2 p);
  void keyChange(World& world, SDL_Keycode key, bool down, bool repeat);
  void padButton(World& world, const char* name, bool down);
  void use(World& world, InputDevice device) { world.input().setDevice(device); }
  // The actions one press raised: those without a HUD button all go down; of those with one, only the one
  // whose button is offered (the pad's Y lifts or throws).
  void deliver(World& world, const std::vector<std::string>& group);
  bool held(const Bindings& bindings, std::string_view action) const;
  Vec2 combinedAxes(const Bindings& bindings) const;
  void record(const std::string& line) {
    if (onRecord) onRecord(line);
  }

  Vec2 pixels_{1280, 720}, units_{1280, 720};
  std::map<std::int64_t, Pointer> pointers_;
  std::vector<Ref<Button>> presses_;
  std::vector<std::vector<std::string>> pressGroups_;
  std::vector<std::string> releases_;
  // Keys and pad buttons held now, by name (directions and running are read from them).
  std::vector<std::string> heldKeys_, heldPad_;
  bool padTriggerRun_ = false;
  Vec2 padStick_{};
  Vec2 touchStick_{};
  bool touchDragging_ = false;
  Ref<Joystick> draggedStick_;
  Ref<Joystick> releasedStick_;
  std::optional<Vec2> lastAxes_;
  bool runHeldSent_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  std::optional<InputDevice> recordedDevice_;
};

// Axis values go through text so a recorded run and its replay hold exactly the same number.
float quantizeAxis(float value);

}  // namespace rumble
