#include "engine/window/window_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kits.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

// Counts presses of the buttons it is bound to, and what the named buttons did in each frame.
class Probe : public Component {
  RUMBLE_COMPONENT(Probe)
 public:
  std::vector<std::string> presses;
  std::vector<std::string> downs;  // named buttons down in a frame, "frame:name"
  void Hit(const std::string& which) { presses.push_back(which); }
  void update() override {
    for (const char* n : {"Punch", "Kick", "Special", "Lift", "Throw", "Pause", "Run"})
      if (world().input().getButtonDown(n)) downs.push_back(n);
  }
  static void reflect(Reflect<Probe>& r) { r.op("Hit", &Probe::Hit); }
};

// Every action of the table that went down, frame by frame (running aside).
class AllDowns : public Component {
  RUMBLE_COMPONENT(AllDowns)
 public:
  std::vector<std::string> downs;
  void update() override {
    for (const ActionBinding& a : world().input().bindings().actions)
      if (world().input().getButtonDown(a.action) && a.action != "Run") downs.push_back(a.action);
  }
};

class WindowInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto in = std::make_unique<WindowInput>();
    input = in.get();
    world.addSystem(std::move(in));
    input->setScreen({1280, 720}, {1280, 720});
    GameObject& cv = world.createObject("HUD");
    cv.addComponent<Canvas>();
    probe = &world.createObject("Probe").addComponent<Probe>();
    // Canvas units at 1280 x 720 are two thirds of a pixel: a 300-unit button is 200 pixels.
    a = &button(cv, "A", {0, 0});
    b = &button(cv, "B", {1, 0});
    GameObject& tc = world.createObject("TouchControls", &cv);
    touch = &tc.addComponent<TouchControls>();
    GameObject& st = world.createObject("Stick", &tc);
    stick = &st.addComponent<Joystick>();
    stick->layout = UiLayout::at({0, 1}, {300, 300}, {}, {0, 1});  // 200 x 200 pixels, bottom left
    world.frame(1.0 / 60);
  }
  Button& button(GameObject& parent, const char* name, Vec2 anchor) {
    GameObject& o = world.createObject(name, &parent);
    auto& btn = o.addComponent<Button>();
    btn.layout = UiLayout::at(anchor, {300, 300}, {}, anchor);
    btn.bind(*probe, "Hit", name);
    return btn;
  }
  SDL_Event mouse(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = which;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x / 1280;
    e.tfinger.y = y / 720;
    return e;
  }
  SDL_Event key(SDL_Keycode k, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    return e;
  }
  void send(const SDL_Event& e) { input->handleEvent(e, world); }
  void padButton(SDL_GameControllerButton btn, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(btn);
    send(e);
  }
  void frame() { world.frame(1.0 / 60); }

  World world;
  WindowInput* input = nullptr;
  Probe* probe = nullptr;
  Button *a = nullptr, *b = nullptr;
  TouchControls* touch = nullptr;
  Joystick* stick = nullptr;
};

TEST_F(WindowInputTest, ButtonsPressOnReleaseOverTheButtonTheyWentDownOn) {
  struct Case {
    const char* name;
    Vec2 down, up;
    bool mouse;
    std::vector<std::string> want;
  } cases[] = {
      {"click inside", {50, 50}, {60, 60}, true, {"A"}},
      {"drag off to nothing", {50, 50}, {640, 360}, true, {}},
      {"drag onto another button", {50, 50}, {1230, 50}, true, {}},
      {"down on nothing, up on a button", {640, 360}, {50, 50}, true, {}},
      {"tap inside", {1200, 100}, {1210, 110}, false, {"B"}},
      {"tap dragged off", {1200, 100}, {900, 100}, false, {}},
  };
  for (const Case& c : cases) {
    probe->presses.clear();
    if (c.mouse) {
      send(mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(c.down.x), static_cast<int>(c.down.y)));
      send(mouse(SDL_MOUSEBUTTONUP, static_cast<int>(c.up.x), static_cast<int>(c.up.y)));
    } else {
      send(finger(SDL_FINGERDOWN, c.down.x, c.down.y));
      send(finger(SDL_FINGERUP, c.up.x, c.up.y));
    }
    EXPECT_TRUE(probe->presses.empty()) << c.name << ": pressed before the input step";
    frame();
    EXPECT_EQ(probe->presses, c.want) << c.name;
  }
}

