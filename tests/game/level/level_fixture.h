/*
 * Builds a complete level scene in code and runs it against level files that each test writes for
 * itself. SetUp() gives the test its own store and asset folder and registers build() as the
 * "GamePlay" scene; loading that scene creates the objects and refills the fixture's pointers to
 * them. A test therefore writes its level and sets any options first, then calls load(), and after
 * that advances time with run() or runFrames(). Constants, services and the asset root are shared
 * by the process, so both SetUp() and TearDown() reset or restore them.
 */
#pragma once
// A small level scene for the level behaviours: a HUD with its screens, sounds, bars and texts, one or more
// fighters, a spawner with an opponent template, and an instructions screen; level files are written into
// a temporary asset folder. Frames run on the game clock at 1/60 s.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/level/enemy_ai.h"
#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "game/level/instructions.h"
#include "game/level/level_spawner.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/anim.h"
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/kits.h"
#include "platform/log.h"
#include "platform/nav.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::testing {

// Keeps saved values in memory, so tests touch no real save data. The map is public so that a test
// can compare everything stored in one go.
class MemoryStore final : public KeyValueStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t def) const override {
    // The map is keyed by std::string and has no lookup by string_view, hence the temporary
    // string.
    auto it = values.find(std::string(key));
    return it == values.end() ? def : it->second;
  }
  void setInt(std::string_view key, std::int32_t v) override { values[std::string(key)] = v; }
  bool hasKey(std::string_view key) const override { return values.count(std::string(key)) != 0; }
  std::map<std::string, std::int32_t> values;
};

