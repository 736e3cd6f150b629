#include "engine/render/renderer.h"

#include "platform/log.h"

namespace rumble {

std::unique_ptr<Renderer> Renderer::create(const std::string& fontPath) {
  std::unique_ptr<Renderer> r(new Renderer());
  if (!r->scene_.init() || !r->ui_.init(fontPath)) {
    logError("render: the renderer could not be set up");
    return nullptr;
  }
  return r;
}

void Renderer::render(World& world, Vec2 pixels) {
  stats_ = {};
  int w = static_cast<int>(pixels.x), h = static_cast<int>(pixels.y);
  if (w <= 0 || h <= 0) return;
  scene_.render(world, w, h, quality_, stats_);
  ui_.render(world, pixels, stats_);
}

}  // namespace rumble