TEST_F(WindowInputTest, HiddenAndDisabledButtonsAreNotPressed) {
  a->interactable = false;
  send(mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  send(mouse(SDL_MOUSEBUTTONUP, 50, 50));
  frame();
  EXPECT_TRUE(probe->presses.empty());
  a->interactable = true;
  send(mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  a->gameObject().setActive(false);  // hidden between down and up
  send(mouse(SDL_MOUSEBUTTONUP, 50, 50));
  frame();
  EXPECT_TRUE(probe->presses.empty());
}

TEST_F(WindowInputTest, HighDpiPointerPositionsAreScaledToPixels) {
  // Twice as many pixels as window units: the mouse at (560, 20) is at pixel (1120, 40), on B.
  input->setScreen({2560, 1440}, {1280, 720});
  send(mouse(SDL_MOUSEBUTTONDOWN, 1250, 20));
  send(mouse(SDL_MOUSEBUTTONUP, 1250, 20));
  frame();
  EXPECT_EQ(probe->presses, std::vector<std::string>{"B"});
}

TEST_F(WindowInputTest, DraggingTheStickMovesItAndTheTouchControls) {
  // The stick's base is 200 pixels across with its centre at (100, 620).
  send(finger(SDL_FINGERDOWN, 100, 620));
  send(finger(SDL_FINGERMOTION, 150, 620));
  frame();
  EXPECT_NEAR(stick->value.x, 0.5f, 1e-3);
  EXPECT_NEAR(stick->value.y, 0.0f, 1e-3);
  EXPECT_TRUE(stick->dragging);
  EXPECT_NEAR(touch->stick.x, 0.5f, 1e-3);
  EXPECT_NEAR(world.input().getAxis("Horizontal"), 0.5f, 1e-3);
  // Up the screen is up on the stick; far outside the base the length stays 1.
  send(finger(SDL_FINGERMOTION, 100, 200));
  frame();
  EXPECT_NEAR(stick->value.y, 1.0f, 1e-3);
  EXPECT_NEAR(stick->value.length(), 1.0f, 1e-3);
  EXPECT_NEAR(world.input().getAxis("Vertical"), 1.0f, 1e-3);
  // A second finger presses a button while the first keeps the stick.
  send(finger(SDL_FINGERDOWN, 1200, 100, 9));
  send(finger(SDL_FINGERUP, 1200, 100, 9));
  frame();
  EXPECT_EQ(probe->presses, std::vector<std::string>{"B"});
  EXPECT_TRUE(stick->dragging);
  send(finger(SDL_FINGERUP, 100, 200));
  frame();
  EXPECT_EQ(stick->value, Vec2{});
  EXPECT_FALSE(stick->dragging);
  EXPECT_EQ(touch->stick, Vec2{});
  EXPECT_EQ(world.input().getAxis("Vertical"), 0.0f);
}

TEST_F(WindowInputTest, EachPressOfAnyDeviceIsOneAction) {
  GameObject& cv = *world.find("HUD");
  float x = 0.2f;
  for (const char* n : {"PunchBtn", "KickBtn", "SpecialBtn", "LiftBtn", "ThrowBtn", "PauseBtn"}) {
    button(cv, n, {x, 0.5f}).layout.size = {150, 150};
    x += 0.12f;
  }
  auto pad = [&](SDL_GameControllerButton btn, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(btn);
    return e;
  };
  // Where the punch button is on screen, in pixels.
  const Rect punch = world.find("HUD/PunchBtn")->getComponent<Button>()->screenRect({1280, 720});
  const int px = static_cast<int>(punch.x + punch.w / 2), py = static_cast<int>(punch.y + punch.h / 2);
  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    const char* hud;  // the one HUD button pressed
  } cases[] = {
      {"key J", {key(SDLK_j, true), key(SDLK_j, false)}, "PunchBtn"},
      {"key K", {key(SDLK_k, true), key(SDLK_k, false)}, "KickBtn"},
      {"key L", {key(SDLK_l, true), key(SDLK_l, false)}, "SpecialBtn"},
      {"key E", {key(SDLK_e, true), key(SDLK_e, false)}, "LiftBtn"},
      {"key R", {key(SDLK_r, true), key(SDLK_r, false)}, "ThrowBtn"},
      {"key Escape", {key(SDLK_ESCAPE, true), key(SDLK_ESCAPE, false)}, "PauseBtn"},
      {"key P", {key(SDLK_p, true), key(SDLK_p, false)}, "PauseBtn"},
      {"pad A", {pad(SDL_CONTROLLER_BUTTON_A, true), pad(SDL_CONTROLLER_BUTTON_A, false)}, "PunchBtn"},
      {"pad B", {pad(SDL_CONTROLLER_BUTTON_B, true), pad(SDL_CONTROLLER_BUTTON_B, false)}, "KickBtn"},
      {"pad X", {pad(SDL_CONTROLLER_BUTTON_X, true), pad(SDL_CONTROLLER_BUTTON_X, false)}, "SpecialBtn"},
      {"pad Start",
       {pad(SDL_CONTROLLER_BUTTON_START, true), pad(SDL_CONTROLLER_BUTTON_START, false)},
       "PauseBtn"},
      {"mouse click on the button",
       {mouse(SDL_MOUSEBUTTONDOWN, px, py), mouse(SDL_MOUSEBUTTONUP, px, py)},
       "PunchBtn"},
      {"mouse right click", {mouse(SDL_MOUSEBUTTONDOWN, 640, 650, SDL_BUTTON_RIGHT)}, "PunchBtn"},
      {"mouse click on the street",
       {mouse(SDL_MOUSEBUTTONDOWN, 640, 650), mouse(SDL_MOUSEBUTTONUP, 640, 650)},
       "PunchBtn"},
      {"tap on the button",
       {finger(SDL_FINGERDOWN, static_cast<float>(px), static_cast<float>(py)),
        finger(SDL_FINGERUP, static_cast<float>(px), static_cast<float>(py))},
       "PunchBtn"},
  };
  for (const Case& c : cases) {
    probe->presses.clear();
    probe->downs.clear();
    for (const SDL_Event& e : c.events) send(e);
    frame();
    frame();
    EXPECT_EQ(probe->presses, std::vector<std::string>{c.hud}) << c.name;
    EXPECT_TRUE(probe->downs.empty()) << c.name << ": the HUD button and a named button would be two attacks";
  }

  // With the HUD button hidden (the fists while a car is carried) the key raises the named button alone.
  world.find("HUD/PunchBtn")->setActive(false);
  for (const SDL_Event& e : {key(SDLK_j, true), mouse(SDL_MOUSEBUTTONDOWN, 640, 650, SDL_BUTTON_RIGHT)}) {
    probe->presses.clear();
    probe->downs.clear();
    send(e);
    frame();
    EXPECT_EQ(probe->downs, std::vector<std::string>{"Punch"});
    EXPECT_TRUE(probe->presses.empty());
    send(key(SDLK_j, false));
    frame();
  }
}

TEST_F(WindowInputTest, ACoverOverAButtonTakesThePressOfEveryDevice) {
  GameObject& cv = *world.find("HUD");
  Button& special = button(cv, "SpecialBtn", {0.5f, 0.5f});
  GameObject& coverObject = world.createObject("Cover", &special.gameObject());
  auto& cover = coverObject.addComponent<Button>();
  cover.layout = UiLayout::fill();
  cover.bind(*probe, "Hit", "Cover");
  auto pad = [&](bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_X;
    return e;
  };
  const std::vector<std::vector<SDL_Event>> devices = {
      {key(SDLK_l, true), key(SDLK_l, false)},
      {pad(true), pad(false)},
      {mouse(SDL_MOUSEBUTTONDOWN, 640, 360), mouse(SDL_MOUSEBUTTONUP, 640, 360)},
      {finger(SDL_FINGERDOWN, 640, 360), finger(SDL_FINGERUP, 640, 360)},
  };
  for (bool covered : {true, false}) {
    coverObject.setActive(covered);
    for (std::size_t d = 0; d < devices.size(); ++d) {
      probe->presses.clear();
      probe->downs.clear();
      for (const SDL_Event& e : devices[d]) send(e);
      frame();
      EXPECT_EQ(probe->presses, std::vector<std::string>{covered ? "Cover" : "SpecialBtn"}) << "device " << d;
      EXPECT_TRUE(probe->downs.empty()) << "device " << d;
    }
  }
}

TEST_F(WindowInputTest, MovementKeysDriveTheAxesAndShiftRuns) {
  struct Case {
    std::vector<SDL_Keycode> held;
    float h, v;
  } cases[] = {{{SDLK_d}, 1, 0},
               {{SDLK_a}, -1, 0},
               {{SDLK_w}, 0, 1},
               {{SDLK_DOWN}, 0, -1},
               {{SDLK_a, SDLK_d}, 0, 0},
               {{SDLK_w, SDLK_RIGHT}, 1, 1},
               {{}, 0, 0}};
  for (const Case& c : cases) {
    for (SDL_Keycode k : c.held) send(key(k, true));
    frame();
    EXPECT_EQ(world.input().getAxis("Horizontal"), c.h);
    EXPECT_EQ(world.input().getAxis("Vertical"), c.v);
    for (SDL_Keycode k : c.held) send(key(k, false));
  }
  // An axis a scenario holds (a replayed recording in a window) stays until a device moves it.
  world.input().setAxis("Horizontal", 0.6f);
  frame();
  frame();
  EXPECT_EQ(world.input().getAxis("Horizontal"), 0.6f);
  send(key(SDLK_a, true));
  frame();
  EXPECT_EQ(world.input().getAxis("Horizontal"), -1.0f);
  send(key(SDLK_a, false));
  frame();
  EXPECT_EQ(world.input().getAxis("Horizontal"), 0.0f);
  send(key(SDLK_LSHIFT, true));
  frame();
  frame();
  EXPECT_TRUE(world.input().getButton("Run"));
  send(key(SDLK_LSHIFT, false));
  frame();
  EXPECT_FALSE(world.input().getButton("Run"));
}

TEST_F(WindowInputTest, PadButtonsAndStickMapLikeTheKeys) {
  GameObject& cv = *world.find("HUD");
  button(cv, "PunchBtn", {0.3f, 0.5f});
  button(cv, "ThrowBtn", {0.7f, 0.5f});
  auto pad = [&](SDL_GameControllerButton btn, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(btn);
    send(e);
  };
  pad(SDL_CONTROLLER_BUTTON_A, true);
  frame();
  pad(SDL_CONTROLLER_BUTTON_A, false);
  // Y lifts, or throws when only the throw button is offered.
  pad(SDL_CONTROLLER_BUTTON_Y, true);
  frame();
  pad(SDL_CONTROLLER_BUTTON_Y, false);
  EXPECT_TRUE(probe->downs.empty());
  EXPECT_EQ(probe->presses, (std::vector<std::string>{"PunchBtn", "ThrowBtn"}));

  auto axis = [&](SDL_GameControllerAxis ax, Sint16 v) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(ax);
    e.caxis.value = v;
    send(e);
  };
  axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the dead zone
  frame();
  EXPECT_EQ(world.input().getAxis("Horizontal"), 0.0f);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed away from the player: up
  frame();
  EXPECT_EQ(world.input().getAxis("Horizontal"), 1.0f);
  EXPECT_EQ(world.input().getAxis("Vertical"), 1.0f);
}

