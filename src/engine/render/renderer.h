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
  UiRenderer& ui() { return ui_; }

 private:
  Renderer() = default;
  SceneRenderer scene_;
  UiRenderer ui_;
  RenderQuality quality_;
  RenderStats stats_;
};

}  // namespace rumble
