#pragma once
// Ties the engine's ads kit to the game's advertising manager without the engine knowing the game.
#include <functional>

#include "engine/kits/ads_kit.h"

namespace rumble::content {

// Reads the seven identifiers of the live advertising manager (all empty when there is none); hand it to
// ServiceOptions::adIdentifiers.
std::function<AdNetworkIds()> adManagerIdentifiers();

}  // namespace rumble::content
