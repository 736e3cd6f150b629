#pragma once
// Building blocks for the game's screens, in one house style: canvases, panels, texts, buttons and bars.
#include <string>

#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::content {

namespace palette {
constexpr Color kInk{0.07f, 0.07f, 0.1f, 1};
constexpr Color kPanel{0.08f, 0.09f, 0.14f, 0.88f};
constexpr Color kPanelLight{0.16f, 0.18f, 0.26f, 0.95f};
constexpr Color kAccent{0.98f, 0.74f, 0.12f, 1};  // gold: coins, primary buttons
constexpr Color kDanger{0.88f, 0.2f, 0.18f, 1};   // red: health, failure
constexpr Color kGo{0.22f, 0.74f, 0.33f, 1};      // green: play, success
constexpr Color kCool{0.22f, 0.56f, 0.93f, 1};    // blue: secondary buttons
constexpr Color kText{1, 1, 1, 1};
constexpr Color kMuted{0.72f, 0.75f, 0.82f, 1};
}  // namespace palette

GameObject& makeCanvas(World& world, std::string name, int sortOrder = 0);
// A rectangle; `layout` places it in its parent.
GameObject& makePanel(GameObject& parent, std::string name, UiLayout layout, Color color = palette::kPanel,
                      float cornerRadius = 24);
GameObject& makeText(GameObject& parent, std::string name, std::string text, UiLayout layout,
                     float fontSize = 40, Color color = palette::kText, TextAlign align = TextAlign::Center);
// A rounded button with a centred label child named "Label". Bind it with getComponent<Button>()->bind(...).
GameObject& makeButton(GameObject& parent, std::string name, std::string label, UiLayout layout,
                       Color color = palette::kAccent, float fontSize = 40, Color labelColor = palette::kInk);
// A bar: a dark back with a filled front child named "Fill" (an Image whose fill is the value).
GameObject& makeBar(GameObject& parent, std::string name, UiLayout layout, Color fillColor,
                    Color backColor = {0, 0, 0, 0.55f});

}  // namespace rumble::content
