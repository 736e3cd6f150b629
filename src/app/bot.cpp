#include "app/bot.h"

namespace rumble {
void Bot::step(World&) {}
}  // namespace rumble
