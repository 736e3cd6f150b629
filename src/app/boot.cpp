// Puts the game's services and engine systems into a world, and registers every scene.
#include "app/app.h"
#include "content/scenes.h"
#include "platform/assets.h"
#include "platform/world.h"

namespace rumble {

void bootGame(World& world, const AppOptions& options) {
  if (!options.assetDir.empty()) Assets::setRoot(options.assetDir);
  content::registerScenes(world);
}

}  // namespace rumble
