/*
 * Feeds one running FNV-1a hash, passed by reference down the object tree, so the order of visits
 * and fields is part of the result.
 */
#include "app/state_hash.h"

#include <cstdio>

#include "engine/core/fnv.h"
#include "game/level/health_controller.h"
#include "platform/world.h"

namespace rumble {
namespace {

void hashObject(Fnv1a& h, const GameObject& o) {
  h.bytes(o.name().data(), o.name().size());
  const unsigned char active = o.activeSelf() ? 1 : 0;
  h.bytes(&active, 1);
  h.v3(o.localPosition());
  const Quat r = o.localRotation();
  h.f(r.w);
  h.f(r.x);
  h.f(r.y);
  h.f(r.z);
  h.v3(o.localScale());
  // An object without health adds nothing here, not a zero.
  if (auto* health = o.getComponent<HealthController>()) h.f(health->power);
  for (const GameObject* child : o.children()) hashObject(h, *child);
}

}  // namespace

std::uint64_t stateHash(const World& world) {
  Fnv1a h;
  for (const GameObject* root : world.roots()) hashObject(h, *root);
  return h.h;
}

std::string stateHashText(const World& world) {
  // Sixteen digits and the terminating null; zero padding keeps the width fixed, so 0xab prints as
  // fourteen zeros, then ab.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(stateHash(world)));
  return text;
}

}  // namespace rumble
