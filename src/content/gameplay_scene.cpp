// Placeholder until the level's content lands.
#include "content/scenes.h"
#include "content/ui_kit.h"

namespace rumble::content {
void buildGamePlayScene(World& world) { makeCanvas(world, "HUD"); }
std::string describeScene(World&) { return "{}"; }
}  // namespace rumble::content
