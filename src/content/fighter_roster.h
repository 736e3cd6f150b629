#pragma once
// The three fighters as the front end shows them: names, colours for the portraits and the shop's stats.
// The index is the fighter's place in the level scene's list of fighters; the card name keys its unlock
// flag ("P" + card name).
#include "platform/math.h"

namespace rumble::content {

struct FighterLook {
  const char* card;  // the card's object name
  int index;
  const char* name;
  const char* style;
  int price;  // coins
  Color skin, hair, shirt, pants, gloves;
  Color accent;                   // the card's trim and the style line
  float power, speed, toughness;  // 0..1, shown as bars
};

// Prices against what a level pays (roughly 20-60 coins an opponent plus the level's reward): the second
// fighter takes a few levels of saving, the third most of a mission.
// clang-format off
inline constexpr FighterLook kFighters[] = {
    {"1", 0, "JAX", "STREET BOXER", 0, {0.91f, 0.72f, 0.56f, 1}, {0.2f, 0.13f, 0.08f, 1}, {0.86f, 0.2f, 0.18f, 1},
     {0.16f, 0.2f, 0.38f, 1}, {0.95f, 0.95f, 0.95f, 1}, {0.95f, 0.3f, 0.26f, 1}, 0.55f, 0.6f, 0.55f},
    {"2", 1, "BRUNO", "BRAWLER", 300, {0.55f, 0.37f, 0.25f, 1}, {0.08f, 0.07f, 0.06f, 1}, {0.15f, 0.6f, 0.42f, 1},
     {0.3f, 0.26f, 0.22f, 1}, {0.98f, 0.74f, 0.12f, 1}, {0.2f, 0.78f, 0.55f, 1}, 0.82f, 0.45f, 0.85f},
    {"3", 2, "VIPER", "KICKBOXER", 800, {0.96f, 0.82f, 0.69f, 1}, {0.62f, 0.2f, 0.78f, 1}, {0.1f, 0.1f, 0.12f, 1},
     {0.52f, 0.22f, 0.74f, 1}, {0.88f, 0.2f, 0.18f, 1}, {0.7f, 0.4f, 0.95f, 1}, 0.78f, 0.92f, 0.62f},
};
// clang-format on
inline constexpr int kFighterCount = static_cast<int>(sizeof kFighters / sizeof kFighters[0]);

}  // namespace rumble::content
