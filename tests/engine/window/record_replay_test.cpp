/*
 * Feeds a fixed run of SDL events to one world, keeps what its input delivers as script text, then
 * parses that text and runs it in a second world. The same function builds both scenes, and a log
 * sink gathers each run's lines for comparison. Hit lines carry the frame number, so a click
 * replayed a frame early or late fails the test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/script.h"
#include "engine/window/input_recorder.h"
#include "engine/window/window_input.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

// Logs what the game would react to: button presses, named buttons, axis changes.
class Reactor : public Component {
  RUMBLE_COMPONENT(Reactor)
 public:
  void Hit() { logError("hit at frame " + std::to_string(world().clock().frameCount())); }
  void update() override {
    Input& in = world().input();
    if (in.getButtonDown("Punch")) logError("punch");
    float h = in.getAxis("Horizontal");
    // Only changes are logged: D held over 23 frames gives one line, and its release another.
    if (h != lastH) logError("walk " + std::to_string(h));
    lastH = h;
  }
  static void reflect(Reflect<Reactor>& r) { r.op("Hit", &Reactor::Hit); }
  float lastH = 0;
};

void buildScene(World& w) {
  GameObject& cv = w.createObject("HUD");
  cv.addComponent<Canvas>();
  auto& r = w.createObject("Reactor").addComponent<Reactor>();
  GameObject& go = w.createObject("Go", &cv);
  auto& b = go.addComponent<Button>();
  // At 1280 x 720 these 300 units cover 200 pixels from the top left corner, so the click at (40,
  // 40) lands here.
  b.layout = UiLayout::at({0, 0}, {300, 300}, {}, {0, 0});
  b.bind(r, "Hit");
}

std::vector<std::string> capture(const std::function<void()>& run) {
  std::vector<std::string> lines;
  int id = log::addSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
  run();
  // The sink refers to the local list, so it must go before this function returns.
  log::removeSink(id);
  return lines;
}

SDL_Event keyEvent(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = k;
  return e;
}

// Fills the event union's button member, so it suits button events, not motion.
SDL_Event mouseEvent(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// A windowed session's keys, axes and button clicks, recorded, replay headless to the same log, line for
// line.
TEST(RecordReplay, TheReplayWritesTheSameLog) {
  const double dt = 1.0 / 60;
  std::stringstream script;
  std::vector<std::string> live = capture([&] {
    World w;
    w.registerScene("Test", buildScene);
    auto in = std::make_unique<WindowInput>();
    // The world takes ownership below; this pointer is good only while it lives.
    WindowInput* input = in.get();
    w.addSystem(std::move(in));
    input->setScreen({1280, 720}, {1280, 720});
    InputRecorder rec(script);
    input->onRecord = [&](const std::string& l) { rec.line(l); };
    w.loadSceneNow("Test");
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        w.frame(dt);
        rec.frameDone();
      }
    };
    frames(15);
    input->handleEvent(keyEvent(SDLK_d, true), w);
    frames(20);
    input->handleEvent(keyEvent(SDLK_j, true), w);
    frames(3);
    input->handleEvent(keyEvent(SDLK_j, false), w);
    input->handleEvent(keyEvent(SDLK_d, false), w);
    frames(7);
    input->handleEvent(mouseEvent(SDL_MOUSEBUTTONDOWN, 40, 40), w);
    input->handleEvent(mouseEvent(SDL_MOUSEBUTTONUP, 40, 40), w);
    frames(4);
    rec.finish();
  });
  // Walk, punch, walk back to zero and hit make four; without this, two empty logs would match.
  ASSERT_GE(live.size(), 4u) << script.str();
  ASSERT_NE(script.str().find("click "), std::string::npos) << script.str();

  Script parsed;
  std::string err;
  ASSERT_TRUE(Script::parse(script.str(), parsed, &err)) << err << "\n" << script.str();
  std::vector<std::string> replay = capture([&] {
    World w;
    w.registerScene("Test", buildScene);
    w.loadSceneNow("Test");
    // This world gets no WindowInput, so the script alone drives it.
    ScriptRunner runner(w, parsed, dt);
    runner.run([&] {
      w.frame(dt);
      return true;
    });
  });
  EXPECT_EQ(replay, live) << script.str();
}

}  // namespace
}  // namespace rumble::testing
