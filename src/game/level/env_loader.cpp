/*
 * Spawns the environment template at the loader's own position and rotation on awake.
 */
#include "game/level/env_loader.h"

#include "platform/world.h"

namespace rumble {

void EnvLoader::awake() {
  copy = world().instantiate(Environment, gameObject().position(), gameObject().rotation());
}

}  // namespace rumble
