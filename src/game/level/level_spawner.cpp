/*
 * Builds a level in one pass from its loaded description, or abandons it with a recorded error.
 * awake resets the shared match counters first, then checks the description and the fighter index
 * before it spawns anything, so a rejected level gets no opponents. Every failure, including a
 * later refuse, ends in giveUp, which stores the text in a process-wide string and then changes
 * scene or quits.
 */
#include "game/level/level_spawner.h"

#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "game/level/instructions.h"
#include "game/state/constants.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble {

// One string shared by every spawner in the process, so the text outlives the scene change that
// giveUp asks for.
std::string& LevelSpawner::setupError() {
  static std::string error;
  return error;
}

void LevelSpawner::awake() {
  setupError().clear();
  hud = world().findObjectOfType<Hudscript>();
  Constants::levelComplete = false;
  Constants::isEscapeLevel = false;
  if (finish) finish->setActive(false);
  Constants::totalEnemies = 0;
  Constants::enemiesKilled = 0;

  const std::string path = LevelDetails::pathFor(Constants::selectedLevel);
  LevelDetails::LoadResult loaded = LevelDetails::load(path);
  if (!loaded.details) {
    // A missing or malformed file has been logged by the asset loader already.
    if (!loaded.error.empty()) logError(loaded.error);
    // An empty string would read as a good set-up in lastSetupError, so a load that fails without
    // a message gets one made from its path.
    giveUp(loaded.error.empty() ? path + ": could not be read" : loaded.error);
    return;
  }
  const int fighter = Constants::selectedCharacter;
  // The bounds are tested before the vector is indexed: with three fighters, index 3 stops at 3 >=
  // 3. An empty slot is turned down as well.
  if (fighter < 0 || static_cast<std::size_t>(fighter) >= Player.size() || !Player[fighter]) {
    std::string error = Assets::root() + "/" + path + ".json: fighter index " + std::to_string(fighter) +
                        " is out of range (this level has " + std::to_string(Player.size()) + " fighters)";
    logError(error);
    giveUp(error);
    return;
  }
  // The member takes ownership here, and the instructions screen later shares it through an
  // aliasing pointer, which keeps the whole description alive while the screen holds its list.
  levelDetails = std::move(loaded.details);
  const LevelDetails& d = *levelDetails;

  GameObject& chosen = *Player[fighter];
  chosen.setActive(true);
  chosen.setPosition(d.player.position);
  chosen.setRotation(d.player.rotation);

  // Counted from the description before any copy is made: 5 enemies and 2 gangsters give 7.
  Constants::totalEnemies = static_cast<std::int32_t>(d.enemies.size() + d.gangsters.size());
  if (hud) {
    hud->levelReward = d.reward;
    hud->totalTime = d.timer;
  }
  for (const EnemyData& e : d.enemies) spawn(Enemy, e, e.health);
  for (const GangstersData& g : d.gangsters) spawn(Gangster, g, g.health);
  if (d.finish && finish) {
    finish->setPosition(d.finish->position);
    finish->setActive(true);
  }
  // The screen reads the description's own list.
  if (ins)
    ins->mainString =
        std::shared_ptr<const std::vector<std::string>>(levelDetails, &levelDetails->mainString);
}

void LevelSpawner::spawn(const Template& tpl, const LevelPoint& at, float health) {
  GameObject* copy = world().instantiate(tpl, at.position, at.rotation);
  if (!copy) return;
  copy->setPosition(at.position);
  copy->setRotation(at.rotation);
  // Written before the copy's start, so its health component takes it as full health.
  if (auto* h = copy->getComponent<HealthController>()) h->power = health;
}

void LevelSpawner::refuse(const std::string& error) {
  logError(error);
  giveUp(error);
}

// Does not log the error itself, so callers do that first.
void LevelSpawner::giveUp(const std::string& error) {
  setupError() = error;
  if (world().hasScene("MenuScene")) {
    logInfo("level " + std::to_string(Constants::selectedLevel) + " cannot be played; back to the menu");
    world().loadScene("MenuScene");
  } else {
    Services::app().quit();
  }
}

}  // namespace rumble
