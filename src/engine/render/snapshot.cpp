#include "engine/render/snapshot.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {

namespace {

std::shared_ptr<Picture> readBack(int w, int h) {
  auto pic = std::make_shared<Picture>();
  pic->width = w;
  pic->height = h;
  pic->rgba.resize(static_cast<std::size_t>(w) * h * 4);
  std::vector<std::uint8_t> rows(pic->rgba.size());
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  // GL's rows run bottom up, a picture's top down; the scene leaves alpha at one.
  const std::size_t stride = static_cast<std::size_t>(w) * 4;
  for (int y = 0; y < h; ++y)
    std::copy_n(rows.data() + static_cast<std::size_t>(h - 1 - y) * stride, stride,
                pic->rgba.data() + static_cast<std::size_t>(y) * stride);
  for (std::size_t i = 3; i < pic->rgba.size(); i += 4) pic->rgba[i] = 255;
  pic->version = 1;
  return pic;
}

}  // namespace

int takeSnapshots(World& world, Vec2 window, SceneRenderer& scene, const RenderQuality& quality) {
  int taken = 0;
  for (Snapshot* shot : world.findObjectsOfType<Snapshot>()) {
    if (shot->taken || !shot->isActiveAndEnabled()) continue;
    auto* image = shot->gameObject().getComponent<RawImage>();
    if (!image || !shot->stage) {
      shot->taken = true;
      continue;
    }
    const Rect r = image->screenRect(window, safeInsetsFor(window));
    const float k = std::clamp(shot->resolution, 0.1f, 1.0f);
    // The back buffer holds it, so no bigger than the window.
    const int w = std::clamp(static_cast<int>(std::lround(r.w * k)), 0, static_cast<int>(window.x));
    const int h = std::clamp(static_cast<int>(std::lround(r.h * k)), 0, static_cast<int>(window.y));
    if (w < 8 || h < 8) continue;  // not laid out yet: next frame
    shot->taken = true;
    const auto t0 = std::chrono::steady_clock::now();
    World stage;
    shot->stage(stage);
    // One picture, kept: worth the sun's shadows even where frames go without them.
    RenderQuality q = quality;
    q.renderScale = 1;
    q.shadows = true;
    RenderStats unused;
    scene.render(stage, w, h, q, unused);
    image->setPicture(readBack(w, h));
    ++taken;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    logInfo("render: drew the picture of " + shot->gameObject().name() + " (" + std::to_string(w) + " x " +
            std::to_string(h) + ") in " + std::to_string(ms.count()) + " ms");
  }
  return taken;
}

}  // namespace rumble