// Collects the log lines written while it lives.
class LogCapture {
 public:
  LogCapture() {
    // The sink holds a pointer to this object, so the object must stay where it is until the
    // destructor removes the sink. Only lines written after construction are seen.
    id_ = log::addSink([this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
  ~LogCapture() { log::removeSink(id_); }
  // Counts matching lines, not matches: a line that contains the text twice adds one.
  int count(const std::string& text) const {
    int n = 0;
    for (auto& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;

 private:
  int id_;
};

constexpr double kFrame = 1.0 / 60;

// Read by build() while the scene loads, so a change to the fixture's enemySetup takes effect only
// at the next load.
struct OpponentSetup {
  bool imageBar = false;  // a UI image bar instead of a scaled object
  std::int32_t reward = 20;
};

class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static game state outlives a single test, so it is cleared before anything is built on it.
    Constants::resetForNewProcess();
    Services::reset();
    store = std::make_shared<MemoryStore>();
    // The fixture and the services share this store, which lets a test read what the game saved.
    Services::setStore(store);
    std::random_device rd;
    // Random digits in the name keep test processes that run side by side out of each other's
    // folders.
    assetDir = std::filesystem::temp_directory_path() /
               ("rumble-level-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(assetDir / "LevelDetails");
    previousRoot = Assets::root();
    Assets::setRoot(assetDir.string());
    // Only registered here; build() runs when a test loads the scene, which leaves time to write
    // files and change the options.
    world.registerScene("GamePlay", [this](World& w) { build(w); });
  }
  void TearDown() override {
    Assets::setRoot(previousRoot);
    std::error_code ec;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(assetDir, ec);
    Services::reset();
    Constants::resetForNewProcess();
  }

  void writeFile(const std::string& relative, const std::string& text) {
    std::filesystem::create_directories((assetDir / relative).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // load reads it. It would not create folders by itself, hence the line above.
    std::ofstream(assetDir / relative) << text;
  }
  // A level file with `enemies` enemies of `health` each, 1 m apart in front of the fighter.
  std::string levelJson(int enemies, float health = 30, float timer = 60, int reward = 50,
                        const std::string& texts = "[]") {
    std::string list;
    for (int i = 0; i < enemies; ++i) {
      if (i) list += ",";
      // Enemies stand 3 m apart, at x = 0, 3, 6 and so on, all at z = -20. With the player at the
      // origin that is far beyond the follow distance of 5 given to the opponents.
      list += R"({"position": [)" + std::to_string(i * 3) + R"(, 0, -20], "health": )" +
              std::to_string(health) + "}";
    }
    // `texts` is pasted in as raw JSON, so it has to be an array already, such as "[]" or one with
    // quoted strings.
    return R"({"type": "LevelDetails", "street": "streets/test", "player": {"position": [0, 0, 0]},
               "enemies": [)" +
           list + R"(], "timer": )" + std::to_string(timer) + R"(, "reward": )" + std::to_string(reward) +
           R"(, "mainString": )" + texts + "}";
  }
  void writeLevel(int n, const std::string& json) {
    writeFile("LevelDetails/lvl" + std::to_string(n) + ".json", json);
  }

  // Loads the scene and runs its first frame (start time).
  void load(int level = 1) {
    // Set before the scene is loaded, because the choice of level file depends on it.
    Constants::selectedLevel = level;
    ASSERT_TRUE(world.loadSceneNow("GamePlay"));
    world.frame(kFrame);
  }
  void run(double seconds) {
    // Rounded to the nearest frame: 0.5 s is 30 frames and 7 s is 420.
    const long frames = std::lround(seconds / kFrame);
    for (long i = 0; i < frames; ++i) world.frame(kFrame);
  }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }

  AudioSource& sound(GameObject& parent, const std::string& clip) {
    return world.createObject(clip, &parent).addComponent<AudioSource>(clip);
  }
  GameObject& screen(GameObject& parent, const std::string& name) {
    GameObject& o = world.createObject(name, &parent);
    o.addComponent<Image>();
    o.setActive(false);
    return o;
  }

  // Runs at each load of the scene and overwrites the fixture's pointers. Those a test copied from
  // an earlier load must not be used afterwards.
  void build(World& w) {
    GameObject& hudObject = w.createObject("HUD");
    hudObject.addComponent<Canvas>();
    hud = &hudObject.addComponent<Hudscript>();
    hud->pauseScreen = &screen(hudObject, "Pause");
    hud->levelCompleteScreen = &screen(hudObject, "Complete");
    hud->levelFailedScreen = &screen(hudObject, "Failed");
    hud->timesUpScreen = &screen(hudObject, "TimesUp");
    GameObject& sounds = w.createObject("Sounds", &hudObject);
    // Each source is also stored under its clip's name, so a test can look a sound up without
    // going through the HUD.
    for (const char* clip :
         {"complete", "failed", "reward", "hit", "clock_tick", "heartbeat", "click", "music"})
      sounds_[clip] = &sound(sounds, clip);
    hud->completeSound = sounds_["complete"];
    hud->failedSound = sounds_["failed"];
    hud->rewardSound = sounds_["reward"];
    hud->hitSound = sounds_["hit"];
    hud->clockTickingSound = sounds_["clock_tick"];
    hud->heartBeatSound = sounds_["heartbeat"];
    hud->buttonClickedSound = sounds_["click"];
    hud->gameplaySound = sounds_["music"];
    GameObject& gameplay = w.createObject("GameplayUI", &hudObject);
    hud->gameplayUI = &gameplay;
    GameObject& touch = w.createObject("TouchControls", &hudObject);
    touch.addComponent<TouchControls>();
    hud->touchControlsUI = &touch;
    hud->PlayerHealthBar = &w.createObject("HealthBar", &gameplay).addComponent<Image>();
    hud->timeBar = &w.createObject("TimeBar", &gameplay).addComponent<Image>();
    hud->No_of_enemies = &w.createObject("Enemies", &gameplay).addComponent<Text>();
    hud->rewardText = &w.createObject("Coins", &hudObject).addComponent<Text>();

    GameObject& panel = w.createObject("InstructionPanel", &hudObject);
    // The component lives outside the panel that it hides, so hiding the panel leaves its own
    // object active. The text is a child of the panel, which is how a test gets from one to the
    // other.
    GameObject& insObject = w.createObject("Instructions");
    ins = &insObject.addComponent<instructions>();
    ins->text = &w.createObject("Text", &panel).addComponent<Text>();
    ins->gamescreen = &gameplay;
    ins->touchControlsUI = &touch;
    // Both control layers start hidden, and the instructions hold references to them so that they
    // can be shown when the level opens.
    gameplay.setActive(false);
    touch.setActive(false);

    GameObject& spawnerObject = w.createObject("LevelSpawner");
    spawner = &spawnerObject.addComponent<LevelSpawner>();
    spawner->ins = ins;
    for (int i = 0; i < fighterCount; ++i) {
      GameObject& f = w.createObject("Fighter" + std::to_string(i));
      f.setTag("Player");
      f.addComponent<Animator>("anim/fighter");
      auto& h = f.addComponent<HealthController>();
      h.isPlayer = true;
      h.power = 100;
      // Every fighter starts inactive, including the selected one; the list's order is what
      // selectedCharacter indexes.
      f.setActive(false);
      spawner->Player.push_back(&f);
    }
    GameObject& finish = w.createObject("Finish");
    spawner->finish = &finish;
    spawner->Enemy = opponentTemplate("Enemy", enemySetup);
    spawner->Gangster = opponentTemplate("Gangster", enemySetup);
  }

  Template opponentTemplate(const std::string& name, OpponentSetup setup) {
    // Name and set-up are captured by value, because the template is called after this function
    // has returned. It builds in the world passed to it.
    return {name, [name, setup](World& w) -> GameObject& {
              GameObject& o = w.createObject(name);
              o.setTag("Enemy");
              o.addComponent<Animator>("anim/enemy");
              o.addComponent<MiniMapMarker>();
              auto& h = o.addComponent<HealthController>();
              h.reward = setup.reward;
              GameObject& bar = w.createObject("HealthBar", &o);
              // Without an image the bar is a plain object, whose length can only be shown by its
              // scale.
              if (setup.imageBar) bar.addComponent<Image>();
              h.healthBar = &bar;
              auto& ai = o.addComponent<EnemyAI>();
              ai.followThreshold = 5;
              ai.attackThreshold = 1.5f;
              // AI and agent both start disabled, so an opponent stands still until the briefing
              // ends and enables them.
              ai.setEnabled(false);
              o.addComponent<NavAgent>().setEnabled(false);
              return o;
            }};
  }

  // Valid only after a load and while selectedCharacter is below fighterCount, since the index is
  // not checked.
  GameObject& fighter() { return *spawner->Player[Constants::selectedCharacter]; }
  HealthController& fighterHealth() { return *fighter().getComponent<HealthController>(); }
  std::vector<GameObject*> opponents() { return world.findObjectsWithTag("Enemy"); }
  HealthController& health(GameObject* o) { return *o->getComponent<HealthController>(); }
  // Knocks an opponent out at once.
  void defeat(GameObject* o) { health(o).HealthDeduct(1000); }
  // An empty reference counts as not shown, and so does an active object under a hidden parent.
  bool shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

  World world;
  std::shared_ptr<MemoryStore> store;
  std::filesystem::path assetDir;
  std::string previousRoot;
  // These three point at components owned by the world; they are null until the first load.
  Hudscript* hud = nullptr;
  LevelSpawner* spawner = nullptr;
  instructions* ins = nullptr;
  std::map<std::string, AudioSource*> sounds_;
  // Like enemySetup, this has to be set before the scene is loaded.
  int fighterCount = 2;
  OpponentSetup enemySetup;
};

}  // namespace rumble::testing
