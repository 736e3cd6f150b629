#include "app/state_hash.h"

#include <cstdio>
#include <cstring>

#include "game/level/health_controller.h"
#include "platform/world.h"

namespace rumble {
namespace {

// FNV-1a, 64 bits: order-sensitive and plenty for telling two runs apart.
struct Fnv {
  std::uint64_t h = 14695981039346656037ull;
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  void f(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes(&bits, sizeof bits);
  }
  void v3(Vec3 v) {
    f(v.x);
    f(v.y);
    f(v.z);
  }
};

void hashObject(Fnv& h, const GameObject& o) {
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
  if (auto* health = o.getComponent<HealthController>()) h.f(health->power);
  for (const GameObject* child : o.children()) hashObject(h, *child);
}

}  // namespace

std::uint64_t stateHash(const World& world) {
  Fnv h;
  for (const GameObject* root : world.roots()) hashObject(h, *root);
  return h.h;
}

std::string stateHashText(const World& world) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(stateHash(world)));
  return text;
}

}  // namespace rumble
