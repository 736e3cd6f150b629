#pragma once
// Small helpers for building the game's low-poly objects out of shaded shapes.
#include "platform/render.h"
#include "platform/world.h"

namespace rumble::content {

inline MeshRenderer& mesh(GameObject& o, MeshShape shape, Vec3 size, Color color, Vec3 offset = {}) {
  auto& m = o.addComponent<MeshRenderer>(shape, size, color);
  m.offset = offset;
  return m;
}

// A child object at `at` drawn as one shape, so an object can carry several.
inline GameObject& part(GameObject& parent, const char* name, MeshShape shape, Vec3 size, Color color,
                        Vec3 at) {
  GameObject& o = parent.world().createObject(name, &parent);
  o.setLocalPosition(at);
  mesh(o, shape, size, color);
  return o;
}

// The colour with its red, green and blue scaled by `f` (below 1 darker, above 1 lighter).
constexpr Color darker(Color c, float f) {
  return {c.r * f, c.g * f, c.b * f, c.a};
}

}  // namespace rumble::content
