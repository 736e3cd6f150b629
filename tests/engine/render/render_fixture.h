/*
 * Draws small worlds into a hidden window and hands the picture back as bytes, so that a test can
 * check single pixels or areas. A test calls open() first, since draw() uses the window and
 * renderer without checking them. It then fills a World through addCamera, addSun or buildStreet
 * and calls draw(), which returns a Pixels copy that outlives the frame. To look at a given spot,
 * project() turns a world point into the pixel coordinates that Pixels takes.
 */
#pragma once
// A hidden window on SDL's offscreen driver and small scenes to draw in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/window/window.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/world.h"

namespace rumble::testing {

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* at(int x, int y) const {
    // Rows are packed without padding, four bytes a pixel: with a width of 1280, pixel (2, 1)
    // starts at byte (1280 + 2) * 4 = 5128. Nothing checks the range, so callers must keep x and y
    // inside the picture.
    return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  }
  float luma(int x, int y) const {
    const std::uint8_t* p = at(x, y);
    // The weights add up to 1, so the result runs from 0 for black to 1 for white; alpha plays no
    // part.
    return (0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]) / 255.0f;
  }
  // The bounding box of the pixels that pass `pred`, and how many there are.
  template <class F>
  Rect bounds(F pred, int* count = nullptr) const {
    // The minimums start past the picture and the maximums before it, so the first match sets all
    // four edges.
    int n = 0, x0 = width, y0 = height, x1 = -1, y1 = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (pred(at(x, y))) {
          ++n;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x);
          y1 = std::max(y1, y);
        }
    // Written before the empty return, so a caller also gets its zero when nothing matched.
    if (count) *count = n;
    if (n == 0) return {};
    // Both edges are inclusive, hence the + 1: a lone match at (5, 7) gives a rectangle at 5, 7
    // that is 1 wide and 1 high.
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0 + 1),
            static_cast<float>(y1 - y0 + 1)};
  }
};

inline bool isWhite(const std::uint8_t* p) {
  return p[0] > 200 && p[1] > 200 && p[2] > 200;
}

// Where a world point lands on a screen of `size` pixels, seen from the main camera.
inline Vec2 project(World& world, Vec3 p, Vec2 size) {
  ViewInfo v = viewFor(world, size.x / size.y);
  Vec3 ndc = v.viewProj.transformPoint(p);
  // Maps -1..1 to pixels and flips y, because rows count downwards: (0.5, 0.5) on 1280 x 720 lands
  // at (960, 180). Points out of view aren't clamped and can fall outside the picture.
  return {(ndc.x * 0.5f + 0.5f) * size.x, (1 - (ndc.y * 0.5f + 0.5f)) * size.y};
}

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // SDL picks its drivers when it initialises, so these must be set before the first window
    // opens; the 1 overrides values already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  // Opens the window at the given size; false (and the test is skipped) when no GL is available.
  bool open(int w = 1280, int h = 720) {
    WindowConfig cfg;
    cfg.width = w;
    cfg.height = h;
    cfg.hidden = true;
    std::string err;
    window = Window::open(cfg, &err);
    if (!window) {
      ADD_FAILURE() << "no window: " << err;
      return false;
    }
    renderer = Renderer::create();
    return renderer != nullptr;
  }
  Pixels draw(World& world) {
    renderer->render(world, window->drawableSize());
    Pixels p;
    // Read before the swap, after which the back buffer's contents are no longer guaranteed. The
    // call also fills in the width and height.
    p.rgba = window->readPixels(p.width, p.height);
    window->swap();
    if (const char* dir = std::getenv("RUMBLE_RENDER_DUMP")) {
      std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      // Parameterised tests have a slash in their names, which would otherwise be taken for a
      // directory.
      for (char& c : name)
        if (c == '/') c = '_';
      writePng(std::string(dir) + "/" + name + ".png", p.width, p.height, p.rgba);
    }
    return p;
  }
  void TearDown() override {
    // The renderer goes first, while the window it draws to still exists.
    renderer.reset();
    window.reset();
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
};

// The main camera at `at`, looking at `target`.
inline void addCamera(World& world, Vec3 at, Vec3 target) {
  GameObject& cam = world.createObject("Camera");
  cam.setPosition(at);
  cam.lookAt(target);
  cam.addComponent<Camera>();
}

// The sun, turned by Euler angles in degrees.
inline Light& addSun(World& world, Vec3 degrees) {
  GameObject& sun = world.createObject("Sun");
  sun.setRotation(Quat::euler(degrees.x, degrees.y, degrees.z));
  return sun.addComponent<Light>();
}

// The brightness of the pixel where a world point lands, on a 1280 x 720 picture from the main camera.
inline float lumaAt(World& world, const Pixels& p, Vec3 at) {
  // The size is fixed, so the picture must have been drawn at 1280 x 720 or the wrong pixel is
  // read.
  Vec2 s = project(world, at, {1280, 720});
  return p.luma(static_cast<int>(s.x), static_cast<int>(s.y));
}

