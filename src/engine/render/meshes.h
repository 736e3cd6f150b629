#pragma once
// The unit shapes every MeshRenderer is drawn from: centred on the origin, one unit across.
#include <cstdint>
#include <vector>

#include "platform/render.h"

namespace rumble {

struct MeshVertex {
  float pos[3];
  float normal[3];
  float side;  // capsules: +1 on the upper cap, -1 on the lower one; the shader stretches them apart
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

MeshData buildShape(MeshShape shape);
constexpr int kShapeCount = 8;

}  // namespace rumble
