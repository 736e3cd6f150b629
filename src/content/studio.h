#pragma once
// Little 3D scenes drawn once into pictures for the front end (see Snapshot): a fighter on the street for
// the shop's cards and the menu's backdrop.
#include <functional>

#include "content/fighter_roster.h"
#include "platform/world.h"

namespace rumble::content {

// The fighter in a guard, three-quarter on, under a street lamp against a wall in the card's colours.
std::function<void(World&)> fighterStage(const FighterLook& f);
// The menu's backdrop: the first street at dusk, seen from the kerb, the three fighters squaring up on it.
std::function<void(World&)> streetStage();

}  // namespace rumble::content
