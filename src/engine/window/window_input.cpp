/*
 * Turns SDL events into game input, one batch per frame. handleEvent only tracks what is held and
 * queues presses and releases; inputStep then delivers the queues to the world's Input and to
 * buttons on the screen, merges the axes of all devices, and records each step as a script line. A
 * key bound to an action with a HUD button presses that button while it is shown, so keys and
 * fingers share one path. The screen size must be set before pointer events arrive, because hit
 * tests work in pixels.
 */
#include "engine/window/window_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/render/ui_renderer.h"
#include "platform/log.h"

namespace rumble {

namespace {
// Finger ids have their sign bit cleared before use, so none can equal this one.
constexpr std::int64_t kMousePointer = -1;
constexpr float kPadDeadZone = 0.2f;
constexpr float kTouchRunAmount = 0.9f;  // a touch stick pushed this far runs

// Both the value given to the game and the text in the recording come from this format, so a
// replay reads back the same number.
std::string formatAxis(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  return buf;
}

// Shortens a vector longer than 1 and keeps its direction. Shorter ones, zero included, pass
// unchanged, so there is no division by zero.
Vec2 clampLength(Vec2 v) {
  float l = v.length();
  return l > 1 ? v * (1 / l) : v;
}

// Prefers the controls that the stick sits under, then any in the world; the result may be null.
TouchControls* controlsFor(World& world, GameObject& stickObject) {
  for (GameObject* o = &stickObject; o; o = o->parent())
    if (auto* t = o->getComponent<TouchControls>()) return t;
  return world.findObjectOfType<TouchControls>();
}

Joystick* stickAt(World& world, Vec2 p, Vec2 screen) {
  Rect safe = safeInsetsFor(screen);
  Joystick* best = nullptr;
  int bestOrder = 0;
  for (Joystick* j : world.findObjectsOfType<Joystick>()) {
    if (!j->shown() || !j->enabled() || !j->screenRect(screen, safe).contains(p)) continue;
    if (!ui::onScreen(j->gameObject())) continue;
    Canvas* c = j->canvas();
    int order = c ? c->sortOrder : 0;
    // With >=, the later stick wins among equal sort orders, the same tie rule that the buttons'
    // hit test follows.
    if (!best || order >= bestOrder) {
      best = j;
      bestOrder = order;
    }
  }
  return best;
}
}  // namespace

// Rounds to three decimals by way of the text itself: 0.70710678 becomes "0.707" and then 0.707.
// NaN and infinity become 0, since clamping would not remove a NaN.
float quantizeAxis(float value) {
  if (!std::isfinite(value)) return 0;
  return std::strtof(formatAxis(std::clamp(value, -1.0f, 1.0f)).c_str(), nullptr);
}

// Skips hidden or disabled buttons of the same name, so a shown one later in the list is still
// found.
Button* findShownButton(World& world, std::string_view name) {
  for (Button* b : world.findObjectsOfType<Button>())
    if (b->gameObject().name() == name && b->shown() && b->enabled()) return b;
  return nullptr;
}

WindowInput::~WindowInput() {
  for (auto& [id, pad] : controllers_) SDL_GameControllerClose(pad);
}

void WindowInput::setScreen(Vec2 pixels, Vec2 windowUnits) {
  pixels_ = pixels;
  units_ = windowUnits;
}

// Mouse events come in window units, which differ from pixels on high-density displays: with 1280
// units across 2560 pixels, x 100 becomes 200. Before a size is set the scale is 1.
Vec2 WindowInput::toPixels(float x, float y) const {
  float sx = units_.x > 0 ? pixels_.x / units_.x : 1, sy = units_.y > 0 ? pixels_.y / units_.y : 1;
  return {x * sx, y * sy};
}

void WindowInput::openControllers() {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    logWarning(std::string("game pads are not available: ") + SDL_GetError());
    return;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    if (SDL_GameController* pad = SDL_GameControllerOpen(i)) {
      SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
      if (!controllers_.count(id)) controllers_[id] = pad;
    }
  }
}

// Only queued: the button is pressed in the next inputStep. The queue holds a Ref, so a button
// destroyed before then is skipped.
void WindowInput::queuePress(Button& button) {
  presses_.emplace_back(&button);
}

void WindowInput::queueAction(const std::string& action) {
  pressGroups_.push_back({action});
}

