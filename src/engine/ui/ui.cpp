/*
 * Works out where UI elements lie on the screen and which button a point reaches. layoutRect
 * starts from the canvas's safe area, an element above or a world anchor's projected point, and
 * screenRect then stretches bleeding edges to the screen's border. The hit tests use those
 * rectangles and list buttons from bottom to top, so the last one takes the press. Rectangles are
 * computed anew on each call, so callers must pass the same screen size and safe insets for their
 * results to agree.
 */
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/kits.h"
#include "platform/log.h"
#include "platform/world.h"

namespace rumble {

Rect safeInsetsFor(Vec2 screen) {
  if (screen.y <= 0) return {};
  float aspect = screen.x / screen.y;
  if (aspect <= 1.9f) return {};
  // Phones of 19.5:9 and wider keep their corners and cut-out out of the way.
  float side = std::round(screen.x * 0.035f);
  // The Rect holds insets here, not a rectangle: left, top, right, bottom. A 2340x1080 screen has
  // an aspect of 2.17 and gets 82 pixels at each side, none at the top and 22 at the bottom.
  return {side, 0, side, std::round(screen.y * 0.02f)};
}

float Canvas::scaleFor(Vec2 screen) const {
  if (referenceSize.x <= 0 || referenceSize.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  const float rw = screen.x / referenceSize.x, rh = screen.y / referenceSize.y;
  if (fitInside) return std::min(rw, rh);
  // Blends the two ratios on a log scale, so doubling one and halving the other cancel out at
  // match 0.5. Ratios of 2 and 4 give 2 at match 0, 4 at match 1 and about 2.83 halfway.
  return std::exp2(std::log2(rw) * (1 - match) + std::log2(rh) * match);
}

Canvas* UiElement::canvas() const {
  for (GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* c = o->getComponent<Canvas>()) return c;
  return nullptr;
}

Vec3 WorldAnchor::point() const {
  return target ? target->position() + offset : offset;
}

Rect UiElement::screenRect(Vec2 screen, Rect safe) const {
  Rect r = layoutRect(screen, safe);
  if (!bleed) return r;
  // Taken before x and y move, so that pulling the left or top edge outwards widens the element
  // instead of shifting it.
  const float right = r.x + r.w, bottom = r.y + r.h;
  // Half a pixel of slack, because scaled layouts rarely land exactly on the safe edge.
  const auto on = [](float a, float b) { return std::abs(a - b) < 0.5f; };
  if (safe.x > 0 && on(r.x, safe.x)) r.x = 0;
  if (safe.y > 0 && on(r.y, safe.y)) r.y = 0;
  r.w = safe.w > 0 && on(right, screen.x - safe.w) ? screen.x - r.x : right - r.x;
  r.h = safe.h > 0 && on(bottom, screen.y - safe.h) ? screen.y - r.y : bottom - r.y;
  return r;
}

Rect UiElement::layoutRect(Vec2 screen, Rect safe) const {
  // The parent's rectangle: the point a world anchor pins the element to, the nearest element above, or
  // the canvas's safe area.
  Rect pr{safe.x, safe.y, screen.x - safe.x - safe.w, screen.y - safe.y - safe.h};
  if (auto* pin = gameObject().getComponent<WorldAnchor>()) {
    const std::optional<Vec2> at = ui::worldToScreen(world(), pin->point(), screen);
    // A point the camera cannot show puts the element a million pixels off the screen, where
    // pointer hits do not reach it.
    pr = at ? Rect{at->x, at->y, 0, 0} : Rect{-1e6f, -1e6f, 0, 0};
  } else
    for (GameObject* o = gameObject().parent(); o; o = o->parent()) {
      // The canvas ends the climb before its own object is considered as a parent element, which
      // leaves the safe area as the parent.
      if (o->getComponent<Canvas>()) break;
      if (auto* e = o->getComponent<UiElement>()) {
        // Uses the layout rectangle, not the bled one, so children of a bleeding element stay
        // inside the safe area.
        pr = e->layoutRect(screen, safe);
        break;
      }
    }
  Canvas* cv = canvas();
  float s = cv ? cv->scaleFor(screen) : 1.0f;
  float ax0 = pr.x + pr.w * layout.anchorMin.x, ax1 = pr.x + pr.w * layout.anchorMax.x;
  float ay0 = pr.y + pr.h * layout.anchorMin.y, ay1 = pr.y + pr.h * layout.anchorMax.y;
  // Anchors are fractions of the parent, while size and offset are canvas units times the scale.
  // In a parent 1000 wide, with anchors and pivot at 0.5, size 200, offset 10 and scale 1.5, the
  // width is 300, the pivot sits at 515 and the left edge at 365.
  float w = (ax1 - ax0) + layout.size.x * s;
  float h = (ay1 - ay0) + layout.size.y * s;
  float refX = ax0 + (ax1 - ax0) * layout.pivot.x + layout.offset.x * s;
  float refY = ay0 + (ay1 - ay0) * layout.pivot.y + layout.offset.y * s;
  return {refX - w * layout.pivot.x, refY - h * layout.pivot.y, std::max(0.0f, w), std::max(0.0f, h)};
}

void Image::setFill(float f) {
  // std::clamp would let NaN through. Infinity also becomes empty, not full.
  if (!std::isfinite(f)) f = 0;
  fill_ = std::clamp(f, 0.0f, 1.0f);
}

void Button::bind(Component& target, std::string operation, std::string argument) {
  if (!target.type().findOp(operation))
    logError("button " + gameObject().name() + ": " + target.type().name() + " has no operation " +
             operation);
  onClick = {Ref<Component>(&target), std::move(operation), std::move(argument), {}};
}

// True means that the button took the press, even if the bound operation then failed and was
// logged. A function in onClick goes before a target.
bool Button::press() {
  if (!shown() || !enabled() || !interactable) return false;
  lastPressRealTime = world().clock().realTime();
  if (onClick.fn) {
    onClick.fn();
    return true;
  }
  if (Component* t = onClick.target.get()) {
    std::string err;
    if (!t->call(onClick.operation, onClick.argument, &err))
      logError("button " + gameObject().name() + ": " + err);
    return true;
  }
  return true;  // a button with nothing bound still takes the press
}

namespace ui {
std::optional<Vec2> worldToScreen(World& world, Vec3 point, Vec2 screen) {
  const Camera* cam = nullptr;
  for (Camera* c : world.findObjectsOfType<Camera>())
    if (c->isMain && c->isActiveAndEnabled()) {
      cam = c;
      break;
    }
  if (!cam || screen.x <= 0 || screen.y <= 0) return std::nullopt;
  // In the camera's own space, as the renderer's projection sees it (forward is -z).
  const GameObject& o = cam->gameObject();
  const Vec3 local = o.rotation().normalized().conjugate().rotate(point - o.position());
  const float nearZ = std::max(0.01f, cam->nearClip);
  // Points behind the camera or nearer than the near plane are dropped; this also keeps the
  // divisions by -local.z away from zero.
  if (-local.z < nearZ) return std::nullopt;
  const float t = 1.0f / std::tan(std::clamp(cam->fieldOfView(), 5.0f, 170.0f) * kDegToRad * 0.5f);
  const float x = local.x / -local.z * t / (screen.x / screen.y), y = local.y / -local.z * t;
  // Screen y grows downwards, hence the flip. With a 90 degree field of view, a point 10 ahead and
  // 5 up has y 0.5 and lands a quarter of the way down the screen.
  return Vec2{(x * 0.5f + 0.5f) * screen.x, (0.5f - y * 0.5f) * screen.y};
}

bool onScreen(const GameObject& object) {
  if (object.world().input().device() == InputDevice::Touch) return true;
  for (const GameObject* o = &object; o; o = o->parent())
    if (o->getComponent<TouchControls>()) return false;
  return true;
}

namespace {
std::vector<Button*> hitsAt(World& world, Vec2 point, Vec2 screen, Rect safe, bool drawnOnly) {
  std::vector<std::pair<std::pair<int, std::size_t>, Button*>> hits;
  std::size_t order = 0;
  for (Button* b : world.findObjectsOfType<Button>()) {
    // Counted before the filters, so the number is the button's place in the world's list and
    // settles ties between canvases of equal sort order.
    ++order;
    if (!b->shown() || !b->enabled()) continue;
    if (!b->screenRect(screen, safe).contains(point)) continue;
    if (drawnOnly && !onScreen(b->gameObject())) continue;
    Canvas* c = b->canvas();
    hits.push_back({{c ? c->sortOrder : 0, order}, b});
  }
  std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::vector<Button*> out;
  for (auto& h : hits) out.push_back(h.second);
  return out;
}
}  // namespace

std::vector<Button*> buttonsAt(World& world, Vec2 point, Vec2 screen, Rect safe) {
  return hitsAt(world, point, screen, safe, true);
}

Button& topmostOver(World& world, Button& button, Vec2 screen, Rect safe) {
  const Rect r = button.screenRect(screen, safe);
  // Keys reach the touch controls' buttons while those step aside, and their covers with them.
  const std::vector<Button*> hits = hitsAt(world, {r.x + r.w * 0.5f, r.y + r.h * 0.5f}, screen, safe, false);
  // Goes from the top down and accepts the button itself or anything beneath it in the object
  // tree, so a cover that is a child takes the press while an unrelated button on top is passed
  // over.
  for (auto it = hits.rbegin(); it != hits.rend(); ++it)
    for (GameObject* o = &(*it)->gameObject(); o; o = o->parent())
      if (o == &button.gameObject()) return **it;
  return button;
}
}  // namespace ui

}  // namespace rumble
