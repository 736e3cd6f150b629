/*
 * Two components: one watches an animation state and fires its effects on the change into it, the
 * other scales and fades its own object, then destroys it.
 */
#include "game/level/special_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace rumble {

void SpecialAttackEffect::update() {
  if (!anim_) anim_ = getComponent<Animator>();
  if (!anim_) return;
  const bool now = anim_->currentState() == specialState;
  // inSpecial_ holds the previous update's answer, so a special lasting 40 updates counts, copies
  // the ring and sounds once.
  if (now && !inSpecial_) {
    ++times_;
    GameObject& me = gameObject();
    if (ring) world().instantiate(ring, me.position() + Vec3{0, 0.05f, 0}, Quat::identity());
    if (sound) sound->play();
  }
  if (trail && trail->activeSelf() != now) trail->setActive(now);
  inSpecial_ = now;
}

void ShockRing::start() {
  // Walks the whole subtree with an explicit stack and keeps each renderer's starting alpha, so
  // part-transparent shapes fade in proportion.
  std::vector<GameObject*> open{&gameObject()};
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    for (GameObject* c : o->children()) open.push_back(c);
    if (auto* m = o->getComponent<MeshRenderer>()) fades_.push_back({m, m->color.a});
  }
}

void ShockRing::update() {
  age_ += deltaTime();
  // A life of zero or less counts as finished at once, which also avoids the division.
  const float t = life > 0 ? std::min(age_ / life, 1.0f) : 1.0f;
  if (t >= 1) {
    world().destroy(gameObject());
    return;
  }
  // Fast out, slowing as it spreads.
  const float spread = 1 - (1 - t) * (1 - t);
  // With the defaults, t = 0.5 gives spread 0.75 and r = 0.3 + 2.7 * 0.75 = 2.325.
  const float r = startRadius + (radius - startRadius) * spread;
  gameObject().setLocalScale({r, 1, r});
  for (Fade& f : fades_)
    if (MeshRenderer* m = f.mesh.get()) m->color.a = f.alpha * (1 - t);
}

}  // namespace rumble
