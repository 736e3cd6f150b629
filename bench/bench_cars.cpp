// What the street's cars cost: the level scene "GamePlay" on a downtown street with 40 traffic cars on
// three circuits and 20 parked cars, against the same level and street without them. Milliseconds per
// frame, headless, one core, fixed frames of 1/60 s. BM_CarsAddedPerFrame runs the two levels side by
// side, a frame of each in turn, and reports the median frame of each and their difference ("added_ms"),
// so that the load of a shared machine falls on both alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/app.h"
#include "game/level/instructions.h"
#include "game/level/traffic.h"
#include "game/state/constants.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {
namespace {

constexpr double kFrame = 1.0 / 60;

const char* kBuildings = R"(
  {"class": "building", "at": [-82, -25], "size": [16, 10], "height": 12},
  {"class": "building", "at": [-58, 24], "size": [12, 12], "height": 9},
  {"class": "building", "at": [-32, 25], "size": [16, 10], "height": 15},
  {"class": "building", "at": [18, -26], "size": [16, 8], "height": 10},
  {"class": "building", "at": [58, 26], "size": [16, 8], "height": 14},
  {"class": "building", "at": [88, -24], "size": [16, 12], "height": 11},
  {"class": "streetLight", "at": [-60, -19]}, {"class": "streetLight", "at": [0, -19]},
  {"class": "streetLight", "at": [60, -19]})";

// Twenty parked cars down the middle of the street, and three circuits of 14, 13 and 13 cars.
std::string carsJson() {
  std::string s;
  for (int i = 0; i < 20; ++i)
    s += ", {\"class\": \"parkedCar\", \"at\": [" + std::to_string(-85 + 9 * i) + ", " +
         (i % 2 ? "2.5" : "-2.5") + "]}";
  s += R"(, {"class": "traffic", "route": [[-85, 7], [85, 7], [85, -7], [-85, -7]], "cars": 14, "speed": 7})";
  s +=
      R"(, {"class": "traffic", "route": [[-60, 11], [70, 11], [70, -11], [-60, -11]], "cars": 13, "speed": 6})";
  s += R"(, {"class": "traffic", "route": [[-90, -14.5], [95, -14.5], [95, 14.5], [-90, 14.5]], "cars": 13,
             "speed": 8})";
  return s;
}

// A fresh data folder and a copy of the assets with the two streets and their two levels.
struct Sandbox {
  std::filesystem::path dir;
  std::string assets;
  Sandbox() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("rumble-bench-cars-" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "data");
    const auto a = dir / "assets";
    std::filesystem::copy(Assets::root(), a, std::filesystem::copy_options::recursive);
    for (bool cars : {false, true}) {
      const std::string name = cars ? "bench_cars" : "bench_bare";
      std::ofstream(a / "streets" / (name + ".json"))
          << R"({"type": "Street", "ground": {"size": [200, 60]}, "objects": [)" << kBuildings
          << (cars ? carsJson() : std::string()) << "]}";
      // The same fighter and opponents on both: opponents far down the street, out of the fighter's notice.
      std::ofstream(a / "LevelDetails" / (cars ? "lvl2.json" : "lvl1.json"))
          << R"({"type": "LevelDetails", "street": "streets/)" << name
          << R"(", "player": {"position": [-96, 0, 0], "rotation": [0, -90, 0]},
              "enemies": [{"position": [60, 0, 0], "health": 60}, {"position": [75, 0, 1], "health": 60},
                          {"position": [90, 0, -1], "health": 60}, {"position": [40, 0, 0.5], "health": 60}],
              "timer": 6000, "reward": 10, "mainString": []})";
    }
    assets = a.string();
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

struct Game {
  World world{WorldConfig{1}};
  explicit Game(const Sandbox& box) {
    log::setStderr(std::getenv("BENCH_LOG") != nullptr);
    AppOptions o;
    o.headless = true;
    o.dataDir = (box.dir / "data").string();
    o.assetDir = box.assets;
    bootGame(world, o);
  }
  // Into the level, past its (empty) briefing, and two seconds on, so that parked cars have settled.
  void start(int level) {
    Constants::selectedLevel = level;
    Constants::selectedCharacter = 0;
    world.loadSceneNow("GamePlay");
    for (int i = 0; i < 60 * 30; ++i) {
      world.frame(kFrame);
      if (auto* ins = world.findObjectOfType<instructions>(); ins && ins->finished()) break;
    }
    for (int i = 0; i < 120; ++i) world.frame(kFrame);
  }
};

void runStreet(benchmark::State& state, int level) {
  Sandbox box;
  Game game(box);
  game.start(level);
  for (auto _ : state) game.world.frame(kFrame);
  // One iteration is one frame: the time column reads as milliseconds per frame.
  state.counters["traffic"] = static_cast<double>(game.world.findObjectsWithTag("Car").size());
  state.counters["parked"] = static_cast<double>(game.world.findObjectsWithTag("LiftCar").size());
  state.counters["objects"] = static_cast<double>(game.world.objectCount());
  Assets::setRoot(RUMBLE_DEFAULT_ASSET_DIR);
}

void BM_StreetWithoutCars(benchmark::State& state) {
  runStreet(state, 1);
}
BENCHMARK(BM_StreetWithoutCars)->Unit(benchmark::kMillisecond)->Iterations(6000);

void BM_StreetWithCars(benchmark::State& state) {
  runStreet(state, 2);
}
BENCHMARK(BM_StreetWithCars)->Unit(benchmark::kMillisecond)->Iterations(6000);

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

// One iteration is a frame of each level.
void BM_CarsAddedPerFrame(benchmark::State& state) {
  Sandbox box;
  Game bare(box), cars(box);
  bare.start(1);
  cars.start(2);
  std::vector<double> bareMs, carsMs;
  bareMs.reserve(static_cast<std::size_t>(state.max_iterations));
  carsMs.reserve(static_cast<std::size_t>(state.max_iterations));
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bare.world.frame(kFrame);
    const auto t1 = Clock::now();
    cars.world.frame(kFrame);
    const auto t2 = Clock::now();
    bareMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    carsMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const double b = median(bareMs), c = median(carsMs);
  state.counters["bare_ms"] = b;
  state.counters["cars_ms"] = c;
  state.counters["added_ms"] = c - b;
  Assets::setRoot(RUMBLE_DEFAULT_ASSET_DIR);
}
BENCHMARK(BM_CarsAddedPerFrame)->Unit(benchmark::kMillisecond)->Iterations(6000);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