TEST_F(WindowInputTest, RecordsDeliveredInputAsScriptLines) {
  std::vector<std::string> lines;
  input->onRecord = [&](const std::string& l) { lines.push_back(l); };
  frame();  // the first frame states the axes
  lines.clear();
  send(mouse(SDL_MOUSEBUTTONDOWN, 50, 50));
  send(mouse(SDL_MOUSEBUTTONUP, 50, 50));
  send(key(SDLK_d, true));
  send(key(SDLK_j, true));
  frame();
  frame();  // nothing new: nothing recorded
  EXPECT_EQ(lines, (std::vector<std::string>{"device keyboard", "input UiRight", "input Punch", "click HUD/A",
                                             "axis Horizontal 1.000"}));
}

// The device in use follows the last key, pad button or touch; the mouse leaves it alone.
TEST_F(WindowInputTest, TheDeviceInUseFollowsThePlayer) {
  EXPECT_EQ(world.input().device(), InputDevice::Touch);
  send(key(SDLK_k, true));
  send(key(SDLK_k, false));
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Keyboard);
  send(mouse(SDL_MOUSEBUTTONDOWN, 640, 360));
  send(mouse(SDL_MOUSEBUTTONUP, 640, 360));
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Keyboard) << "the mouse changes nothing";
  padButton(SDL_CONTROLLER_BUTTON_B, true);
  padButton(SDL_CONTROLLER_BUTTON_B, false);
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Pad);
  send(finger(SDL_FINGERDOWN, 640, 360));
  send(finger(SDL_FINGERUP, 640, 360));
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Touch);
}

