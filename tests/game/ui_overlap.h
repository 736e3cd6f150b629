#pragma once
// Which on-screen controls cover each other: the shown buttons and mini-maps of a world, laid out for a
// screen of a given size.
#include <functional>
#include <string>
#include <vector>

#include "platform/kits.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::testing {

// Pairs ("a / b", by object path) of shown buttons and mini-maps (with the frame they sit in) whose
// rectangles overlap on `screen`.
// Full-screen backdrops, a control inside another (a card's own buttons) and whatever `ignore` names
// are left out.
// `panels` are elements whose whole rectangle must keep clear as well (an ad's banner, a corner prompt's
// card), when they are shown.
inline std::vector<std::string> overlappingControls(World& world, Vec2 screen,
                                                    const std::function<bool(GameObject&)>& ignore = {},
                                                    const std::vector<UiElement*>& panels = {}) {
  struct Shown {
    GameObject* object;
    Rect rect;
  };
  std::vector<Shown> shown;
  auto add = [&](UiElement* e) {
    if (!e->shown() || !e->isActiveAndEnabled()) return;
    Rect r = e->screenRect(screen, safeInsetsFor(screen));
    if (r.w >= screen.x * 0.9f && r.h >= screen.y * 0.9f) return;
    if (ignore && ignore(e->gameObject())) return;
    shown.push_back({&e->gameObject(), r});
  };
  for (Button* b : world.findObjectsOfType<Button>()) add(b);
  for (UiElement* p : panels) add(p);
  for (MiniMap* m : world.findObjectsOfType<MiniMap>()) {
    GameObject* frame = m->gameObject().parent();
    Image* framed = frame ? frame->getComponent<Image>() : nullptr;
    add(framed ? static_cast<UiElement*>(framed) : m);
  }
  auto inside = [](GameObject* a, GameObject* b) {
    for (GameObject* p = a->parent(); p; p = p->parent())
      if (p == b) return true;
    return false;
  };
  auto path = [](GameObject* o) {
    std::string s = o->name();
    for (GameObject* p = o->parent(); p; p = p->parent()) s = p->name() + "/" + s;
    return s;
  };
  std::vector<std::string> out;
  for (std::size_t i = 0; i < shown.size(); ++i)
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      if (shown[i].object == shown[j].object) continue;
      if (inside(shown[i].object, shown[j].object) || inside(shown[j].object, shown[i].object)) continue;
      const Rect &a = shown[i].rect, &b = shown[j].rect;
      const bool apart = a.x + a.w <= b.x + 0.5f || b.x + b.w <= a.x + 0.5f || a.y + a.h <= b.y + 0.5f ||
                         b.y + b.h <= a.y + 0.5f;
      if (!apart) out.push_back(path(shown[i].object) + " / " + path(shown[j].object));
    }
  return out;
}

// A laptop, a wide phone and a 4:3 tablet.
inline const std::vector<Vec2>& screenShapes() {
  static const std::vector<Vec2> shapes{{1280, 720}, {2400, 1080}, {1024, 768}};
  return shapes;
}

}  // namespace rumble::testing
