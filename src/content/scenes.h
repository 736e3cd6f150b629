#pragma once
// Every scene of the game, registered by name.
#include <optional>
#include <string>
#include <vector>

#include "platform/world.h"

namespace rumble::content {

// The boot screen: the first scene of the game.
inline constexpr const char* kBootScene = "Boot";

void registerScenes(World& world);

// Built by the front end's content.
void buildBootScene(World& world);
void buildLoadingScene(World& world);
void buildMenuScene(World& world);
// Built by the level's content.
void buildGamePlayScene(World& world);
// Service objects added to scenes: the advertising manager on the boot scene; consent and the install
// prompt on the menu.
void addBootServices(World& world);
void addMenuServices(World& world);
// The notice banner (a short line for the player, a link that could not be opened), kept across scenes;
// added once, by whichever scene comes first.
void addNoticeBanner(World& world);

// The screen the level shows over play: "pause", "complete", "failed", "timesup", or empty.
std::string levelScreen(World& world);
// What a level's HUD and fighters stand at, for the runner's `state` line.
struct LevelState {
  float remTime = 0;
  int reward = 0;
  bool isLevelEnd = false;
  std::string screen;  // as levelScreen gives it
  struct Body {
    std::string name;
    float health = 0;
    bool dead = false;    // the fighter
    bool alert = false;   // opponents
    bool active = false;  // opponents: their AI is switched on
  };
  std::optional<Body> fighter;
  std::vector<Body> opponents;
};
// The level's state; none outside a level.
std::optional<LevelState> describeLevel(World& world);

}  // namespace rumble::content