// While a keyboard or pad is in use the touch controls cannot be touched, but their buttons still take the
// keys; a touch brings them back.
TEST_F(WindowInputTest, TheTouchControlsStepAsideForKeysAndPads) {
  GameObject& punch = world.createObject("PunchBtn", world.find("HUD/TouchControls"));
  auto& punchBtn = punch.addComponent<Button>();
  punchBtn.layout = UiLayout::at({1, 1}, {300, 300}, {}, {1, 1});  // bottom right, 200 x 200 pixels
  punchBtn.bind(*probe, "Hit", "PunchBtn");
  EXPECT_EQ(world.input().device(), InputDevice::Touch);

  send(key(SDLK_k, true));
  send(key(SDLK_k, false));
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Keyboard);
  // The hidden controls are not under the pointer (a click there is a click on the street), and the hidden
  // stick cannot be dragged; J still presses the punch button.
  EXPECT_TRUE(ui::buttonsAt(world, {1180, 620}, {1280, 720}).empty());
  send(mouse(SDL_MOUSEBUTTONDOWN, 100, 620));
  send(mouse(SDL_MOUSEMOTION, 150, 620));
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Keyboard) << "the mouse changes nothing";
  EXPECT_FALSE(stick->dragging);
  send(mouse(SDL_MOUSEBUTTONUP, 150, 620));
  frame();
  probe->presses.clear();
  send(key(SDLK_j, true));
  frame();
  EXPECT_EQ(probe->presses, std::vector<std::string>{"PunchBtn"});
  send(key(SDLK_j, false));

  padButton(SDL_CONTROLLER_BUTTON_B, true);
  padButton(SDL_CONTROLLER_BUTTON_B, false);
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Pad);

  // A touch brings the controls back and presses what it lands on.
  probe->presses.clear();
  send(finger(SDL_FINGERDOWN, 1180, 620));
  send(finger(SDL_FINGERUP, 1180, 620));
  frame();
  EXPECT_EQ(world.input().device(), InputDevice::Touch);
  EXPECT_EQ(probe->presses, std::vector<std::string>{"PunchBtn"});
}

