#include "engine/render/meshes.h"

#include <cmath>

namespace rumble {

namespace {

void add(MeshData& m, Vec3 p, Vec3 n, float side = 0) {
  m.vertices.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}, side});
}
std::uint16_t base(const MeshData& m) {
  return static_cast<std::uint16_t>(m.vertices.size());
}
void quad(MeshData& m, std::uint16_t a) {
  for (int i : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(a + i));
}

MeshData box() {
  MeshData m;
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (Vec3 n : normals) {
    // Two axes spanning the face, ordered so the face winds counter-clockwise seen from outside.
    Vec3 u = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    Vec3 v = cross(n, u);
    std::uint16_t b = base(m);
    Vec3 c = n * 0.5f;
    add(m, c - u * 0.5f - v * 0.5f, n);
    add(m, c + u * 0.5f - v * 0.5f, n);
    add(m, c + u * 0.5f + v * 0.5f, n);
    add(m, c - u * 0.5f + v * 0.5f, n);
    // Check the winding against the normal and flip if needed.
    Vec3 e1 = u, e2 = v;
    if (dot(cross(e1, e2), n) < 0) {
      for (int i : {0, 2, 1, 0, 3, 2}) m.indices.push_back(static_cast<std::uint16_t>(b + i));
    } else {
      quad(m, b);
    }
  }
  return m;
}

// A latitude-longitude sphere of radius 0.5. For a capsule the equator ring is doubled and each half is
// marked, so the vertex shader can pull the caps apart by the cylinder's length.
MeshData sphere(int segments, int rings, bool capsule) {
  MeshData m;
  auto ring = [&](int r, float side) {
    float phi = kPi * static_cast<float>(r) / static_cast<float>(rings);  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      Vec3 n{std::sin(phi) * std::cos(th), std::cos(phi), -std::sin(phi) * std::sin(th)};
      add(m, n * 0.5f, n, side);
    }
  };
  int half = rings / 2;
  std::vector<int> rowStart;
  for (int r = 0; r <= rings; ++r) {
    float side = !capsule ? 0.0f : (r < half ? 1.0f : (r > half ? -1.0f : 1.0f));
    rowStart.push_back(base(m));
    ring(r, side);
    if (capsule && r == half) {
      rowStart.push_back(base(m));
      ring(r, -1.0f);
    }
  }
  const int stride = segments + 1;
  for (std::size_t row = 0; row + 1 < rowStart.size(); ++row) {
    for (int s = 0; s < segments; ++s) {
      auto a = static_cast<std::uint16_t>(rowStart[row] + s),
           b = static_cast<std::uint16_t>(rowStart[row + 1] + s);
      (void)stride;
      m.indices.insert(m.indices.end(),
                       {a, b, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 1), b,
                        static_cast<std::uint16_t>(b + 1)});
    }
  }
  return m;
}

// Cylinder (or cone when topRadius is 0) about the y axis, height 1.
MeshData lathe(int segments, float topRadius, float bottomRadius) {
  MeshData m;
  const float slope = (bottomRadius - topRadius);  // radial change per unit height, downwards
  for (int s = 0; s <= segments; ++s) {
    float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
    Vec3 radial{std::cos(th), 0, -std::sin(th)};
    Vec3 n = (radial + Vec3{0, slope, 0}).normalized();
    add(m, radial * topRadius + Vec3{0, 0.5f, 0}, n);
    add(m, radial * bottomRadius + Vec3{0, -0.5f, 0}, n);
  }
  for (int s = 0; s < segments; ++s) {
    auto t0 = static_cast<std::uint16_t>(2 * s), b0 = static_cast<std::uint16_t>(2 * s + 1);
    auto t1 = static_cast<std::uint16_t>(2 * s + 2), b1 = static_cast<std::uint16_t>(2 * s + 3);
    m.indices.insert(m.indices.end(), {t0, b0, t1, t1, b0, b1});
  }
  auto cap = [&](float y, float radius, Vec3 n) {
    if (radius <= 0) return;
    std::uint16_t centre = base(m);
    add(m, {0, y, 0}, n);
    for (int s = 0; s <= segments; ++s) {
      float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      add(m, Vec3{std::cos(th), 0, -std::sin(th)} * radius + Vec3{0, y, 0}, n);
    }
    for (int s = 0; s < segments; ++s) {
      auto a = static_cast<std::uint16_t>(centre + 1 + s), b = static_cast<std::uint16_t>(centre + 2 + s);
      if (n.y > 0)
        m.indices.insert(m.indices.end(), {centre, a, b});
      else
        m.indices.insert(m.indices.end(), {centre, b, a});
    }
  };
  cap(0.5f, topRadius, {0, 1, 0});
  cap(-0.5f, bottomRadius, {0, -1, 0});
  return m;
}

