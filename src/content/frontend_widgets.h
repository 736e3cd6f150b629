#pragma once
// Pieces shared by the boot, loading and menu screens: the street backdrop, round badges, coins, the
// loading block, and buttons that only catch presses.
#include <string>

#include "content/ui_kit.h"

namespace rumble::content::frontend {

// Night sky, a skyline with lit windows and a street along the bottom, filling `canvas`.
GameObject& makeBackdrop(GameObject& canvas);
// A circle of `diameter` canvas units.
GameObject& makeCircle(GameObject& parent, std::string name, UiLayout layout, Color color);
// A gold coin with a darker rim.
GameObject& makeCoin(GameObject& parent, std::string name, UiLayout layout);
// A bar with a percentage under it; the bar's fill starts empty. Returns the bar; `fill`/`percent` get the
// parts the progress display drives.
GameObject& makeLoadingBlock(GameObject& parent, UiLayout layout, Image** fill, Text** percent);
// An invisible button: the visible face is drawn by something underneath or by its children.
GameObject& makeGlassButton(GameObject& parent, std::string name, UiLayout layout);
// Makes `object` swallow presses, so that buttons drawn under it cannot be hit through it.
void blockPresses(GameObject& object, UiLayout layout);
// A backdrop or shade on `object` (its picture and its press blocker) runs on past the safe area to the
// screen's edges, so a wide phone shows no bare strip at its sides. Returns `object`.
GameObject& toScreenEdges(GameObject& object);

// For a canvas that sits above its screen (a corner prompt): while a dialog or a press-blocking overlay
// of a lower canvas is up, `shade` lies over `panel` in that overlay's colour, so the panel looks and
// takes presses as if it were underneath. Also shows `dialogShade` while the canvas's own `dialog` is.
class UnderDialogs : public Component {
  RUMBLE_COMPONENT(UnderDialogs)
 public:
  Ref<Image> shade;  // a child of the panel over all of it, with a press-blocking button
  Ref<GameObject> dialog;
  Ref<GameObject> dialogShade;
  void update() override;
};

}  // namespace rumble::content::frontend
