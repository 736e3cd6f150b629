#pragma once
// Every scene of the game, registered by name.
#include <string>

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

// The screen the level shows over play: "pause", "complete", "failed", "timesup", or empty.
std::string levelScreen(World& world);
// Scene-specific state for the runner's `state` line, as a JSON object text ("{}" when there is none).
std::string describeScene(World& world);

}  // namespace rumble::content
