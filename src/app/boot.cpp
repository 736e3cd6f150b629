// Puts the game's services and engine systems into a world, and registers every scene.
#include <filesystem>

#include "app/app.h"
#include "content/scenes.h"
#include "engine/anim/anim_system.h"
#include "engine/assets/asset_root.h"
#include "engine/kits/install.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "engine/storage/leaderboard.h"
#include "engine/storage/settings.h"
#include "engine/storage/sqlite_store.h"
#include "engine/ui/navigator.h"
#include "game/services/ad_manager.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble {

namespace {
void chooseAssetRoot(const AppOptions& options) {
  if (!options.assetDir.empty()) {
    Assets::setRoot(options.assetDir);
    return;
  }
  AssetRootSearch search = findAssetRoot(executableDir());
  if (!search.found.empty()) {
    Assets::setRoot(search.found);
    logInfo("game data: " + search.found);
    return;
  }
  // The menus still work without data; every level then says it cannot be played.
  std::string tried;
  for (const std::string& dir : search.tried) tried += (tried.empty() ? "" : ", ") + dir;
  logError("no game data found (looked in " + (tried.empty() ? std::string("no folder") : tried) +
           "); reinstall the game or give --assets DIR");
  if (!search.tried.empty()) Assets::setRoot(search.tried.front());
}
}  // namespace

void bootGame(World& world, const AppOptions& options, const Settings* given) {
  chooseAssetRoot(options);
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const Settings settings = given ? *given : Settings::load(Settings::pathIn(dataDir));
  world.input().setBindings(settings.bindings);

  // One connection to the progress file for the whole process: the leaderboard writes through the store's.
  std::shared_ptr<SqliteStore> store = openProgressStore(dataDir);
  Services::setStore(store);
  Services::setLeaderboard(openLocalLeaderboard(store, settings.leaderboardSignedIn));

  ServiceOptions so;
  so.world = &world;
  so.dataDir = dataDir;
  so.configUrl = options.configUrl.empty() ? settings.configUrl : options.configUrl;
  so.caFile = options.caFile;
  so.packageIdentifier = settings.packageId;
  so.storeHost = settings.storeHost;
  // The kit's network adapters copy the advertising manager's identifiers when it initialises.
  so.adIdentifiers = [] {
    AdNetworkIds ids;
    if (AdMAnagerRemote* m = AdMAnagerRemote::instance()) {
      ids = {m->BrisaBannerID, m->BrisaInterstitialID, m->BrisaRewaredID, m->CorvoAppID,
             m->CorvoBannerID, m->CorvoInterstitialID, m->CorvoRewaredID};
    }
    return ids;
  };
  installServices(so);

  installPhysics(world);
  installNavigation(world);
  if (auto* nav = world.system<NavSystem>()) {
    nav->setCacheFolder(dataDir + "/navcache");
    nav->setShippedFolder(Assets::root() + "/navmesh");
  }
  installAnimation(world);
  installNavigator(world);

  content::registerScenes(world);
}

}  // namespace rumble
