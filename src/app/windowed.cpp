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
#include "app/script.h"
#include "engine/audio/audio_system.h"
#include "engine/render/input_recorder.h"
#include "engine/render/renderer.h"
#include "engine/render/settings_panel.h"
#include "engine/render/window.h"
#include "engine/render/window_input.h"
#include "engine/storage/settings.h"
#include "engine/storage/sqlite_store.h"
#include "engine/ui/navigator.h"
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

}  // namespace

int runWindowed(const AppOptions& options) {
  const bool screenshot = !options.screenshot.empty();
  const bool recording = !options.record.empty();
  Script script;
  if (!options.script.empty()) {
    std::string err;
    if (!Script::load(options.script, script, &err)) {
      logError(err);
      return 2;
    }
  }
  // A recording that cannot be written is refused before the window opens, not found missing afterwards.
  std::ofstream recordFile;
  if (recording) {
    recordFile.open(options.record);
    if (!recordFile) {
      logError("cannot write the recording " + options.record + ": " + std::strerror(errno));
      return 2;
    }
  }
  // Screenshots, recordings and scripted runs use the fixed frame duration: the same input, the same frames.
  const bool fixedStep = screenshot || recording || !script.lines.empty();

  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  log::setFile((std::filesystem::path(dataDir) / "rumble.log").string());
  const std::string settingsPath = Settings::pathIn(dataDir);
  Settings settings = Settings::load(settingsPath);

  WindowConfig wc;
  wc.width = options.width;
  wc.height = options.height;
  wc.fullscreen = (options.fullscreen || settings.fullscreen) && !screenshot;
  std::string error;
  std::unique_ptr<Window> window = Window::open(wc, &error);
  if (!window) {
    logError("cannot open the game window: " + error);
    log::setFile("");
    return 1;
  }
  logInfo("window: " + window->glDescription());

  int code = 0;
  {
    World world(WorldConfig{options.seed});
    bootGame(world, options);
    installAudio(world, !screenshot);
    AudioSystem* audio = world.system<AudioSystem>();
    auto inputOwned = std::make_unique<WindowInput>();
    WindowInput* input = inputOwned.get();
    world.addSystem(std::move(inputOwned));
    input->openControllers();
    // A desktop player starts on the keyboard; a touch or a pad takes over when used.
    world.input().setDevice(InputDevice::Keyboard);

    std::unique_ptr<Renderer> renderer = Renderer::create();
    if (!renderer) {
      shutDownServices();
      log::setFile("");
      return 1;
    }

    const bool software = window->softwareRenderer();
    if (software && settings.quality == "auto")
      logInfo("render: drawing on the CPU, so the automatic quality is low (no shadows, half-size picture)");
    int frameCap = 60;
    auto apply = [&](const Settings& s) {
      if (audio) {
        audio->setMusicVolume(s.musicVolume);
        audio->setEffectsVolume(s.effectsVolume);
      }
      if (!screenshot) window->setFullscreen(s.fullscreen);
      renderer->setQuality(qualityFor(s, software));
      frameCap = s.frameCap == 30 ? 30 : 60;
    };
    apply(settings);
    SettingsPanel::bind({&settings, settingsPath, apply});

    std::unique_ptr<InputRecorder> recorder;
    if (recording) {
      recorder = std::make_unique<InputRecorder>(recordFile);
      input->onRecord = [&](const std::string& line) { recorder->line(line); };
    }

    auto refreshScreen = [&] {
      input->setScreen(window->drawableSize(), window->windowSize());
      if (auto* nav = world.system<UiNavigator>()) nav->setScreen(window->drawableSize());
    };
    refreshScreen();

    if (!world.loadSceneNow(firstScene(options))) code = 2;

    // Losing focus or going to the background pauses the level (its pause button, when shown) and mutes.
    auto background = [&](bool away) {
      if (screenshot) return;
      if (audio) audio->setMuted(away);
      if (away)
        if (const ActionBinding* p = world.input().bindings().find(action::kPause))
          if (Button* pause = findShownButton(world, p->hudButton)) input->queuePress(*pause);
    };

    std::uint64_t frames = 0;
    // A screen that stays the same is not drawn again: after kStillFrames identical pictures the loop
    // only works out what it would draw (no drawing, no swap) and sleeps until input or the next tick.
    constexpr int kStillFrames = 30;
    int stillFrames = 0;
    bool forceDraw = true;
    std::uint64_t drawnFrames = 0, skippedFrames = 0;
    std::vector<float> frameMs;  // between the starts of frames drawn one after the other
    Uint64 lastDrawnStart = 0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Bot bot(options.novice ? Bot::Skill::Novice : Bot::Skill::Skilled);
    bool botOn = options.bot;
    // One frame of the window: events, the world's frame, the picture, pacing. False when the run ends.
    auto stepOnce = [&]() -> bool {
      const Uint64 frameStart = SDL_GetPerformanceCounter();
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
          return false;
        } else if (e.type == SDL_WINDOWEVENT) {
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            background(true);
          else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            background(false);
          else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_RESIZED)
            refreshScreen();
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
              e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            forceDraw = true;
        } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
          background(true);
        } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
          background(false);
        } else if (e.type == SDL_KEYDOWN && !e.key.repeat &&
                   (e.key.keysym.sym == SDLK_F11 ||
                    (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
          settings.fullscreen = !settings.fullscreen;
          settings.save(settingsPath);
          apply(settings);
        } else {
          input->handleEvent(e, world);
        }
      }
      refreshScreen();

      double dt = options.dt;
      if (!fixedStep) {
        const Uint64 now = SDL_GetPerformanceCounter();
        dt = std::min(0.1, static_cast<double>(now - last) / freq);
        last = now;
      }
      if (botOn) bot.step(world);
      world.frame(dt);
      if (recorder) recorder->frameDone();
      ++frames;

      const bool shotNow = screenshot && world.clock().realTime() + 1e-9 >= options.screenshotAt;
      const Vec2 pixels = window->drawableSize();
      bool draw = !screenshot || shotNow;  // a screenshot run only needs the picture of its last frame
      if (draw && !screenshot && !forceDraw && stillFrames >= kStillFrames)
        draw = renderer->signature(world, pixels) != renderer->lastSignature();
      forceDraw = false;
      if (draw) {
        const std::uint64_t before = renderer->lastSignature();
        renderer->render(world, pixels);
        stillFrames = renderer->lastSignature() == before ? stillFrames + 1 : 0;
        if (frameMs.size() >= 36000)
          frameMs.erase(frameMs.begin(), frameMs.begin() + 18000);  // the last minutes
        if (lastDrawnStart)
          frameMs.push_back(
              static_cast<float>(static_cast<double>(frameStart - lastDrawnStart) / freq * 1000));
        lastDrawnStart = frameStart;
        ++drawnFrames;
      } else {
        lastDrawnStart = 0;
        ++skippedFrames;
      }
      if (shotNow) {
        int w = 0, h = 0;
        std::vector<std::uint8_t> px = window->readPixels(w, h);
        code = writePng(options.screenshot, w, h, px) ? 0 : 1;
        if (code == 0) logInfo("screenshot written to " + options.screenshot);
        return false;
      }
      if (draw) window->swap();

      if (options.frames && frames >= *options.frames) return false;
      if (Services::app().quitRequested()) return false;
      if (!screenshot) {
        // Pace to the frame cap (recordings to their frame duration).
        const double target = recording ? options.dt : 1.0 / frameCap;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - frameStart) / freq;
        if (spent < target) {
          const auto ms = static_cast<int>((target - spent) * 1000.0);
          // A still screen wakes at once for a key, a button, the mouse or a pad.
          if (draw)
            SDL_Delay(static_cast<Uint32>(ms));
          else
            SDL_WaitEventTimeout(nullptr, ms);
        }
      }
      return true;
    };
    if (code == 0) {
      if (!script.lines.empty()) {
        ScriptRunner runner(world, script, options.dt);
        runner.onBot = [&](bool on) { botOn = on; };
        runner.screen = input->screen();
        runner.safeInsets = safeInsetsFor(runner.screen);
        bool ended = false;
        int scriptCode = runner.run([&] { return !ended && (ended = !stepOnce(), !ended); });
        // The script's own outcome, unless a screenshot ended the run first.
        if (!(screenshot && ended)) code = scriptCode;
        // A screenshot still to come: run on until it is taken.
        while (screenshot && !ended && stepOnce()) {
        }
      } else {
        while (stepOnce()) {
        }
      }
    }
    if (!screenshot && drawnFrames > 0) {
      float median = 0;
      if (!frameMs.empty()) {
        std::nth_element(frameMs.begin(), frameMs.begin() + frameMs.size() / 2, frameMs.end());
        median = frameMs[frameMs.size() / 2];
      }
      char line[160];
      std::snprintf(line, sizeof line,
                    "window: %llu frames drawn (median %.1f ms apart), %llu not drawn as nothing changed",
                    static_cast<unsigned long long>(drawnFrames), median,
                    static_cast<unsigned long long>(skippedFrames));
      logInfo(line);
    }
    if (recorder) {
      recorder->finish();
      if (!recordFile.flush()) {
        logError("the recording " + options.record + " could not be written whole: " + std::strerror(errno));
        if (code == 0) code = 1;
      }
    }
    SettingsPanel::unbind();
    input->onRecord = nullptr;
  }
  // Workers stopped and services gone before the window and its libraries, and while the log file still
  // takes the last lines (progress that could not be saved).
  shutDownServices();
  window.reset();
  log::setFile("");
  return code;
}

}  // namespace rumble