// A street corner: road, pavements, two buildings, a car, a fighter, a lamp and a fire, lit by a sun.
inline void buildStreet(World& world) {
  // Positions are local to the parent, or world positions when the parent is null.
  auto mesh = [&](GameObject* parent, const char* name, MeshShape shape, Vec3 pos, Vec3 size, Color c,
                  const char* pattern = "") -> GameObject& {
    GameObject& o = world.createObject(name, parent);
    o.setLocalPosition(pos);
    auto& m = o.addComponent<MeshRenderer>(shape, size, c);
    m.pattern = pattern;
    return o;
  };
  GameObject& cam = world.createObject("Main Camera");
  cam.setPosition({0, 7, 14});
  cam.lookAt({0, 1, 0});
  cam.addComponent<Camera>();
  GameObject& sun = world.createObject("Sun");
  sun.setRotation(Quat::euler(-50, 35, 0));
  sun.addComponent<Light>();
  mesh(nullptr, "Ground", MeshShape::Plane, {0, 0, 0}, {120, 1, 120}, {0.42f, 0.44f, 0.4f});
  mesh(nullptr, "Road", MeshShape::Box, {0, 0.01f, 0}, {120, 0.02f, 9}, {0.2f, 0.21f, 0.23f}, "road");
  // Three deep around z = -6, it spans -7.5 to -4.5 and so meets the edge of the nine-deep road.
  mesh(nullptr, "PavementN", MeshShape::Box, {0, 0.08f, -6}, {120, 0.16f, 3}, {0.62f, 0.6f, 0.57f});
  mesh(nullptr, "PavementS", MeshShape::Box, {0, 0.08f, 6}, {120, 0.16f, 3}, {0.62f, 0.6f, 0.57f});
  mesh(nullptr, "Tower", MeshShape::Box, {-8, 9, -14}, {12, 18, 10}, {0.55f, 0.6f, 0.7f}, "windows");
  mesh(nullptr, "Shop", MeshShape::Box, {7, 4, -13}, {10, 8, 8}, {0.7f, 0.38f, 0.3f}, "bricks");
  GameObject& car = world.createObject("Car");
  car.setPosition({4, 0, 1.5f});
  car.setRotation(Quat::angleAxis(15, {0, 1, 0}));
  mesh(&car, "Body", MeshShape::Box, {0, 0.65f, 0}, {4.2f, 0.8f, 1.9f}, {0.85f, 0.15f, 0.12f});
  mesh(&car, "Cabin", MeshShape::Box, {-0.2f, 1.35f, 0}, {2.2f, 0.7f, 1.7f}, {0.2f, 0.3f, 0.4f});
  for (float x : {-1.4f, 1.4f})
    for (float z : {-0.95f, 0.95f})
      mesh(&car, "Wheel", MeshShape::Wheel, {x, 0.38f, z}, {0.3f, 0.76f, 0.76f}, {0.08f, 0.08f, 0.08f});
  GameObject& fighter = world.createObject("Fighter");
  fighter.setPosition({-2, 0, 3});
  mesh(&fighter, "BodyC", MeshShape::Capsule, {0, 1.0f, 0}, {0.8f, 1.6f, 0.8f}, {0.2f, 0.45f, 0.9f});
  mesh(&fighter, "Head", MeshShape::Sphere, {0, 2.05f, 0}, {0.5f, 0.5f, 0.5f}, {0.95f, 0.75f, 0.6f});
  GameObject& lamp = world.createObject("Lamp");
  lamp.setPosition({-5, 0, 5.5f});
  mesh(&lamp, "Pole", MeshShape::Cylinder, {0, 2, 0}, {0.15f, 4, 0.15f}, {0.2f, 0.2f, 0.22f});
  mesh(&lamp, "Bulb", MeshShape::Sphere, {0, 4.1f, 0}, {0.45f, 0.45f, 0.45f}, {1, 0.9f, 0.6f})
      .getComponent<MeshRenderer>()
      ->emissive = 1;
  GameObject& glow = world.createObject("LampLight", &lamp);
  glow.setLocalPosition({0, 3.8f, 0});
  auto& pl = glow.addComponent<Light>();
  pl.kind = Light::Kind::Point;
  pl.color = {1, 0.8f, 0.5f, 1};
  pl.intensity = 1.2f;
  pl.range = 8;
  mesh(nullptr, "Cone", MeshShape::Cone, {1, 0.4f, 5}, {0.5f, 0.8f, 0.5f}, {1, 0.5f, 0.1f});
  GameObject& fire = world.createObject("Fire");
  fire.setPosition({6.5f, 1.5f, 1.5f});
  fire.addComponent<ParticleEffect>(ParticleEffect::Kind::Fire, 0.8f);
  GameObject& smoke = world.createObject("Smoke");
  smoke.setPosition({6.5f, 2.5f, 1.5f});
  smoke.addComponent<ParticleEffect>(ParticleEffect::Kind::Smoke, 0.8f);
}

}  // namespace rumble::testing
