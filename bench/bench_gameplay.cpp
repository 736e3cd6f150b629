// The level scene "GamePlay" simulated headless with every engine system in place: milliseconds per frame
// while the bot fights a normal level and a stress level of 200 opponents, and the scene's load time
// (request to the end of its first frame). One core, fixed frames of 1/60 s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/app.h"
#include "app/bot.h"
#include "game/level/instructions.h"
#include "game/state/constants.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble {
namespace {

constexpr double kFrame = 1.0 / 60;

// A fresh data folder and, for the stress level, a copy of the assets with one more level in it.
struct Sandbox {
  std::filesystem::path dir;
  Sandbox() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("rumble-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir / "data");
  }
  ~Sandbox() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // assets/ with LevelDetails/lvl1 replaced by `opponents` enemies around the fighter.
  std::string stressAssets(int opponents) {
    auto assets = dir / "assets";
    std::filesystem::copy(Assets::root(), assets, std::filesystem::copy_options::recursive);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-60, 60), z(-12, 12);
    std::string list;
    for (int i = 0; i < opponents; ++i) {
      if (i) list += ",";
      list += "{\"position\": [" + std::to_string(x(rng)) + ", 0, " + std::to_string(z(rng)) +
              "], \"health\": 60}";
    }
    std::ofstream(assets / "LevelDetails" / "lvl1.json")
        << R"({"type": "LevelDetails", "street": "streets/downtown", "player": {"position": [0, 0, 0]},
              "enemies": [)"
        << list << R"(], "timer": 600, "reward": 10, "mainString": []})";
    return assets.string();
  }
};

struct Game {
  World world{WorldConfig{1}};
  Bot bot;
  explicit Game(const Sandbox& box, const std::string& assets = {}) {
    log::setStderr(std::getenv("BENCH_LOG") != nullptr);
    AppOptions o;
    o.headless = true;
    o.dataDir = (box.dir / "data").string();
    o.assetDir = assets;
    bootGame(world, o);
  }
  void start(int level) {
    Constants::selectedLevel = level;
    Constants::selectedCharacter = 0;
    world.loadSceneNow("GamePlay");
    // Through the instructions, so every opponent is awake.
    for (int i = 0; i < 60 * 30; ++i) {
      world.frame(kFrame);
      if (auto* ins = world.findObjectOfType<instructions>(); ins && ins->finished()) break;
    }
  }
  void frame() {
    bot.step(world);
    world.frame(kFrame);
  }
};

void runLevel(benchmark::State& state, Game& game, int level) {
  game.start(level);
  long frames = 0;
  for (auto _ : state) {
    game.frame();
    ++frames;
    if (Constants::levelComplete) {  // decided: play it again
      state.PauseTiming();
      game.start(level);
      state.ResumeTiming();
    }
  }
  // One iteration is one frame: the time column reads as milliseconds per frame.
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["objects"] = static_cast<double>(game.world.objectCount());
}

void BM_GameplayNormalLevel(benchmark::State& state) {
  Sandbox box;
  Game game(box);
  runLevel(state, game, 10);
}
BENCHMARK(BM_GameplayNormalLevel)->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_GameplayStress200(benchmark::State& state) {
  Sandbox box;
  Game game(box, box.stressAssets(200));
  runLevel(state, game, 1);
  Assets::setRoot(RUMBLE_DEFAULT_ASSET_DIR);
}
BENCHMARK(BM_GameplayStress200)->Unit(benchmark::kMillisecond)->Iterations(1200);

// From the request to the end of the scene's first frame (set-up, street, HUD and every start).
void BM_GameplayLoad(benchmark::State& state) {
  Sandbox box;
  Game game(box);
  Constants::selectedLevel = 10;
  for (auto _ : state) {
    game.world.loadSceneNow("GamePlay");
    game.world.frame(kFrame);
  }
}
BENCHMARK(BM_GameplayLoad)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace rumble

BENCHMARK_MAIN();
