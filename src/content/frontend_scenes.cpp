// The boot screen and the loading screen in front of each level.
#include <string>

#include "content/frontend_widgets.h"
#include "content/scenes.h"
#include "content/ui_kit.h"
#include "game/frontend/loading_screens.h"
#include "game/state/constants.h"

namespace rumble::content {

namespace {

// The game's name over a fist badge, centred on `anchorY`.
void makeTitle(GameObject& parent, float anchorY, float size) {
  GameObject& badge = frontend::makeCircle(
      parent, "Badge", UiLayout::at({0.5f, anchorY}, {size * 1.3f, size * 1.3f}, {0, -size * 1.25f}),
      palette::kDanger);
  badge.getComponent<Image>()->icon = "fist";
  badge.getComponent<Image>()->outline = {1, 1, 1, 0.9f};
  makeText(parent, "Title", "STREET RUMBLE", UiLayout::at({0.5f, anchorY}, {1600, size * 1.2f}), size,
           palette::kAccent);
  makeText(parent, "Tagline", "ONE STREET. NO RULES.",
           UiLayout::at({0.5f, anchorY}, {1200, 60}, {0, size * 0.85f}), 44, palette::kMuted);
}

// Short hints shown while a level loads, picked by the level so a replay shows the same one.
constexpr const char* kTips[] = {
    "TIP: WALK UP TO A PARKED CAR AND LIFT IT - THEN THROW IT INTO A CROWD.",
    "TIP: THE SPECIAL ATTACK RECHARGES - SAVE IT FOR A GANG.",
    "TIP: EVERY OPPONENT YOU DROP PAYS COINS INTO YOUR WALLET.",
    "TIP: BEAT THE CLOCK - WHEN IT RUNS OUT, SO DO YOU.",
    "TIP: NEW FIGHTERS WAIT IN THE SHOP. SAVE UP.",
};

}  // namespace

void buildBootScene(World& world) {
  GameObject& canvas = makeCanvas(world, "BootCanvas");
  frontend::makeBackdrop(canvas);
  makeTitle(canvas, 0.34f, 150);
  Image* fill = nullptr;
  Text* percent = nullptr;
  frontend::makeLoadingBlock(canvas, UiLayout::at({0.5f, 0.7f}, {900, 40}), &fill, &percent);
  makeText(canvas, "Studio", "KORVANE STUDIO", UiLayout::at({0.5f, 0.96f}, {800, 40}), 30, palette::kMuted);
  auto& boot = world.createObject("Boot", &canvas).addComponent<startLoading>();
  boot.loadingBar = fill;
  boot.loadingText = percent;
}

void buildLoadingScene(World& world) {
  GameObject& canvas = makeCanvas(world, "LoadingCanvas");
  frontend::makeBackdrop(canvas);
  GameObject& card = makePanel(canvas, "Card", UiLayout::at({0.5f, 0.45f}, {1300, 520}), palette::kPanel, 36);
  card.getComponent<Image>()->color.a = 1;  // the skyline stays behind it
  const int level = Constants::selectedLevel;
  const int mission = Constants::selectedMission;
  makeText(card, "Heading", "GET READY", UiLayout::at({0.5f, 0.16f}, {1200, 110}), 96, palette::kAccent);
  makeText(card, "Level", "MISSION " + std::to_string(mission) + "  -  LEVEL " + std::to_string(level),
           UiLayout::at({0.5f, 0.36f}, {1200, 70}), 54);
  Image* fill = nullptr;
  Text* percent = nullptr;
  frontend::makeLoadingBlock(card, UiLayout::at({0.5f, 0.6f}, {1000, 44}), &fill, &percent);
  const int tip = ((level > 0 ? level : 1) - 1) % static_cast<int>(std::size(kTips));
  // On a plate of its own: the backdrop's windows never run through the tip.
  makePanel(canvas, "TipPlate", UiLayout::at({0.5f, 0.82f}, {1760, 84}), {0.05f, 0.05f, 0.1f, 1}, 42);
  makeText(canvas, "Tip", kTips[tip], UiLayout::at({0.5f, 0.82f}, {1700, 60}), 38, palette::kMuted);
  auto& loading = world.createObject("Loader", &canvas).addComponent<LoadingScene>();
  loading.loadingBar = fill;
  loading.percentage = percent;
}

}  // namespace rumble::content