// One key or pad button may stand for several actions: a level's and a menu's.
TEST_F(WindowInputTest, SharedKeysRaiseEveryActionTheyStandFor) {
  struct Case {
    const char* name;
    std::vector<SDL_Keycode> keys;  // pressed in order, released in reverse
    std::vector<std::string> want;
  } cases[] = {
      {"Escape pauses and goes back", {SDLK_ESCAPE}, {"Pause", "Cancel"}},
      {"Enter presses", {SDLK_RETURN}, {"Submit"}},
      {"the arrows move and move the focus", {SDLK_UP}, {"UiUp"}},
      {"Tab moves the focus on", {SDLK_TAB}, {"UiNext"}},
      {"Shift+Tab moves it back", {SDLK_LSHIFT, SDLK_TAB}, {"UiPrevious"}},
  };
  auto& all = world.createObject("AllDowns").addComponent<AllDowns>();
  for (const Case& c : cases) {
    all.downs.clear();
    for (SDL_Keycode k : c.keys) send(key(k, true));
    frame();
    for (auto it = c.keys.rbegin(); it != c.keys.rend(); ++it) send(key(*it, false));
    frame();
    EXPECT_EQ(all.downs, c.want) << c.name;
  }
  // The same press twice in a row goes down twice: releases let go of the shifted meaning too.
  for (int i = 0; i < 2; ++i) {
    send(key(SDLK_LSHIFT, true));
    send(key(SDLK_TAB, true));
    frame();
    EXPECT_TRUE(world.input().getButton("UiPrevious"));
    send(key(SDLK_LSHIFT, false));
    send(key(SDLK_TAB, false));
    frame();
    EXPECT_FALSE(world.input().getButton("UiPrevious")) << "press " << i;
  }
}

// While a key is being chosen, the next key or pad button goes to the capture and raises nothing; the
// table's new key then stands for its action, and the old one no longer does.
TEST_F(WindowInputTest, ACaptureTakesTheNextPressAndTheNewKeyActs) {
  world.input().startCapture();
  send(key(SDLK_u, true));
  frame();
  send(key(SDLK_u, false));
  EXPECT_FALSE(world.input().capturing());
  auto got = world.input().takeCaptured();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->device, InputDevice::Keyboard);
  EXPECT_EQ(got->name, "U");
  EXPECT_TRUE(probe->downs.empty());

  world.input().startCapture();
  padButton(SDL_CONTROLLER_BUTTON_A, true);  // would punch
  frame();
  padButton(SDL_CONTROLLER_BUTTON_A, false);
  got = world.input().takeCaptured();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->device, InputDevice::Pad);
  EXPECT_EQ(got->name, "a");
  EXPECT_TRUE(probe->downs.empty());

  Bindings table = Bindings::defaults();
  table.find("Punch")->keys = {"U"};
  world.input().setBindings(table);
  for (SDL_Keycode k : {SDLK_j, SDLK_u}) {
    send(key(k, true));
    frame();
    send(key(k, false));
    frame();
  }
  EXPECT_EQ(probe->downs, std::vector<std::string>{"Punch"});
}

}  // namespace
}  // namespace rumble::testing