MeshData plane() {
  MeshData m;
  Vec3 n{0, 1, 0};
  add(m, {-0.5f, 0, 0.5f}, n);
  add(m, {0.5f, 0, 0.5f}, n);
  add(m, {0.5f, 0, -0.5f}, n);
  add(m, {-0.5f, 0, -0.5f}, n);
  quad(m, 0);
  return m;
}

// A wheel: a cylinder whose axle is the x axis.
MeshData wheel() {
  MeshData m = lathe(14, 0.5f, 0.5f);
  for (auto& v : m.vertices) {
    // (x, y, z) -> (y, -x, z): the lathe's y axis becomes x, keeping the winding.
    float px = v.pos[0], py = v.pos[1];
    v.pos[0] = py;
    v.pos[1] = -px;
    float nx = v.normal[0], ny = v.normal[1];
    v.normal[0] = ny;
    v.normal[1] = -nx;
  }
  return m;
}

// A low tube about the y axis, height 1: outer radius 0.5, the hole `inner` across; its top, bottom and
// both walls face out.
MeshData ring(int segments, float inner) {
  MeshData m;
  auto strip = [&](float r0, float y0, float r1, float y1, Vec3 n0, bool radialNormal) {
    const std::uint16_t first = base(m);
    for (int s = 0; s <= segments; ++s) {
      const float th = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 radial{std::cos(th), 0, -std::sin(th)};
      const Vec3 n = radialNormal ? radial * n0.x : n0;
      add(m, radial * r0 + Vec3{0, y0, 0}, n);
      add(m, radial * r1 + Vec3{0, y1, 0}, n);
    }
    for (int s = 0; s < segments; ++s) {
      auto a0 = static_cast<std::uint16_t>(first + 2 * s), a1 = static_cast<std::uint16_t>(first + 2 * s + 1);
      auto b0 = static_cast<std::uint16_t>(first + 2 * s + 2),
           b1 = static_cast<std::uint16_t>(first + 2 * s + 3);
      m.indices.insert(m.indices.end(), {a0, a1, b0, b0, a1, b1});
    }
  };
  const float r = inner * 0.5f;
  strip(0.5f, 0.5f, 0.5f, -0.5f, {1, 0, 0}, true);  // outer wall
  strip(r, -0.5f, r, 0.5f, {-1, 0, 0}, true);       // inner wall
  strip(r, 0.5f, 0.5f, 0.5f, {0, 1, 0}, false);     // top
  strip(0.5f, -0.5f, r, -0.5f, {0, -1, 0}, false);  // bottom
  return m;
}

}  // namespace

MeshData buildShape(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box:
      return box();
    case MeshShape::Sphere:
      return sphere(10, 6, false);
    case MeshShape::Capsule:
      return sphere(10, 6, true);
    case MeshShape::Cylinder:
      return lathe(12, 0.5f, 0.5f);
    case MeshShape::Plane:
      return plane();
    case MeshShape::Cone:
      return lathe(16, 0.0f, 0.5f);
    case MeshShape::Wheel:
      return wheel();
    case MeshShape::Ring:
      return ring(24, 0.82f);
  }
  return box();
}

}  // namespace rumble
