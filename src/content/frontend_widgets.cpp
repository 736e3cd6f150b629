/*
 * Builds the shared screen pieces from the panel, text and bar helpers, and keeps a raised
 * canvas's shades in step with what is open beneath it. Each builder hangs its objects under the
 * given parent and returns the outer one, so a caller can go on adjusting it. Anchors are
 * fractions of the parent with y growing downwards. The press blockers made here are also what
 * UnderDialogs::update searches for each time it runs, so the two must agree on how a blocker
 * looks.
 */
#include "content/frontend_widgets.h"

#include <algorithm>

namespace rumble::content::frontend {

namespace {
constexpr Color kSkyTop{0.05f, 0.06f, 0.16f, 1};
constexpr Color kSkyGlow{0.36f, 0.12f, 0.34f, 1};
constexpr Color kBuilding{0.09f, 0.08f, 0.16f, 1};
constexpr Color kBuildingNear{0.06f, 0.05f, 0.1f, 1};
constexpr Color kWindow{1.0f, 0.82f, 0.36f, 0.9f};
constexpr Color kStreet{0.12f, 0.12f, 0.14f, 1};
}  // namespace

GameObject& makeBackdrop(GameObject& canvas) {
  GameObject& back = toScreenEdges(makePanel(canvas, "Backdrop", UiLayout::fill(), kSkyTop, 0));
  toScreenEdges(makePanel(back, "Glow", {{0, 0.52f}, {1, 0.86f}, {0.5f, 0.5f}, {}, {}}, kSkyGlow, 0));
  makeCircle(back, "Moon", UiLayout::at({0.9f, 0.3f}, {120, 120}), {0.98f, 0.93f, 0.78f, 1});
  // Two rows of buildings; heights and widths are fixed so every run looks the same. The tallest stops
  // under the middle of the screen, so a title in the upper half reads against the sky alone.
  struct Block {
    // Fractions of the backdrop: x is the left edge, and h is measured upwards from the row's
    // baseY.
    float x, w, h;
  };
  static constexpr Block kFar[] = {{0.02f, 0.09f, 0.27f}, {0.12f, 0.07f, 0.34f}, {0.2f, 0.1f, 0.23f},
                                   {0.31f, 0.06f, 0.38f}, {0.62f, 0.08f, 0.31f}, {0.71f, 0.1f, 0.25f},
                                   {0.82f, 0.07f, 0.37f}, {0.9f, 0.09f, 0.28f}};
  static constexpr Block kNear[] = {{0.0f, 0.12f, 0.2f},   {0.14f, 0.1f, 0.15f},  {0.38f, 0.11f, 0.18f},
                                    {0.52f, 0.08f, 0.14f}, {0.74f, 0.13f, 0.17f}, {0.89f, 0.11f, 0.21f}};
  auto row = [&](const char* prefix, const Block* blocks, int n, Color color, float baseY) {
    for (int i = 0; i < n; ++i) {
      const Block& b = blocks[i];
      GameObject& bld =
          toScreenEdges(makePanel(back, prefix + std::to_string(i + 1),
                                  {{b.x, baseY - b.h}, {b.x + b.w, baseY}, {0.5f, 0.5f}, {}, {}}, color, 4));
      // A few lit windows in a grid, every other one dark.
      for (int wy = 0; wy < 4; ++wy)
        for (int wx = 0; wx < 3; ++wx) {
          // Drops one window in each line of three, along diagonals: building 0 loses (0,0),
          // (2,1), (1,2) and (0,3) and keeps eight. Adding i shifts the pattern from one building
          // to the next.
          if ((wx + wy + i) % 3 == 0) continue;
          // Fractions of the building, so the grid scales with it; the last window ends at 0.94
          // across and 0.67 down.
          float fx = 0.2f + 0.3f * static_cast<float>(wx), fy = 0.12f + 0.16f * static_cast<float>(wy);
          makePanel(bld, "Window", {{fx, fy}, {fx + 0.14f, fy + 0.07f}, {0.5f, 0.5f}, {}, {}}, kWindow, 2);
        }
    }
  };
  // The counts must match the tables' lengths. The near row's feet reach 0.88, past the street's
  // top at 0.86, so the street made afterwards overlaps them and leaves no gap.
  row("Far", kFar, 8, kBuilding, 0.86f);
  row("Near", kNear, 6, kBuildingNear, 0.88f);
  GameObject& street =
      toScreenEdges(makePanel(back, "Street", {{0, 0.86f}, {1, 1}, {0.5f, 0.5f}, {}, {}}, kStreet, 0));
  for (int i = 0; i < 8; ++i) {
    float x = 0.04f + 0.125f * static_cast<float>(i);
    makePanel(street, "Stripe", {{x, 0.45f}, {x + 0.06f, 0.55f}, {0.5f, 0.5f}, {}, {}}, palette::kAccent, 2);
  }
  return back;
}

GameObject& makeCircle(GameObject& parent, std::string name, UiLayout layout, Color color) {
  // The radius comes from layout.size, not the anchors, so the size must be set; unequal sides
  // give a capsule.
  return makePanel(parent, std::move(name), layout, color, std::min(layout.size.x, layout.size.y) / 2);
}

GameObject& makeCoin(GameObject& parent, std::string name, UiLayout layout) {
  GameObject& coin = makeCircle(parent, std::move(name), layout, {0.78f, 0.52f, 0.06f, 1});
  UiLayout inner = UiLayout::at({0.5f, 0.5f}, {layout.size.x * 0.72f, layout.size.y * 0.72f});
  makeCircle(coin, "Face", inner, palette::kAccent);
  makeText(coin, "Sign", "$", UiLayout::fill(), layout.size.y * 0.55f, {0.6f, 0.38f, 0.02f, 1});
  return coin;
}

GameObject& makeLoadingBlock(GameObject& parent, UiLayout layout, Image** fill, Text** percent) {
  // A dark plate under the bar and its percentage, so that no lit window of the backdrop shows through.
  UiLayout plateAt = layout;
  // For a centred 900x40 bar the plate is 980x170 and spans 40 above the bar's centre to 130
  // below. The text spans 50 to 110 below, so 20 units stay free at both ends; a bar taller than
  // 80 would push the text off the plate.
  plateAt.size = {layout.size.x + 80, layout.size.y + 130};
  plateAt.offset.y += 45;
  makePanel(parent, "LoadingPlate", plateAt, {0.05f, 0.05f, 0.1f, 1}, 30);
  GameObject& bar = makeBar(parent, "LoadingBar", layout, palette::kAccent);
  Image* fillImage = bar.findChild("Fill")->getComponent<Image>();
  fillImage->setFill(0);
  UiLayout textAt = layout;
  textAt.offset.y += layout.size.y + 10;
  textAt.size = {layout.size.x, 60};
  textAt.pivot = {0.5f, 0};
  Text* text = makeText(parent, "Percent", "0%", textAt, 44).getComponent<Text>();
  if (fill) *fill = fillImage;
  if (percent) *percent = text;
  return bar;
}

GameObject& makeGlassButton(GameObject& parent, std::string name, UiLayout layout) {
  GameObject& o = makePanel(parent, std::move(name), layout, {0, 0, 0, 0}, 22);
  auto& b = o.addComponent<Button>();
  // The button has its own layout beside the image's; moving one later means moving both.
  b.layout = layout;
  b.color = {1, 1, 1, 0};
  return o;
}

void blockPresses(GameObject& object, UiLayout layout) {
  // The topmost button under the pointer takes the press; this one refuses it and leaves its look alone.
  auto& b = object.addComponent<Button>();
  b.layout = layout;
  // Together with full-stretch anchors, this is how UnderDialogs::update recognises an overlay.
  b.interactable = false;
  b.disabledColor = {1, 1, 1, 1};
}

GameObject& toScreenEdges(GameObject& object) {
  // Marks only components already present, so call this after adding them.
  if (auto* e = object.getComponent<Image>()) e->bleed = true;
  if (auto* e = object.getComponent<RawImage>()) e->bleed = true;
  if (auto* e = object.getComponent<Button>()) e->bleed = true;
  return object;
}

void UnderDialogs::update() {
  const Canvas* own = getComponent<Canvas>();
  const int order = own ? own->sortOrder : 0;
  // The most opaque full-screen blocker of a lower canvas that is up now.
  const Image* over = nullptr;
  for (Button* b : world().findObjectsOfType<Button>()) {
    if (!b->shown() || !b->enabled() || b->interactable) continue;
    const UiLayout& l = b->layout;
    // Only buttons whose anchors span their whole parent count; size and offset are not looked at.
    if (l.anchorMin.x > 0 || l.anchorMin.y > 0 || l.anchorMax.x < 1 || l.anchorMax.y < 1) continue;
    const Canvas* c = b->canvas();
    if (!c || c == own || c->sortOrder >= order) continue;
    const Image* look = b->getComponent<Image>();
    // On equal opacity the first one found stays.
    if (look && (!over || look->color.a > over->color.a)) over = look;
  }
  if (shade) {
    // The colour is copied before the shade is switched on, so it never appears in an old one.
    if (over) shade->color = over->color;
    if (shade->gameObject().activeSelf() != (over != nullptr)) shade->gameObject().setActive(over != nullptr);
  }
  if (dialog && dialogShade && dialogShade->activeSelf() != dialog->activeSelf())
    dialogShade->setActive(dialog->activeSelf());
}

}  // namespace rumble::content::frontend
