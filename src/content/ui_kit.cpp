/*
 * Builds UI objects by adding components to a freshly created object and returning it, so callers
 * can nest further pieces inside. A canvas is created straight in the world, while everything else
 * is made as a child of the parent passed in. Buttons and bars are put together from the simpler
 * text and panel builders.
 */
#include "content/ui_kit.h"

namespace rumble::content {

GameObject& makeCanvas(World& world, std::string name, int sortOrder) {
  GameObject& o = world.createObject(std::move(name));
  o.addComponent<Canvas>().sortOrder = sortOrder;
  return o;
}

GameObject& makePanel(GameObject& parent, std::string name, UiLayout layout, Color color,
                      float cornerRadius) {
  GameObject& o = parent.world().createObject(std::move(name), &parent);
  auto& img = o.addComponent<Image>(color);
  img.layout = layout;
  img.cornerRadius = cornerRadius;
  return o;
}

GameObject& makeText(GameObject& parent, std::string name, std::string text, UiLayout layout, float fontSize,
                     Color color, TextAlign align) {
  GameObject& o = parent.world().createObject(std::move(name), &parent);
  auto& t = o.addComponent<Text>(std::move(text), fontSize);
  t.layout = layout;
  t.color = color;
  t.align = align;
  return o;
}

GameObject& makeButton(GameObject& parent, std::string name, std::string label, UiLayout layout, Color color,
                       float fontSize, Color labelColor) {
  GameObject& o = parent.world().createObject(std::move(name), &parent);
  auto& img = o.addComponent<Image>(color);
  img.layout = layout;
  img.cornerRadius = 22;
  img.outline = {0, 0, 0, 0.35f};
  auto& b = o.addComponent<Button>();
  // Image and button each hold a layout of their own, so both get the same one.
  b.layout = layout;
  // An empty label creates no "Label" child, so code that looks for it must allow for its absence.
  if (!label.empty())
    makeText(o, "Label", std::move(label), UiLayout::fill(), fontSize, labelColor)
        .getComponent<Text>()
        ->shadow = false;
  return o;
}

GameObject& makeBar(GameObject& parent, std::string name, UiLayout layout, Color fillColor, Color backColor) {
  GameObject& back = makePanel(parent, std::move(name), layout, backColor, 10);
  GameObject& fill = makePanel(back, "Fill", UiLayout::fill({4, 4}), fillColor, 8);
  // Only the front is marked as filled; the back, which is returned, stays whole.
  fill.getComponent<Image>()->filled = true;
  return back;
}

}  // namespace rumble::content
