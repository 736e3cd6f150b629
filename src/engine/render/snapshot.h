#pragma once
// Draws the pictures of the world's Snapshot components that are not taken yet (see platform/render.h).
#include "engine/render/scene_renderer.h"
#include "platform/math.h"

namespace rumble {

class World;

// Each snapshot's stage is drawn by `scene` into the window's back buffer and read back, so call it
// before the frame itself is drawn over that buffer. `window` is the window's size in pixels. Returns
// how many pictures were made.
int takeSnapshots(World& world, Vec2 window, SceneRenderer& scene, const RenderQuality& quality);

}  // namespace rumble
