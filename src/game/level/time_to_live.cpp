/*
 * Destroys its object after a delay, through a call scheduled under the name that reflect
 * registers.
 */
#include "game/level/time_to_live.h"

#include "platform/world.h"

namespace rumble {

void TimeToLive::start() {
  invoke("DestroySelf", LifeTime);
}

void TimeToLive::DestroySelf() {
  world().destroy(gameObject());
}

}  // namespace rumble
