// The headless runner: the same game with no window and no sound device, driven by a scenario script,
// the bot, or both. Tests, benchmarks and bug reports all go through here.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/bot.h"
#include "app/script.h"
#include "app/state_hash.h"
#include "content/scenes.h"
#include "engine/audio/audio_system.h"
#include "game/level/level_spawner.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {
namespace {

using json = nlohmann::json;

json sceneState(World& world) {
  json j;
  j["scene"] = world.sceneName();
  j["frame"] = world.clock().frameCount();
  j["time"] = world.clock().time();
  j["timeScale"] = world.clock().timeScale();
  j["match"] = {
      {"selectedLevel", Constants::selectedLevel},         {"selectedMission", Constants::selectedMission},
      {"selectedCharacter", Constants::selectedCharacter}, {"totalEnemies", Constants::totalEnemies},
      {"enemiesKilled", Constants::enemiesKilled},         {"isEscapeLevel", Constants::isEscapeLevel},
      {"levelComplete", Constants::levelComplete}};
  KeyValueStore& s = Services::store();
  json saved = {{"TotalReward", GameData::GetRewardCoin()},
                {"currentLevel", GameData::GetCurrentLevel()},
                {"currentMission", GameData::GetCurrentMission()},
                {"ins", s.getInt("ins", 0)}};
  for (int i = 1; i <= 9; ++i) {
    std::string key = "P" + std::to_string(i);
    if (s.hasKey(key)) saved[key] = s.getInt(key, 0);
  }
  j["saved"] = saved;
  if (auto level = content::describeLevel(world)) {
    // Non-finite numbers (a broken timer) print as null.
    json& l = j[world.sceneName()];
    l["remTime"] = level->remTime;
    l["reward"] = level->reward;
    l["isLevelEnd"] = level->isLevelEnd;
    l["screen"] = level->screen.empty() ? json() : json(level->screen);
    l["fighter"] =
        level->fighter ? json{{"health", level->fighter->health}, {"dead", level->fighter->dead}} : json();
    l["opponents"] = json::array();
    for (const auto& o : level->opponents)
      l["opponents"].push_back(
          {{"name", o.name}, {"health", o.health}, {"alert", o.alert}, {"active", o.active}});
  }
  return j;
}

json describeObject(World& world, const std::string& path) {
  json j;
  j["path"] = path;
  GameObject* o = world.find(path);
  j["found"] = o != nullptr;
  if (!o) return j;
  j["shown"] = o->activeInHierarchy();
  if (auto* t = o->getComponent<Text>()) j["text"] = t->text;
  if (auto* i = o->getComponent<Image>()) j["fill"] = i->fill();
  if (auto* b = o->getComponent<Button>()) j["interactable"] = b->interactable;
  if (!j.contains("text"))
    if (auto* label = o->findChild("Label"))
      if (auto* t = label->getComponent<Text>()) j["text"] = t->text;
  return j;
}

}  // namespace

int runHeadless(const AppOptions& options) {
  // Read before anything boots: a script that cannot run costs nothing.
  Script script;
  if (!options.script.empty()) {
    std::string err;
    if (!Script::load(options.script, script, &err)) {
      logError(err);
      return 2;
    }
  }

  // This run stamps the log with its world's game time, through the world's teardown too (so the scope
  // is made first and ends last).
  const World* running = nullptr;
  log::ClockScope logClock([&running] { return running ? running->clock().time() : 0.0; });
  World world(WorldConfig{options.seed});
  running = &world;
  bootGame(world, options);
  installAudio(world, false);

  std::ofstream record;
  if (!options.record.empty()) {
    record.open(options.record);
    record << "# recorded input of a Street Rumble run (replay with --script)\n";
    if (!record.flush()) {
      logError("cannot write the recording " + options.record + ": " + std::strerror(errno));
      return 2;
    }
  }
  std::uint64_t framesSinceRecord = 0;
  auto recordLine = [&](const std::string& line) {
    if (!record.is_open()) return;
    if (framesSinceRecord > 0) record << "frames " << framesSinceRecord << "\n";
    framesSinceRecord = 0;
    record << line << "\n";
  };

  std::string first = firstScene(options);
  if (!world.loadSceneNow(first)) return 2;

  Bot bot(options.novice ? Bot::Skill::Novice : Bot::Skill::Skilled);
  bool botOn = options.bot;
  // Played with the bot and no script or level: go through the front end into the highest unlocked level.
  const bool autoPlay = options.bot && options.script.empty() && !options.level;
  bool enteredLevel = world.sceneName() == "GamePlay";
  std::uint64_t frame = 0;
  const std::uint64_t limit = options.frames.value_or(options.script.empty() ? 60ull * 60 * 20 : ~0ull);
  std::uint64_t endFrames = 0;  // frames since an end screen came up (bot runs stop shortly after)
  bool levelEnded = false;
  int exitCode = 0;

  auto step = [&]() -> bool {
    if (botOn) bot.step(world);
    world.frame(options.dt);
    ++frame;
    ++framesSinceRecord;
    if (world.sceneName() == "GamePlay") enteredLevel = true;
    return frame < limit && !Services::app().quitRequested();
  };

  ScriptRunner runner(world, script, options.dt);
  runner.onState = [&] { std::cout << sceneState(world).dump() << std::endl; };
  runner.onHash = [&] {
    std::cout << json{{"frame", world.clock().frameCount()}, {"hash", stateHashText(world)}}.dump()
              << std::endl;
  };
  runner.onPrint = [&](const std::string& path) {
    std::cout << describeObject(world, path).dump() << std::endl;
  };
  runner.onBot = [&](bool on) { botOn = on; };
  runner.onRecord = recordLine;

  if (!script.lines.empty()) {
    exitCode = runner.run([&] { return step(); });
  } else {
    while (frame < limit) {
      if (autoPlay && world.sceneName() == "MenuScene") {
        Constants::selectedLevel = GameData::GetCurrentLevel();
        logInfo("bot: playing level " + std::to_string(Constants::selectedLevel));
        world.loadScene("LoadingScene");
      }
      if (!step()) break;
      if (botOn && enteredLevel) {
        std::string screen = world.sceneName() == "GamePlay" ? content::levelScreen(world) : std::string();
        if (!screen.empty() && ++endFrames > 60) {
          logInfo("bot: the level ended with the " + screen + " screen");
          exitCode = screen == "complete" ? 0 : 1;
          levelEnded = true;
          break;
        }
        if (enteredLevel && world.sceneName() != "GamePlay" && world.sceneName() != "LoadingScene") {
          logError("bot: the level was left for " + world.sceneName());
          exitCode = 1;
          levelEnded = true;
          break;
        }
      }
    }
  }
  // The bot plays to an end screen: running out of frames first is a failure, not a win.
  if (script.lines.empty() && options.bot && !levelEnded && !Services::app().quitRequested()) {
    logError("bot: no end screen within " + std::to_string(frame) + " frames");
    exitCode = 1;
  }
  // A level that could not be set up with no menu to go back to ends the run as a failure.
  if (Services::app().quitRequested() && !LevelSpawner::lastSetupError().empty()) {
    logError("the run ends: " + LevelSpawner::lastSetupError());
    exitCode = exitCode == 0 ? 1 : exitCode;
  }
  if (record.is_open()) {
    if (framesSinceRecord > 0) record << "frames " << framesSinceRecord << "\n";
    record << "quit\n";
    if (!record.flush()) {
      logError("the recording " + options.record + " could not be written whole: " + std::strerror(errno));
      if (exitCode == 0) exitCode = 1;
    }
  }
  return exitCode;
}

}  // namespace rumble
