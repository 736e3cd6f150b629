// The game in a window: SDL events -> the world's frame -> the picture -> swap, paced to the frame cap.
//   --screenshot FILE --at S  writes the frame at S seconds as a PNG and quits (fixed frame duration)
//   --record FILE             keeps the session's input as a scenario script (fixed frame duration)
//   --script FILE / --bot     a scenario or the simple player drives the window (with --screenshot, for
//                             pictures of any screen)
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/app.h"
#include "app/bot.h"
#include "app/frame_loop.h"
#include "app/script.h"
#include "engine/audio/audio_system.h"
#include "engine/render/renderer.h"
#include "engine/storage/settings.h"
#include "engine/storage/sqlite_store.h"
#include "engine/ui/navigator.h"
#include "engine/ui/settings_panel.h"
#include "engine/window/input_recorder.h"
#include "engine/window/window.h"
#include "engine/window/window_input.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble {

namespace {

RenderQuality qualityFor(const Settings& s, bool softwareRenderer) {
  RenderQuality q;
  q.shadows = s.shadows(softwareRenderer);
  // The low setting is for software rendering and slow phones: its picture is drawn at half size and
  // stretched.
  q.renderScale = s.renderScale(softwareRenderer);
  q.shadowMapSize = 1024;
  return q;
}

// One windowed run: everything it opens lives here, and each frame() is one frame of it.
class WindowedRun final : public FrameSource {
 public:
  explicit WindowedRun(const AppOptions& options)
      : options_(options),
        screenshot_(!options.screenshot.empty()),
        recording_(!options.record.empty()),
        bot_(options.novice ? Bot::Skill::Novice : Bot::Skill::Skilled) {}

  // Opens the window and the game. False (with the exit code in finish()) when the run cannot start.
  bool open();
  bool frame() override;
  double frameTarget() const override;
  bool lastFrameDrawn() const override { return drawn_; }
  int finish() override;
  World* world() override { return world_.get(); }

 private:
  // open(), in order: what the run reads and writes, the window, the game in it.
  bool openFiles();
  bool openWindow();
  bool startGame();
  // stepOnce(), in order: the events, the world's frame, the picture.
  bool stepOnce();
  bool pollEvents();
  double frameDuration();
  bool drawPicture(Uint64 frameStart, bool shotNow);
  void writeScreenshot();
  void apply(const Settings& s);
  void background(bool away);
  void refreshScreen();

