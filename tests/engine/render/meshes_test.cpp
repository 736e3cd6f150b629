// The shapes' triangles wind counter-clockwise seen from outside, as their normals point: the street's
// opaque meshes are drawn with back faces culled, so a triangle wound the wrong way is a hole.
#include "engine/render/meshes.h"

#include <gtest/gtest.h>

#include <string>

namespace rumble {
namespace {

Vec3 at(const MeshData& m, std::uint16_t i) {
  const MeshVertex& v = m.vertices[i];
  return {v.pos[0], v.pos[1], v.pos[2]};
}

TEST(Meshes, EveryTriangleFacesTheWayItsNormalsPoint) {
  for (int s = 0; s < kShapeCount; ++s) {
    SCOPED_TRACE("shape " + std::to_string(s));
    const MeshData m = buildShape(static_cast<MeshShape>(s));
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    int wrong = 0, faces = 0;
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
      const std::uint16_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
      ASSERT_LT(std::max({a, b, c}), m.vertices.size());
      const Vec3 face = cross(at(m, b) - at(m, a), at(m, c) - at(m, a));
      if (face.lengthSquared() < 1e-12f) continue;  // the poles' slivers
      ++faces;
      Vec3 n{0, 0, 0};
      for (std::uint16_t i : {a, b, c})
        n = n + Vec3{m.vertices[i].normal[0], m.vertices[i].normal[1], m.vertices[i].normal[2]};
      if (dot(face, n) <= 0) ++wrong;
    }
    EXPECT_GT(faces, 0);
    EXPECT_EQ(wrong, 0) << "of " << faces << " triangles";
  }
}

}  // namespace
}  // namespace rumble
