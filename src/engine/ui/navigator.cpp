#include "engine/ui/navigator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/input.h"
#include "platform/kits.h"

namespace rumble {

namespace {
Vec2 centre(const Rect& r) {
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}
}  // namespace

bool UiNavigator::showFocus(World& world) const {
  return focus_ && world.input().device() != InputDevice::Touch;
}

std::vector<Button*> UiNavigator::candidates(World& world) const {
  std::vector<Button*> out;
  const Rect safe = safeInsetsFor(screen_);
  for (Button* b : world.findObjectsOfType<Button>()) {
    if (!b->shown() || !b->enabled() || !b->interactable || !ui::onScreen(b->gameObject())) continue;
    const Rect r = b->screenRect(screen_, safe);
    // Backdrops and blockers that fill the screen are not things to press.
    if (r.w <= 0 || r.h <= 0 || (r.w >= screen_.x * 0.9f && r.h >= screen_.y * 0.9f)) continue;
    const std::vector<Button*> hits = ui::buttonsAt(world, centre(r), screen_, safe);
    if (hits.empty() || hits.back() != b) continue;  // under a dialog, an overlay or a cover
    out.push_back(b);
  }
  return out;
}

void UiNavigator::uiStep(World& world) {
  // While a level is in play the keys belong to the fight.
  const bool playing = world.findObjectOfType<TouchControls>() != nullptr;
  const bool wasPlaying = playing_;
  playing_ = playing;
  if (playing || wasPlaying) {
    focus_ = nullptr;
    return;
  }
  std::vector<Button*> all = candidates(world);
  Button* current = focus_.get();
  // A button the mouse or a finger pressed since the last step takes the focus.
  for (Button* b : all)
    if (b->lastPressRealTime >= lastStep_) current = b;
  lastStep_ = world.clock().realTime();
  if (!current || std::find(all.begin(), all.end(), current) == all.end()) {
    current = nullptr;
    for (Button* b : all)
      if (b->preferredFocus) {
        current = b;
        break;
      }
    for (Button* b : all)
      if (!current && !b->cancel) current = b;
    if (!current && !all.empty()) current = all.front();
  }
  focus_ = current;

  const Input& in = world.input();
  if (in.getButtonDown(action::kUiUp)) move(world, all, {0, -1});
  if (in.getButtonDown(action::kUiDown)) move(world, all, {0, 1});
  if (in.getButtonDown(action::kUiLeft)) move(world, all, {-1, 0});
  if (in.getButtonDown(action::kUiRight)) move(world, all, {1, 0});
  if (in.getButtonDown(action::kUiNext)) step(all, 1);
  if (in.getButtonDown(action::kUiPrevious)) step(all, -1);
  if (in.getButtonDown(action::kSubmit)) {
    if (Button* b = focus_.get()) b->press();
  } else if (in.getButtonDown(action::kCancel)) {
    cancel(world, all);
  }
}

void UiNavigator::move(World& world, const std::vector<Button*>& all, Vec2 dir) {
  Button* from = focus_.get();
  if (!from) return;
  const Rect safe = safeInsetsFor(screen_);
  (void)world;
  const Vec2 c = centre(from->screenRect(screen_, safe));
  Button* best = nullptr;
  float bestScore = 0;
  for (Button* b : all) {
    if (b == from) continue;
    const Vec2 d = centre(b->screenRect(screen_, safe)) - c;
    const float along = d.x * dir.x + d.y * dir.y;
    if (along <= 1) continue;  // not that way
    const float across = std::fabs(d.x * dir.y - d.y * dir.x);
    // Straight ahead beats nearer but far off to the side.
    const float score = along + 2 * across;
    if (!best || score < bestScore) {
      best = b;
      bestScore = score;
    }
  }
  if (best) focus_ = best;
}

void UiNavigator::step(const std::vector<Button*>& all, int by) {
  if (all.empty()) return;
  const Rect safe = safeInsetsFor(screen_);
  std::vector<Button*> order = all;
  // Reading order: rows top to bottom (centres within a few pixels share a row), then left to right.
  std::stable_sort(order.begin(), order.end(), [&](Button* a, Button* b) {
    const Vec2 ca = centre(a->screenRect(screen_, safe)), cb = centre(b->screenRect(screen_, safe));
    if (std::fabs(ca.y - cb.y) > 8) return ca.y < cb.y;
    return ca.x < cb.x;
  });
  auto it = std::find(order.begin(), order.end(), focus_.get());
  const int n = static_cast<int>(order.size());
  const int at = it == order.end() ? (by > 0 ? -1 : 0) : static_cast<int>(it - order.begin());
  focus_ = order[static_cast<std::size_t>(((at + by) % n + n) % n)];
}

void UiNavigator::cancel(World& world, const std::vector<Button*>& all) {
  (void)world;
  // The cancel button of the screen on top: the highest canvas, the newest button there.
  Button* best = nullptr;
  int bestOrder = 0;
  for (Button* b : all) {
    if (!b->cancel) continue;
    Canvas* c = b->canvas();
    const int order = c ? c->sortOrder : 0;
    if (!best || order >= bestOrder) {
      best = b;
      bestOrder = order;
    }
  }
  if (best) best->press();
}

UiNavigator& installNavigator(World& world) {
  if (auto* n = world.system<UiNavigator>()) return *n;
  auto nav = std::make_unique<UiNavigator>();
  UiNavigator& ref = *nav;
  world.addSystem(std::move(nav));
  return ref;
}

}  // namespace rumble
