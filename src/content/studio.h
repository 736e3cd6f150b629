#pragma once
// Little 3D scenes drawn once into pictures for the front end (see Snapshot): a fighter on the street for
// the shop's cards.
#include <functional>

#include "content/fighter_roster.h"
#include "platform/world.h"

namespace rumble::content {

// The fighter in a guard, three-quarter on, under a street lamp against a wall in the card's colours.
std::function<void(World&)> fighterStage(const FighterLook& f);

}  // namespace rumble::content