  const AppOptions options_;  // a copy: in a browser the run outlives the caller
  const bool screenshot_;
  const bool recording_;
  bool fixedStep_ = false;
  Script script_;
  std::string settingsPath_;
  Settings settings_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<log::ClockScope> logClock_;  // this run's world stamps the log; it ends after the world
  std::unique_ptr<World> world_;
  AudioSystem* audio_ = nullptr;
  WindowInput* input_ = nullptr;
  std::unique_ptr<Renderer> renderer_;
  bool software_ = false;
  int frameCap_ = 60;
  std::ofstream recordFile_;
  std::unique_ptr<InputRecorder> recorder_;
  // A screen that stays the same is not drawn again: after kStillFrames identical pictures a frame only
  // works out what it would draw (no drawing, no swap) and the loop sleeps until input or the next tick.
  static constexpr int kStillFrames = 30;
  int stillFrames_ = 0;
  bool forceDraw_ = true;
  bool drawn_ = true;
  std::uint64_t drawnFrames_ = 0, skippedFrames_ = 0;
  std::vector<float> frameMs_;  // between the starts of frames drawn one after the other
  Uint64 lastDrawnStart_ = 0;
  std::unique_ptr<ScriptRunner> runner_;
  bool scriptDone_ = false;
  bool ended_ = false;  // a frame ended the run (a screenshot, a quit) while the script ran
  std::uint64_t frames_ = 0;
  Uint64 last_ = 0;
  double freq_ = 1;
  Bot bot_;
  bool botOn_ = false;
  int code_ = 0;
  bool opened_ = false;
};

void WindowedRun::refreshScreen() {
  input_->setScreen(window_->drawableSize(), window_->windowSize());
  if (auto* nav = world_->system<UiNavigator>()) nav->setScreen(window_->drawableSize());
}

bool WindowedRun::open() {
  return openFiles() && openWindow() && startGame();
}

bool WindowedRun::openFiles() {
  if (!options_.script.empty()) {
    std::string err;
    if (!Script::load(options_.script, script_, &err)) {
      logError(err);
      code_ = 2;
      return false;
    }
  }
  // A recording that cannot be written is refused before the window opens, not found missing afterwards.
  if (recording_) {
    recordFile_.open(options_.record);
    if (!recordFile_) {
      logError("cannot write the recording " + options_.record + ": " + std::strerror(errno));
      code_ = 2;
      return false;
    }
  }
  // Screenshots, recordings and scripted runs use the fixed frame duration: the same input, the same frames.
  fixedStep_ = screenshot_ || recording_ || !script_.lines.empty();
  return true;
}

bool WindowedRun::openWindow() {
  const std::string dataDir = options_.dataDir.empty() ? defaultDataDir() : options_.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
#ifndef __EMSCRIPTEN__  // a page's log is the browser's console
  log::setFile((std::filesystem::path(dataDir) / "rumble.log").string());
#endif
  settingsPath_ = Settings::pathIn(dataDir);
  settings_ = Settings::load(settingsPath_);

  WindowConfig wc;
  wc.title = "Street Rumble " RUMBLE_VERSION;
  wc.width = options_.width;
  wc.height = options_.height;
  wc.fullscreen = (options_.fullscreen || settings_.fullscreen) && !screenshot_;
  std::string error;
  window_ = Window::open(wc, &error);
  if (!window_) {
    logError("cannot open the game window: " + error);
    code_ = 1;
    return false;
  }
  logInfo("window: " + window_->glDescription());
  opened_ = true;
  return true;
}

bool WindowedRun::startGame() {
  world_ = std::make_unique<World>(WorldConfig{options_.seed});
  World& world = *world_;
  logClock_ = std::make_unique<log::ClockScope>([w = &world] { return w->clock().time(); });
  bootGame(world, options_, &settings_);
  installAudio(world, !screenshot_);
  audio_ = world.system<AudioSystem>();
  auto inputOwned = std::make_unique<WindowInput>();
  input_ = inputOwned.get();
  world.addSystem(std::move(inputOwned));
  input_->openControllers();
  // A desktop player starts on the keyboard (a phone's page on touch); a touch or a pad takes over when used.
  world.input().setDevice(pageOnTouchScreen() ? InputDevice::Touch : InputDevice::Keyboard);

  renderer_ = Renderer::create();
  if (!renderer_) {
    code_ = 1;
    return false;
  }

  software_ = window_->softwareRenderer();
  if (software_ && settings_.quality == "auto")
    logInfo("render: drawing on the CPU, so the automatic quality is low (no shadows, half-size picture)");
  apply(settings_);
  SettingsPanel::bind({&settings_, settingsPath_, [this](const Settings& s) { apply(s); }});

  if (recording_) {
    recorder_ = std::make_unique<InputRecorder>(recordFile_);
    input_->onRecord = [this](const std::string& line) { recorder_->line(line); };
  }
  refreshScreen();

  if (!world.loadSceneNow(firstScene(options_))) {
    code_ = 2;
    return false;
  }
  last_ = SDL_GetPerformanceCounter();
  freq_ = static_cast<double>(SDL_GetPerformanceFrequency());
  botOn_ = options_.bot;
  if (!script_.lines.empty()) {
    runner_ = std::make_unique<ScriptRunner>(world, script_, options_.dt);
    runner_->onBot = [this](bool on) { botOn_ = on; };
    runner_->screen = input_->screen();
    runner_->safeInsets = safeInsetsFor(runner_->screen);
  }
  return true;
}

void WindowedRun::apply(const Settings& s) {
  if (audio_) {
    audio_->setMusicVolume(s.musicVolume);
    audio_->setEffectsVolume(s.effectsVolume);
  }
  if (!screenshot_) window_->setFullscreen(s.fullscreen);
  renderer_->setQuality(qualityFor(s, software_));
  frameCap_ = s.frameCap == 30 ? 30 : 60;
}

// Losing focus or going to the background pauses the level (its pause button, when shown) and mutes.
void WindowedRun::background(bool away) {
  if (screenshot_) return;
  if (audio_) audio_->setMuted(away);
  if (away)
    if (const ActionBinding* p = world_->input().bindings().find(action::kPause))
      if (Button* pause = findShownButton(*world_, p->hudButton)) input_->queuePress(*pause);
}

// One frame of the window: events, the world's frame, the picture. False when the run ends.
bool WindowedRun::stepOnce() {
  World& world = *world_;
  const Uint64 frameStart = SDL_GetPerformanceCounter();
  if (!pollEvents()) return false;
  refreshScreen();

  const double dt = frameDuration();
  if (botOn_) bot_.step(world);
  world.frame(dt);
  if (recorder_) recorder_->frameDone();
  ++frames_;

  const bool shotNow = screenshot_ && world.clock().realTime() + 1e-9 >= options_.screenshotAt;
  drawn_ = drawPicture(frameStart, shotNow);
  if (shotNow) {
    writeScreenshot();
    return false;
  }
  if (drawn_) window_->swap();

  if (options_.frames && frames_ >= *options_.frames) return false;
  if (Services::app().quitRequested()) return false;
  return true;
}

// The window's events since the last frame. False when the window is closed.
bool WindowedRun::pollEvents() {
  World& world = *world_;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      return false;
    } else if (e.type == SDL_WINDOWEVENT) {
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        background(true);
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
        background(false);
      else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        refreshScreen();
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        forceDraw_ = true;
    } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
      background(true);
    } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
      background(false);
    } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
               (e.key.keysym.sym == SDLK_F11 ||
                (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
      settings_.fullscreen = !settings_.fullscreen;
      settings_.save(settingsPath_);
      apply(settings_);
    } else {
      input_->handleEvent(e, world);
    }
  }
  return true;
}