// --- events ----------------------------------------------------------------------------------

bool WindowInput::handleEvent(const SDL_Event& e, World& world) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // the finger events carry it
      pointerDown(world, kMousePointer,
                  toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), true,
                  e.button.button);
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID) return true;
      if (e.button.button == SDL_BUTTON_LEFT)
        pointerUp(world, kMousePointer,
                  toPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      world.input().pointer = toPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      pointerMove(kMousePointer, world.input().pointer);
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions of the window, so they scale by the pixel size
      // directly and do not go through toPixels.
      Vec2 p{e.tfinger.x * pixels_.x, e.tfinger.y * pixels_.y};
      auto id = static_cast<std::int64_t>(e.tfinger.fingerId) & 0x7fffffffffffffffLL;
      if (e.type == SDL_FINGERDOWN) {
        // Before the hit test: the touch that brings the controls back also presses what it lands on.
        use(world, InputDevice::Touch);
        pointerDown(world, id, p, false, 0);
      } else if (e.type == SDL_FINGERMOTION)
        pointerMove(id, p);
      else
        pointerUp(world, id, p);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      keyChange(world, e.key.keysym.sym, e.type == SDL_KEYDOWN, e.key.repeat != 0);
      return true;
    case SDL_CONTROLLERDEVICEADDED: {
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        // A pad that openControllers already opened can be announced again. SDL counts the opens
        // of a pad, so this close only undoes the extra one.
        if (controllers_.count(id)) {
          SDL_GameControllerClose(pad);
        } else {
          controllers_[id] = pad;
          switch (SDL_GameControllerGetType(pad)) {
            case SDL_CONTROLLER_TYPE_PS3:
            case SDL_CONTROLLER_TYPE_PS4:
            case SDL_CONTROLLER_TYPE_PS5:
              world.input().setPadStyle(PadStyle::PlayStation);
              break;
            case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
              world.input().setPadStyle(PadStyle::Nintendo);
              break;
            default:
              world.input().setPadStyle(PadStyle::Xbox);
              break;
          }
          const char* name = SDL_GameControllerName(pad);
          logInfo(std::string("game pad connected: ") + (name ? name : "unnamed"));
        }
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      auto it = controllers_.find(e.cdevice.which);
      if (it != controllers_.end()) {
        SDL_GameControllerClose(it->second);
        controllers_.erase(it);
        // No release events follow from a pad that is gone; without this reset its last stick
        // position would keep the player walking.
        padStick_ = {};
        padTriggerRun_ = false;
        heldPad_.clear();
        logInfo("game pad disconnected");
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // The raw range is -32768 to 32767, so full deflection one way comes out slightly below -1
      // and needs the clamp.
      float v = static_cast<float>(e.caxis.value) / 32767.0f;
      v = std::clamp(v, -1.0f, 1.0f);
      // A stick resting near its centre drifts; only a clear push says the pad is in use.
      if (std::fabs(v) > 0.5f) use(world, InputDevice::Pad);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
        padStick_.x = v;
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        padStick_.y = -v;  // pads report down as positive
      else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ||
               e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
        padTriggerRun_ = v > 0.5f;
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Null for a button SDL has no name for, which is ignored. These names are what the
      // bindings' pad buttons are compared with.
      if (const char* name =
              SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
        padButton(world, name, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    default:
      return false;
  }
}

void WindowInput::pointerDown(World& world, std::int64_t id, Vec2 p, bool mouse, int mouseButton) {
  if (mouse) {
    world.input().pointer = p;
    world.input().pointerDown = true;
    if (mouseButton == SDL_BUTTON_RIGHT) {
      // The right button punches wherever it lands. It gets no entry in pointers_, so it neither
      // presses buttons nor drags a stick.
      queueAction(action::kPunch);
      return;
    }
    if (mouseButton != SDL_BUTTON_LEFT) return;
  } else if (pointers_.empty()) {
    world.input().pointer = p;
    world.input().pointerDown = true;
  }
  Pointer ptr;
  ptr.mouse = mouse;
  std::vector<Button*> hits = ui::buttonsAt(world, p, pixels_, safeInsetsFor(pixels_));
  if (!hits.empty()) {
    // The list runs from bottom to top, so the last one is what the player sees in front. The
    // press itself waits for the release in pointerUp.
    ptr.pressed = hits.back();
  } else if (Joystick* stick = stickAt(world, p, pixels_)) {
    ptr.joystick = stick;
    draggedStick_ = stick;
    touchDragging_ = true;
    dragStick(*stick, p);
  } else if (mouse) {
    // A click on the street itself throws a punch.
    queueAction(action::kPunch);
  }
  // Stored even when nothing was hit, because pointerUp clears the input's pointerDown only once
  // no pointer is left.
  pointers_[id] = ptr;
}

void WindowInput::pointerMove(std::int64_t id, Vec2 p) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  if (Joystick* stick = it->second.joystick.get()) dragStick(*stick, p);
}

void WindowInput::pointerUp(World& world, std::int64_t id, Vec2 p) {
  auto it = pointers_.find(id);
  if (it != pointers_.end()) {
    // Copied first, as erasing the entry destroys the original.
    Pointer ptr = it->second;
    pointers_.erase(it);
    if (ptr.joystick) {
      releasedStick_ = ptr.joystick;
      // If another finger has since taken a different stick, that drag goes on and only this stick
      // is released.
      if (draggedStick_ == ptr.joystick) {
        draggedStick_ = nullptr;
        touchDragging_ = false;
        touchStick_ = {};
      }
    } else if (Button* down = ptr.pressed.get()) {
      std::vector<Button*> hits = ui::buttonsAt(world, p, pixels_, safeInsetsFor(pixels_));
      // A press counts only if the same button is still on top at the release point; sliding off
      // before letting go cancels it.
      if (!hits.empty() && hits.back() == down) queuePress(*down);
    }
  }
  if (pointers_.empty()) world.input().pointerDown = false;
}

// Measures from the stick's centre in units of half its shorter side, with up positive. On a
// 200x200 stick, 50 pixels to the right gives (0.5, 0), and 300 pixels is cut to (1, 0).
void WindowInput::dragStick(Joystick& stick, Vec2 p) {
  Rect r = stick.screenRect(pixels_, safeInsetsFor(pixels_));
  float radius = std::max(1.0f, std::min(r.w, r.h) * 0.5f);
  Vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  Vec2 v = clampLength({(p.x - c.x) / radius, (c.y - p.y) / radius});
  touchStick_ = {quantizeAxis(v.x), quantizeAxis(v.y)};
}

namespace {
// The actions `name` (a key or a pad button) is bound to. With Shift held, bindings written "Shift+..."
// win over the plain ones.
std::vector<const ActionBinding*> boundTo(const Bindings& table, const std::string& name, bool keys,
                                          bool shift) {
  std::vector<const ActionBinding*> plain, shifted;
  for (const ActionBinding& a : table.actions)
    for (const std::string& k : keys ? a.keys : a.padButtons) {
      if (k == name) plain.push_back(&a);
      if (keys && shift && k == "Shift+" + name) shifted.push_back(&a);
    }
  // Falls back to the plain bindings, so a key without a "Shift+" binding of its own still works
  // while Shift is held to run.
  return shifted.empty() ? plain : shifted;
}

// These actions are read as a state each frame through held(), so their presses and releases are
// never queued.
bool isHeldAction(const ActionBinding& a) {
  const std::string& n = a.action;
  return n == action::kRun || n == action::kMoveUp || n == action::kMoveDown || n == action::kMoveLeft ||
         n == action::kMoveRight;
}

// Keeps each name at most once: auto-repeat sends further downs for a held key, and a single
// release must remove it.
void setHeld(std::vector<std::string>& held, const std::string& name, bool down) {
  auto it = std::find(held.begin(), held.end(), name);
  if (down && it == held.end()) held.push_back(name);
  if (!down && it != held.end()) held.erase(it);
}
}  // namespace

bool WindowInput::held(const Bindings& table, std::string_view name) const {
  const ActionBinding* a = table.find(name);
  if (!a) return false;
  for (const std::string& k : a->keys)
    if (std::find(heldKeys_.begin(), heldKeys_.end(), k) != heldKeys_.end()) return true;
  for (const std::string& b : a->padButtons)
    if (std::find(heldPad_.begin(), heldPad_.end(), b) != heldPad_.end()) return true;
  return false;
}

void WindowInput::keyChange(World& world, SDL_Keycode key, bool down, bool repeat) {
  const char* raw = SDL_GetKeyName(key);
  if (!raw || !*raw) return;
  const std::string name = raw;
  // Only a fresh press switches the device in use. Letting go of a key after moving to a pad or a
  // finger does not switch it back.
  if (down && !repeat) use(world, InputDevice::Keyboard);
  // A key being chosen for an action stands for nothing yet.
  if (down && !repeat && world.input().offerCapture(InputDevice::Keyboard, name)) return;
  const Bindings& table = world.input().bindings();
  // Comes after the capture check, so a key taken for a binding does not also start moving the
  // player.
  setHeld(heldKeys_, name, down);
  if (!down) {
    // Let go of whatever the key stood for, with or without Shift.
    for (bool shifted : {false, true})
      for (const ActionBinding* a : boundTo(table, name, true, shifted))
        if (!isHeldAction(*a)) releases_.push_back(a->action);
    return;
  }
  // Auto-repeat leaves the key held but must not fire the action again.
  if (repeat) return;
  const bool shift = std::find_if(heldKeys_.begin(), heldKeys_.end(), [](const std::string& k) {
                       return k == "Left Shift" || k == "Right Shift";
                     }) != heldKeys_.end();
  // All the actions of one key press travel as one group, so that deliver can choose among those
  // that have a HUD button.
  std::vector<std::string> pressed;
  for (const ActionBinding* a : boundTo(table, name, true, shift))
    if (!isHeldAction(*a)) pressed.push_back(a->action);
  if (!pressed.empty()) pressGroups_.push_back(std::move(pressed));
}

void WindowInput::padButton(World& world, const char* raw, bool down) {
  const std::string name = raw;
  if (down) use(world, InputDevice::Pad);
  // As with keys, a press taken by the capture returns before the button is marked as held.
  if (down && world.input().offerCapture(InputDevice::Pad, name)) return;
  std::vector<std::string> pressed;
  for (const ActionBinding* a : boundTo(world.input().bindings(), name, false, false)) {
    if (isHeldAction(*a)) continue;
    if (down) pressed.push_back(a->action);
    if (!down) releases_.push_back(a->action);
  }
  setHeld(heldPad_, name, down);
  if (!pressed.empty()) pressGroups_.push_back(std::move(pressed));
}

Vec2 WindowInput::combinedAxes(const Bindings& table) const {
  auto dir = [&](const char* a) { return held(table, a) ? 1.0f : 0.0f; };
  // Opposite keys cancel out: left and right together give 0.
  Vec2 keys{dir(action::kMoveRight) - dir(action::kMoveLeft), dir(action::kMoveUp) - dir(action::kMoveDown)};
  // The dead zone applies to the length of the whole push, not to each axis, so a firm push keeps
  // its small sideways part. A rest position of (0.15, 0.1) has length 0.18 and counts as none.
  Vec2 pad = padStick_.length() < kPadDeadZone ? Vec2{} : padStick_;
  Vec2 sum = keys + pad + (touchDragging_ ? touchStick_ : Vec2{});
  // Devices add up and each axis is then limited: a right key with the stick at 0.5 gives 1.5, cut
  // to 1.
  return {quantizeAxis(std::clamp(sum.x, -1.0f, 1.0f)), quantizeAxis(std::clamp(sum.y, -1.0f, 1.0f))};
}

void WindowInput::deliver(World& world, const std::vector<std::string>& group) {
  Input& in = world.input();
  std::vector<const ActionBinding*> onScreen;
  for (const std::string& name : group) {
    const ActionBinding* a = in.bindings().find(name);
    // Actions without a HUD button, or missing from the table, go to the input at once, every one
    // of them; the others compete for the one press below.
    if (a && !a->hudButton.empty()) {
      onScreen.push_back(a);
    } else {
      in.pressButton(name);
      record("input " + name);
    }
  }
  if (onScreen.empty()) return;
  // One press, one on-screen action: the first whose button can be pressed now, else the last one shown.
  const ActionBinding* chosen = nullptr;
  // Takes the first action whose button can be pressed now. If none can, the last shown one is
  // kept, so the press still reaches a button that is on screen but not ready.
  for (const ActionBinding* a : onScreen) {
    Button* b = findShownButton(world, a->hudButton);
    if (b && b->interactable) {
      chosen = a;
      break;
    }
    if (b) chosen = a;
  }
  if (!chosen) chosen = onScreen.front();
  // One press is one action: a key stands for its HUD button while that is on screen (pressed where a
  // finger would press it, so the special attack's cover takes it while the attack recharges), and for
  // the named input button otherwise.
  if (Button* b = findShownButton(world, chosen->hudButton)) {
    // Not recorded here: the button loop in inputStep writes a click line once the press has been
    // taken.
    presses_.emplace_back(&ui::topmostOver(world, *b, pixels_, safeInsetsFor(pixels_)));
    return;
  }
  in.pressButton(chosen->action);
  record("input " + chosen->action);
}

// --- the frame's input step ------------------------------------------------------------------

void WindowInput::inputStep(World& world) {
  Input& in = world.input();
  // Written before the frame's presses, so a replay has switched device by the time they arrive.
  if (recordedDevice_ != in.device()) {
    record(std::string("device ") + deviceName(in.device()));
    recordedDevice_ = in.device();
  }

  // Named buttons and their HUD buttons.
  auto groups = std::move(pressGroups_);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly. Working on the
  // moved copy also lets a press queue new ones for the next frame.
  pressGroups_.clear();
  for (const auto& group : groups) deliver(world, group);
  // Releases follow presses, so a key tapped within a single frame is still seen as pressed first.
  for (const std::string& name : releases_) in.releaseButton(name);
  releases_.clear();

  // Buttons released over the button they went down on.
  auto presses = std::move(presses_);
  presses_.clear();
  for (Ref<Button>& ref : presses) {
    Button* b = ref.get();
    if (!b) continue;
    // Read before the press, which may remove the button or its scene.
    std::string path = b->gameObject().path();
    if (b->press()) record("click " + path);
  }

  // The touch stick.
  if (Joystick* released = releasedStick_.get()) {
    // The released stick is zeroed before the dragged one is written, so a stick let go and
    // grabbed again within one frame ends up with the new drag's value.
    released->value = {};
    released->dragging = false;
    if (TouchControls* tc = controlsFor(world, released->gameObject())) tc->stick = {};
  }
  releasedStick_ = nullptr;
  if (Joystick* stick = draggedStick_.get()) {
    stick->value = touchStick_;
    stick->dragging = true;
    if (TouchControls* tc = controlsFor(world, stick->gameObject())) tc->stick = touchStick_;
  } else if (touchDragging_) {
    touchDragging_ = false;  // the stick went away with its scene
    touchStick_ = {};
  }

  // Axes from every device together.
  // Written when they change, so that a scenario's axis holds in a window until a device moves.
  Vec2 axes = combinedAxes(in.bindings());
  // An empty lastAxes_ forces both axes out on the first frame. Exact comparison is enough, since
  // the values are already rounded to three decimals.
  if (!lastAxes_ || lastAxes_->x != axes.x) {
    in.setAxis("Horizontal", axes.x);
    record("axis Horizontal " + formatAxis(axes.x));
  }
  if (!lastAxes_ || lastAxes_->y != axes.y) {
    in.setAxis("Vertical", axes.y);
    record("axis Vertical " + formatAxis(axes.y));
  }
  lastAxes_ = axes;

  // Running: Shift or a pad's shoulder or trigger; a touch stick pushed to its rim runs by itself.
  bool runHeld = held(in.bindings(), action::kRun) || padTriggerRun_;
  // Pressed again on each frame it is held, but released only once, on the frame it ends; a Run
  // pressed by something else is not released here.
  if (runHeld)
    in.pressButton("Run");
  else if (runHeldSent_)
    in.releaseButton("Run");
  runHeldSent_ = runHeld;
  // A replay taps the button each frame it is held, which holds it for that frame.
  if (runHeld || (touchDragging_ && touchStick_.length() > kTouchRunAmount)) record("input Run");
}

// Forgets all that refers to the scene's objects. Held keys, pad state and queued action presses
// stay, so a player who keeps a key down goes on moving in the next scene.
void WindowInput::sceneUnloading(World&) {
  // Pointers that went down on the old scene's buttons do not carry over.
  pointers_.clear();
  presses_.clear();
  draggedStick_ = nullptr;
  releasedStick_ = nullptr;
  touchDragging_ = false;
  touchStick_ = {};
}

}  // namespace rumble
