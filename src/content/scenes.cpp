/*
 * Gives the world a builder under each scene's name; the boot and menu builders also add service
 * objects after their screens.
 */
#include "content/scenes.h"

namespace rumble::content {

void registerScenes(World& world) {
  world.registerScene(kBootScene, [](World& w) {
    buildBootScene(w);
    addBootServices(w);
  });
  world.registerScene("LoadingScene", buildLoadingScene);
  world.registerScene("MenuScene", [](World& w) {
    buildMenuScene(w);
    addMenuServices(w);
  });
  world.registerScene("GamePlay", buildGamePlayScene);
}

}  // namespace rumble::content
