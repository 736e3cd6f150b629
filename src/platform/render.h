#pragma once
// What the renderer draws: simple shaded shapes on objects (the game's low-poly look), lights and effects.
// Headless runs keep these as plain data.
#include <array>
#include <cstdint>
#include <functional>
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
  // A pattern painted on the shape's sides: "" plain; the facades "windows" (offices over shop fronts),
  // "shops" (shop fronts with awnings, shuttered flats above), "warehouse" (ribbed sheds with roller
  // doors), "townhouse" (brick houses with tall windows); the ground's "road", "paving" and "bricks".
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

// The sky over a street and the haze over its far end (the first one in the scene). Without one the
// camera's clear colour makes a plain daytime sky.
class Atmosphere : public Component {
  RUMBLE_COMPONENT(Atmosphere)
 public:
  Color zenith{0.55f, 0.72f, 0.92f, 1};
  Color horizon{0.78f, 0.86f, 0.95f, 1};  // the glow low in the sky, and the haze's colour
  float haze = 1;                         // how thick the haze is: 1 the usual, 0 none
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

// Short-lived particles set off by what happens in a level: dust where a foot comes down, sparks and a
// flash where a blow lands, debris and smoke where a car is wrecked. One pool per scene, of a fixed size:
// a burst takes the free places, or the oldest particles' when none is free. They move on the game
// clock (a paused game holds them) with a chance of their own, so the game's chances are never drawn.
class ParticleBursts : public Component {
  RUMBLE_COMPONENT(ParticleBursts)
 public:
  enum class Kind { Dust, Sparks, Flash, Debris, Smoke };
  struct Particle {
    Vec3 position, velocity;
    float age = 0, life = 0;  // seconds; a place is free once its age reaches its life
    float size = 0;           // metres across at birth
    Color color;
    Kind kind = Kind::Dust;
  };
  static constexpr int kCapacity = 320;

  // `count` particles of `kind` from `at`, thrown about the direction `along` (none: all round), faster
  // and bigger with `strength`; in `tint` where its alpha is above 0 (the bits of a red car are red),
  // else in the kind's own colour.
  void emit(Kind kind, Vec3 at, int count, Vec3 along = {}, float strength = 1, Color tint = {0, 0, 0, 0});
  // The pool of the scene, or none.
  static ParticleBursts* of(World& world);

  // How a live particle looks now: its width in metres and its colour, alpha included. Sparks and
  // flashes add light (drawn additively); the others cover what lies behind.
  static float sizeNow(const Particle& p);
  static Color colorNow(const Particle& p);
  static bool additive(Kind k) { return k == Kind::Sparks || k == Kind::Flash; }

  const std::array<Particle, kCapacity>& particles() const { return pool_; }
  int live() const { return live_; }
  void update() override;

 private:
  float chance();  // in [0, 1)
  std::array<Particle, kCapacity> pool_{};
  int next_ = 0;  // where the search for a free place starts
  int live_ = 0;
  std::uint32_t seed_ = 0x9e3779b9u;
};

// A still picture of a small 3D scene of its own, drawn once into the RawImage on the same object (a shop
// card's fighter, the menu's street). `stage` builds that scene, with its camera and lights, in a world of
// its own; the window's renderer builds it, draws it the size the image shows on screen, keeps the picture
// and lets the world go. So a still menu costs nothing more. Headless runs never draw it: the image keeps
// its waiting look.
class Snapshot : public Component {
  RUMBLE_COMPONENT(Snapshot)
 public:
  std::function<void(World&)> stage;
  float resolution = 1;  // picture pixels for each pixel the image covers on screen (at most 1)
  bool taken = false;    // set once drawn (or found impossible to draw); clear it to draw again
};

}  // namespace rumble
