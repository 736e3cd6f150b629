// Placeholder scenes until the front end's content lands.
#include "content/scenes.h"
#include "content/ui_kit.h"

namespace rumble::content {
void buildBootScene(World& world) { makeCanvas(world, "BootCanvas"); }
void buildLoadingScene(World& world) { makeCanvas(world, "LoadingCanvas"); }
void buildMenuScene(World& world) { makeCanvas(world, "MenuCanvas"); }
}  // namespace rumble::content