// The fixed step, or the wall time since the last frame (at most a tenth of a second).
double WindowedRun::frameDuration() {
  if (fixedStep_) return options_.dt;
  const Uint64 now = SDL_GetPerformanceCounter();
  const double dt = std::min(0.1, static_cast<double>(now - last_) / freq_);
  last_ = now;
  return dt;
}

// Draws the frame unless the screen would look as it does; true when it drew.
bool WindowedRun::drawPicture(Uint64 frameStart, bool shotNow) {
  World& world = *world_;
  const Vec2 pixels = window_->drawableSize();
  bool draw = !screenshot_ || shotNow;  // a screenshot run only needs the picture of its last frame
  if (draw && !screenshot_ && !forceDraw_ && stillFrames_ >= kStillFrames)
    draw = renderer_->signature(world, pixels) != renderer_->lastSignature();
  forceDraw_ = false;
  if (draw) {
    const std::uint64_t before = renderer_->lastSignature();
    renderer_->render(world, pixels);
    stillFrames_ = renderer_->lastSignature() == before ? stillFrames_ + 1 : 0;
    if (frameMs_.size() >= 36000)
      frameMs_.erase(frameMs_.begin(), frameMs_.begin() + 18000);  // the last minutes
    if (lastDrawnStart_)
      frameMs_.push_back(
          static_cast<float>(static_cast<double>(frameStart - lastDrawnStart_) / freq_ * 1000));
    lastDrawnStart_ = frameStart;
    ++drawnFrames_;
  } else {
    lastDrawnStart_ = 0;
    ++skippedFrames_;
  }
  return draw;
}

void WindowedRun::writeScreenshot() {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px = window_->readPixels(w, h);
  code_ = writePng(options_.screenshot, w, h, px) ? 0 : 1;
  if (code_ == 0) logInfo("screenshot written to " + options_.screenshot);
}

bool WindowedRun::frame() {
  if (!runner_ || scriptDone_) return stepOnce();
  if (runner_->advance([this] { return !ended_ && (ended_ = !stepOnce(), !ended_); })) return true;
  scriptDone_ = true;
  // The script's own outcome, unless a screenshot ended the run first.
  if (!(screenshot_ && ended_)) code_ = runner_->exitCode();
  // A screenshot still to come: run on until it is taken.
  return screenshot_ && !ended_;
}

double WindowedRun::frameTarget() const {
  if (screenshot_) return 0;
  // Recordings are paced to their frame duration, play to the frame cap.
  return recording_ ? options_.dt : 1.0 / frameCap_;
}

int WindowedRun::finish() {
  if (!screenshot_ && drawnFrames_ > 0) {
    float median = 0;
    if (!frameMs_.empty()) {
      std::nth_element(frameMs_.begin(), frameMs_.begin() + frameMs_.size() / 2, frameMs_.end());
      median = frameMs_[frameMs_.size() / 2];
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "window: %llu frames drawn (median %.1f ms apart), %llu not drawn as nothing changed",
                  static_cast<unsigned long long>(drawnFrames_), median,
                  static_cast<unsigned long long>(skippedFrames_));
    logInfo(line);
  }
  if (recorder_) {
    recorder_->finish();
    if (!recordFile_.flush()) {
      logError("the recording " + options_.record + " could not be written whole: " + std::strerror(errno));
      if (code_ == 0) code_ = 1;
    }
  }
  if (opened_) {
    SettingsPanel::unbind();
    if (input_) input_->onRecord = nullptr;
  }
  // The GL objects go while their context is still there; workers stopped and services gone before the
  // window and its libraries, and while the log file still takes the last lines (progress that could not
  // be saved).
  runner_.reset();
  renderer_.reset();
  world_.reset();
  logClock_.reset();
  if (opened_) shutDownServices();
  window_.reset();
  log::setFile("");
  return code_;
}

}  // namespace

int runWindowed(const AppOptions& options) {
  auto run = std::make_unique<WindowedRun>(options);
  if (!run->open()) return run->finish();
  return runFrameLoop(std::move(run));
}

}  // namespace rumble
