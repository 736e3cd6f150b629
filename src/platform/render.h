#pragma once
// What the renderer draws: simple shaded shapes on objects (the game's low-poly look), lights and effects.
// Headless runs keep these as plain data.
#include <string>

#include "platform/scene.h"

namespace rumble {

// Ring: a low tube about the y axis whose hole is most of its width (a shock ring on the street).
enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Cone, Wheel, Ring };

class MeshRenderer : public Component {
  RUMBLE_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  MeshRenderer(MeshShape s, Vec3 size, Color c) : shape(s), size(size), color(c) {}
  MeshShape shape = MeshShape::Box;
  Vec3 size{1, 1, 1};  // full extents in the object's local space (before its scale)
  Vec3 offset{};       // centre in the object's local space
  Color color{0.8f, 0.8f, 0.8f, 1};
  float emissive = 0;  // 0 lit normally, 1 glows at full colour (lamps, fire, windows)
  bool castShadow = true;
  // A pattern painted on the shape's sides: "" plain, "windows" (buildings), "road", "bricks".
  std::string pattern;
};

// A light: one directional sun per scene casts the shadows; point lights add local colour.
class Light : public Component {
  RUMBLE_COMPONENT(Light)
 public:
  enum class Kind { Directional, Point };
  Kind kind = Kind::Directional;
  Color color{1, 0.96f, 0.9f, 1};
  float intensity = 1;
  float range = 10;  // point lights
};

// A cheap particle burst or flame drawn as camera-facing quads around the object.
class ParticleEffect : public Component {
  RUMBLE_COMPONENT(ParticleEffect)
 public:
  enum class Kind { Fire, Blood, Smoke, Sparks };
  explicit ParticleEffect(Kind k = Kind::Fire, float radius = 0.5f) : kind(k), radius(radius) {}
  Kind kind;
  float radius;
  int count = 24;
};

}  // namespace rumble
