// Navigation mesh of the brawl street (200 x 60 ground, six buildings, six parked cars, 0.5 clearance):
// building it with Recast, and loading it from the memory and disk caches as a level load does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {
namespace {

struct StreetBox {
  float x, z, sx, sz, h;
};
// The same street as bench_brawl.
constexpr StreetBox kBoxes[] = {
    {-82, -25, 16, 10, 12}, {-58, 24, 12, 12, 9},   {-32, 25, 16, 10, 15},    {18, -26, 16, 8, 10},
    {58, 26, 16, 8, 14},    {88, -24, 16, 12, 11},  {-48, -3, 4.5f, 2, 1.5f}, {-18, 3, 4.5f, 2, 1.5f},
    {6, -3, 4.5f, 2, 1.5f}, {32, 3, 4.5f, 2, 1.5f}, {72, -15, 4.5f, 2, 1.5f}, {-82, 15, 4.5f, 2, 1.5f},
};

std::vector<NavBox> streetBoxes() {
  std::vector<NavBox> boxes{{NavSurface::Kind::Ground, {0, -0.5f, 0}, {200, 1, 60}}};
  for (auto& b : kBoxes)
    boxes.push_back({NavSurface::Kind::Obstacle, {b.x, b.h / 2, b.z}, {b.sx, b.h, b.sz}});
  return boxes;
}

void buildStreetScene(World& w) {
  for (auto& b : streetBoxes()) {
    GameObject& o = w.createObject("Surface");
    o.setPosition(b.centre);
    o.addComponent<NavSurface>(b.kind, b.size);
  }
  w.createObject("Walker").addComponent<NavAgent>().setDestination({10, 0, 0});
}

void BM_BuildStreetMesh(benchmark::State& state) {
  const auto boxes = streetBoxes();
  int polygons = 0;
  for (auto _ : state) {
    NavBuildResult r = buildNavMesh(boxes, NavBuildSettings{});
    if (!r.data) state.SkipWithError(r.error.c_str());
    polygons = r.polygons;
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_BuildStreetMesh)->Unit(benchmark::kMillisecond);

// A level load that finds the street's mesh: the first frame with an agent picks it up. `folder` empty
// means the process's memory cache serves it.
void loadFromCache(benchmark::State& state, const std::string& folder) {
  log::setStderr(false);
  NavMeshCache::process().clearMemory();
  {
    World warm;  // puts the mesh in the caches
    installNavigation(warm);
    warm.system<NavSystem>()->setCacheFolder(folder);
    warm.registerScene("Street", buildStreetScene);
    warm.loadSceneNow("Street");
    warm.frame(1.0 / 60);
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (!folder.empty()) NavMeshCache::process().clearMemory();
    World w;
    installNavigation(w);
    NavSystem* nav = w.system<NavSystem>();
    nav->setCacheFolder(folder);
    w.registerScene("Street", buildStreetScene);
    w.loadSceneNow("Street");
    state.ResumeTiming();
    w.frame(1.0 / 60);
    state.PauseTiming();
    if (nav->stats().builds != 0) state.SkipWithError("the mesh was built, not loaded");
    state.ResumeTiming();
  }
}

void BM_LoadStreetMeshFromMemory(benchmark::State& state) {
  loadFromCache(state, {});
}
BENCHMARK(BM_LoadStreetMeshFromMemory)->Unit(benchmark::kMillisecond);

void BM_LoadStreetMeshFromDisk(benchmark::State& state) {
  const auto folder =
      std::filesystem::temp_directory_path() / ("rumble-bench-nav-" + std::to_string(getpid()));
  loadFromCache(state, folder.string());
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadStreetMeshFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
