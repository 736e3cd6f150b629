// Puts the game's services and engine systems into a world, and registers every scene.
#include <filesystem>

#include "app/app.h"
#include "content/scenes.h"
#include "engine/storage/leaderboard.h"
#include "engine/storage/sqlite_store.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble {

void bootGame(World& world, const AppOptions& options) {
  if (!options.assetDir.empty()) Assets::setRoot(options.assetDir);
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);

  Services::setStore(openProgressStore(dataDir));
  Services::setLeaderboard(openLocalLeaderboard(dataDir, true));

  content::registerScenes(world);
}

}  // namespace rumble
