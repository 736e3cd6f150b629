/*
 * Joins the scene and the UI into one frame and one fingerprint. render() takes the snapshots,
 * draws the scene, draws the UI over it and keeps the combined signature, while signature()
 * combines the same two parts without drawing.
 */
#include "engine/render/renderer.h"

#include "engine/render/frame_hash.h"
#include "engine/render/snapshot.h"
#include "platform/log.h"

namespace rumble {

namespace {
std::uint64_t combine(std::uint64_t scene, std::uint64_t ui) {
  FrameHash h;
  h.word(scene);
  h.word(ui);
  return h.h;
}
}  // namespace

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
  // Into the back buffer, which the frame then draws over.
  takeSnapshots(world, pixels, scene_, quality_);
  scene_.render(world, w, h, quality_, stats_);
  ui_.render(world, pixels, stats_);
  drawn_ = combine(scene_.lastSignature(), ui_.lastSignature());
}

std::uint64_t Renderer::signature(World& world, Vec2 pixels) {
  int w = static_cast<int>(pixels.x), h = static_cast<int>(pixels.y);
  if (w <= 0 || h <= 0) return 0;
  // Held in a local so that the scene is gathered before the UI: C++ leaves the order of
  // evaluating function arguments open.
  const std::uint64_t scene = scene_.signature(world, w, h, quality_);
  return combine(scene, ui_.signature(world, pixels));
}

}  // namespace rumble
