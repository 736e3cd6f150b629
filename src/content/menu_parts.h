#pragma once
// The panels of "MenuScene", built one file each and wired together by buildMenuScene.
#include "content/ui_kit.h"
#include "game/frontend/menu.h"

namespace rumble::content::menu {

// The fighter panel: title, three cards in a carousel, arrows and the back button. Hidden at start.
GameObject& buildFighterPanel(GameObject& canvas, Menu& menu, GameObject& missionPanel);

// A back button in the panel's top left corner, not yet bound.
GameObject& makeBackButton(GameObject& panel);

// A full-screen panel, hidden at start, with a heading.
GameObject& makeScreen(GameObject& canvas, const char* name, const char* heading);

}  // namespace rumble::content::menu
