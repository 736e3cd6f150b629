#pragma once
// One frame's picture: the 3D scene from the main camera, then the UI on top.
#include <memory>
#include <string>

#include "engine/render/font.h"
#include "engine/render/scene_renderer.h"
#include "engine/render/ui_renderer.h"

namespace rumble {

class Renderer {
 public:
  // Needs a current GL context. Null (with one error line) when the shaders cannot be built.
  static std::unique_ptr<Renderer> create(const std::string& fontPath = kDefaultFontPath);

  void setQuality(const RenderQuality& q) { quality_ = q; }
  const RenderQuality& quality() const { return quality_; }
  // Draws into the window's framebuffer of `pixels` size.
  void render(World& world, Vec2 pixels);
  const RenderStats& lastStats() const { return stats_; }
  // A fingerprint of the picture render() would draw now, found without drawing (about the CPU cost of
  // gathering a frame), and that of the last picture render() drew. Equal means nothing changed on
  // screen, so a window may keep showing what it shows.
  std::uint64_t signature(World& world, Vec2 pixels);
  std::uint64_t lastSignature() const { return drawn_; }
  UiRenderer& ui() { return ui_; }

 private:
  Renderer() = default;
  SceneRenderer scene_;
  UiRenderer ui_;
  RenderQuality quality_;
  RenderStats stats_;
  std::uint64_t drawn_ = 0;
};

}  // namespace rumble
