#include "game/level/control_hints.h"

#include "platform/world.h"

namespace rumble {

namespace {
// A cover is a button laid over the button as its own child, shown while the button must wait.
bool covered(const GameObject& button) {
  for (GameObject* child : button.children())
    if (child->activeSelf() && child->getComponent<Button>()) return true;
  return false;
}
}  // namespace

void ControlHints::update() {
  const Input& in = world().input();
  const bool keys = in.device() != InputDevice::Touch;
  if (row && row->activeSelf() != keys) row->setActive(keys);
  if (!keys) return;
  for (Hint& h : hints) {
    const bool offered = !h.button || h.button->activeInHierarchy();
    if (h.root && h.root->activeSelf() != offered) h.root->setActive(offered);
    if (!offered || !h.key) continue;
    h.key->text = in.actionLabel(h.action);
    const float alpha = h.button && covered(*h.button) ? 0.35f : 1.0f;
    h.key->color.a = alpha;
    if (auto* cap =
            h.key->gameObject().parent() ? h.key->gameObject().parent()->getComponent<Image>() : nullptr)
      cap->color.a = 0.9f * alpha;
  }
}

}  // namespace rumble
