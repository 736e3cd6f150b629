// Frame time at 1280 x 720 on SDL's offscreen driver (on this machine, Mesa's llvmpipe; run it with
// LP_NUM_THREADS=2 taskset -c 0,1 for two cores). Two workloads:
//   BM_RenderFrame  a made-up street of a few hundred shapes (buildings, cars, 30 fighters, lamps, fire)
//                   under a HUD-like UI: the renderer alone
//   BM_RenderLevel  level 3 as the player sees it, the bot fighting: the whole frame, world and picture
// each at the high setting, without shadows, and at the low setting's half-size picture. Reports the
// median and 99th percentile frame in milliseconds, the CPU time of all threads per frame, the draw calls
// of a frame and the resident memory. RUMBLE_BENCH_QUICK=1 runs fewer frames; RUMBLE_BENCH_SHOT=PREFIX
// writes the pictures timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/bot.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "game/level/instructions.h"
#include "game/state/constants.h"
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {
namespace {

int buildScene(World& w) {
  int meshes = 0;
  auto mesh = [&](GameObject* parent, MeshShape s, Vec3 pos, Vec3 size, Color c, const char* pattern = "") {
    GameObject& o = w.createObject("M", parent);
    o.setLocalPosition(pos);
    auto& m = o.addComponent<MeshRenderer>(s, size, c);
    m.pattern = pattern;
    ++meshes;
    return &o;
  };
  // Where the game's follow camera sits: behind and above a fighter in the middle of the road.
  GameObject& cam = w.createObject("Camera");
  cam.setPosition({0, 6.5f, 10});
  cam.lookAt({0, 1, 2});
  cam.addComponent<Camera>();
  GameObject& sun = w.createObject("Sun");
  sun.setRotation(Quat::euler(-50, 35, 0));
  sun.addComponent<Light>();
  mesh(nullptr, MeshShape::Plane, {0, 0, 0}, {200, 1, 200}, {0.4f, 0.42f, 0.4f});
  mesh(nullptr, MeshShape::Box, {0, 0.01f, 0}, {200, 0.02f, 10}, {0.2f, 0.21f, 0.23f}, "road");
  for (int i = 0; i < 24; ++i) {
    float x = -60 + i * 5.2f;
    mesh(nullptr, MeshShape::Box, {x, 7, -16}, {5, 14 + (i % 4) * 3.0f, 8}, {0.5f, 0.55f, 0.62f},
         i % 2 ? "windows" : "bricks");
    mesh(nullptr, MeshShape::Box, {x, 5, 16}, {5, 10, 8}, {0.6f, 0.45f, 0.4f}, "windows");
  }
  for (int i = 0; i < 20; ++i) {
    GameObject* car = mesh(nullptr, MeshShape::Box, {-50 + i * 5.0f, 0.65f, (i % 2) ? 2.5f : -2.5f},
                           {4, 0.8f, 1.9f}, {0.8f, 0.2f + 0.03f * i, 0.15f});
    mesh(car, MeshShape::Box, {0, 0.7f, 0}, {2.2f, 0.7f, 1.7f}, {0.2f, 0.3f, 0.4f});
    for (float wx : {-1.3f, 1.3f})
      for (float wz : {-0.95f, 0.95f})
        mesh(car, MeshShape::Wheel, {wx, -0.3f, wz}, {0.3f, 0.7f, 0.7f}, {0.1f, 0.1f, 0.1f});
  }
  for (int i = 0; i < 30; ++i) {
    GameObject& f = w.createObject("Fighter");
    f.setPosition({-15 + (i % 10) * 3.0f, 0, -5.0f + (i / 10) * 4.0f});
    mesh(&f, MeshShape::Capsule, {0, 1, 0}, {0.8f, 1.6f, 0.8f}, {0.2f, 0.4f, 0.9f});
    mesh(&f, MeshShape::Sphere, {0, 2.05f, 0}, {0.5f, 0.5f, 0.5f}, {0.9f, 0.7f, 0.6f});
    mesh(&f, MeshShape::Capsule, {-0.5f, 1.2f, 0}, {0.25f, 0.8f, 0.25f}, {0.9f, 0.7f, 0.6f});
    mesh(&f, MeshShape::Capsule, {0.5f, 1.2f, 0}, {0.25f, 0.8f, 0.25f}, {0.9f, 0.7f, 0.6f});
  }
  for (int i = 0; i < 12; ++i) {
    GameObject* pole =
        mesh(nullptr, MeshShape::Cylinder, {-40 + i * 8.0f, 2, 5.5f}, {0.15f, 4, 0.15f}, {0.2f, 0.2f, 0.2f});
    mesh(pole, MeshShape::Sphere, {0, 2.1f, 0}, {0.4f, 0.4f, 0.4f}, {1, 0.9f, 0.6f});
    auto& l = w.createObject("L", pole).addComponent<Light>();
    l.kind = Light::Kind::Point;
    l.range = 8;
    mesh(nullptr, MeshShape::Cone, {-38 + i * 8.0f, 0.4f, 4.5f}, {0.5f, 0.8f, 0.5f}, {1, 0.5f, 0.1f});
  }
  w.createObject("Fire").addComponent<ParticleEffect>(ParticleEffect::Kind::Fire, 0.8f);
  w.createObject("Smoke").addComponent<ParticleEffect>(ParticleEffect::Kind::Smoke, 0.8f);
  // A HUD: bars, round buttons with icons and a few texts.
  GameObject& hud = w.createObject("HUD");
  hud.addComponent<Canvas>();
  for (int i = 0; i < 6; ++i) {
    GameObject& b = w.createObject("Btn", &hud);
    auto& img = b.addComponent<Image>(Color{0.22f, 0.56f, 0.93f, 1});
    img.layout = UiLayout::at({1, 1}, {130, 130}, {-60 - 150.0f * i, -60}, {1, 1});
    img.cornerRadius = 65;
    img.icon = "fist";
    b.addComponent<Button>().layout = img.layout;
  }
  for (int i = 0; i < 4; ++i) {
    GameObject& t = w.createObject("Text", &hud);
    auto& tx = t.addComponent<Text>("Street Rumble 01:45", 48);
    tx.layout = UiLayout::at({0.5f, 0}, {800, 80}, {0, 40.0f + 90 * i}, {0.5f, 0});
  }
  return meshes;
}

// CPU time of the whole process (every rasteriser thread) in milliseconds.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The process's resident memory in megabytes (Linux), or 0.
double residentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// What the GL driver took by itself (for llvmpipe, mostly LLVM) when the process opened its first window,
// before any shader of ours; later windows reuse what it loaded.
double driverMb = 0;
std::unique_ptr<Window> openWindow(const WindowConfig& cfg, std::string* err) {
  static bool first = true;
  const double before = residentMb();
  auto window = Window::open(cfg, err);
  if (first && window) {
    driverMb = residentMb() - before;
    first = false;
  }
  return window;
}

// The median and 99th percentile of the timed frames, the CPU time of all threads per frame (`cpuSpent` ms
// over the timed frames), the draw calls and meshes of a frame, and memory.
void reportFrames(benchmark::State& state, std::vector<double> ms, double cpuSpent, int drawCalls,
                  int meshes) {
  state.counters["cpu_ms"] = cpuSpent / static_cast<double>(std::max<std::size_t>(1, ms.size()));
  if (!ms.empty()) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  }
  state.counters["draw_calls"] = drawCalls;
  state.counters["meshes"] = meshes;
  state.counters["rss_mb"] = residentMb();
  state.counters["rss_driver_mb"] = driverMb;
}

// Arguments: shadows (0 or 1), render scale in percent.
void BM_RenderFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  log::setStderr(false);
  WindowConfig cfg;
  cfg.hidden = true;
  std::string err;
  auto window = openWindow(cfg, &err);
  if (!window) {
    state.SkipWithError(("no window: " + err).c_str());
    return;
  }
  auto renderer = Renderer::create();
  if (!renderer) {
    state.SkipWithError("no renderer");
    return;
  }
  RenderQuality q;
  q.shadows = state.range(0) != 0;
  q.renderScale = static_cast<float>(state.range(1)) / 100.0f;
  renderer->setQuality(q);
  World world;
  int meshes = buildScene(world);
  // The first frames compile the shader variants the software rasteriser needs; they are not timed.
  for (int i = 0; i < 20; ++i) {
    world.frame(1.0 / 60);
    renderer->render(world, window->drawableSize());
    window->swap();
  }
  gl::Finish();
  std::vector<double> ms;
  const double cpu0 = processCpuMs();
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    world.frame(1.0 / 60);
    renderer->render(world, window->drawableSize());
    gl::Finish();
    auto t1 = std::chrono::steady_clock::now();
    window->swap();
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  const double cpuSpent = processCpuMs() - cpu0;
  if (const char* shot = std::getenv("RUMBLE_BENCH_SHOT")) {
    // The picture the benchmark timed, to check that it shows the street.
    renderer->render(world, window->drawableSize());
    int w = 0, h = 0;
    std::vector<std::uint8_t> px = window->readPixels(w, h);
    writePng(
        std::string(shot) + (q.shadows ? "-shadows" : "-plain") + std::to_string(state.range(1)) + ".png", w,
        h, px);
  }
  reportFrames(state, ms, cpuSpent, renderer->lastStats().drawCalls, meshes);
  renderer.reset();
  window.reset();
  log::setStderr(true);
}
// High quality with and without shadows, and the low setting's picture (no shadows, half size).
BENCHMARK(BM_RenderFrame)
    ->Args({1, 100})
    ->Args({0, 100})
    ->Args({0, 50})
    ->ArgNames({"shadows", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(std::getenv("RUMBLE_BENCH_QUICK") ? 100 : 300);

// A normal level as a player sees it: level 3 (the harbour street, three opponents, traffic, parked cars)
// with the bot fighting, from the end of the briefing on: high, high without shadows, shadows or none at
// 60 % and the low setting (no shadows, half size). Each timed frame is the whole frame: the world's step
// and the picture, finished.
void BM_RenderLevel(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  log::setStderr(false);
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("rumble-bench-" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  WindowConfig cfg;
  cfg.hidden = true;
  std::string err;
  auto window = openWindow(cfg, &err);
  auto renderer = window ? Renderer::create() : nullptr;
  if (!window || !renderer) {
    state.SkipWithError(("no window or renderer: " + err).c_str());
    return;
  }
  RenderQuality q;
  q.shadows = state.range(0) != 0;
  q.renderScale = static_cast<float>(state.range(1)) / 100.0f;
  renderer->setQuality(q);
  std::vector<double> ms;
  double cpuSpent = 0;
  int drawCalls = 0, meshes = 0;
  {
    World world{WorldConfig{1}};
    AppOptions o;
    o.headless = true;
    o.dataDir = dir.string();
    bootGame(world, o);
    Bot bot;
    auto start = [&] {
      Constants::selectedLevel = 3;
      Constants::selectedCharacter = 0;
      world.loadSceneNow("GamePlay");
      for (int i = 0; i < 60 * 30; ++i) {
        world.frame(1.0 / 60);
        if (auto* ins = world.findObjectOfType<instructions>(); ins && ins->finished()) break;
      }
      for (int i = 0; i < 20; ++i) {  // the shader variants the street needs
        bot.step(world);
        world.frame(1.0 / 60);
        renderer->render(world, window->drawableSize());
        window->swap();
      }
      gl::Finish();
    };
    start();
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      bot.step(world);
      world.frame(1.0 / 60);
      renderer->render(world, window->drawableSize());
      gl::Finish();
      auto t1 = std::chrono::steady_clock::now();
      window->swap();
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      drawCalls = std::max(drawCalls, renderer->lastStats().drawCalls);
      meshes = renderer->lastStats().meshes;
      if (Constants::levelComplete) {
        state.PauseTiming();
        start();
        state.ResumeTiming();
      }
    }
    cpuSpent = processCpuMs() - cpu0;
    if (const char* shot = std::getenv("RUMBLE_BENCH_SHOT")) {
      renderer->render(world, window->drawableSize());
      int w = 0, h = 0;
      std::vector<std::uint8_t> px = window->readPixels(w, h);
      writePng(std::string(shot) + "-level" + (q.shadows ? "-shadows" : "-plain") +
                   std::to_string(state.range(1)) + ".png",
               w, h, px);
    }
  }
  reportFrames(state, ms, cpuSpent, drawCalls, meshes);
  renderer.reset();
  window.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  log::setStderr(true);
}
BENCHMARK(BM_RenderLevel)
    ->Args({1, 100})
    ->Args({0, 100})
    ->Args({1, 60})
    ->Args({0, 60})
    ->Args({0, 50})
    ->ArgNames({"shadows", "scale"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(std::getenv("RUMBLE_BENCH_QUICK") ? 200 : 600);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
