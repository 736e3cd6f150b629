/*
 * Draws the 3D part of a frame from the world's camera, lights, meshes and particle effects.
 * prepare() gathers them into member arrays and hashes those; signature() stops there, while
 * render() goes on to draw from the same arrays. Meshes are instanced: collect() sorts them into
 * groups by shape, pattern, translucency and mirroring, and a pass draws a group with one call.
 * Order matters: the view comes before the lights, the sun's box before the culling, and the
 * shadow and light maps before the scene pass that samples them.
 */
#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "engine/render/detail_texture.h"
#include "engine/render/frame_hash.h"
#include "engine/render/scene_shaders.h"
#include "platform/log.h"
#include "platform/render.h"

namespace rumble {

namespace {

// The density at a haze of 1. readAtmosphere() multiplies it by a haze of 0 to 4, so it ends
// between 0 and 0.026.
constexpr float kFogDensity = 0.0065f;
// Objects smaller than this (bounding radius, metres) take the rim light.
constexpr float kRimRadius = 1.6f;
// The light map: texels a side, and the metres of street it covers.
constexpr int kLightMapSize = 256;
// With 256 texels a side this makes one texel half a metre, the step in which lightMapPass() moves
// the square.
constexpr float kLightMapSpan = 128.0f;
// More lights than this are far away: the nearest ones are drawn.
constexpr std::size_t kMaxPointLights = 32;
// The street's grain: texels a side.
constexpr int kDetailSize = 256;

// The surface patterns, in the order of the mesh programs' PATTERN numbers.
constexpr std::array<std::string_view, SceneRenderer::kPatternCount> kPatternNames = {
    "", "windows", "road", "bricks", "paving", "shops", "warehouse", "townhouse"};

// The index found here becomes the PATTERN number of the mesh program, so the table and the shader
// must keep the same order. A name that is not in the table falls back to 0.
int patternId(const std::string& name) {
  for (std::size_t i = 0; i < kPatternNames.size(); ++i)
    if (kPatternNames[i] == name) return static_cast<int>(i);
  // Static, so an unknown name is reported once per process and not for every mesh in every frame.
  static std::set<std::string> warned;
  if (warned.insert(name).second) logWarning("render: unknown pattern \"" + name + "\" drawn plain");
  return 0;
}

Vec3 toVec(Color c) {
  return {c.r, c.g, c.b};
}
Vec3 mixv(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}

// The shifts and odd multipliers mix the bits without losing any. The low 24 bits are then kept
// because a float holds them exactly, so the result is k / 2^24, at least 0 and below 1. The same
// input gives the same value, which keeps a particle on its path from frame to frame.
float hashf(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x & 0xffffff) / static_cast<float>(0x1000000);
}

void setVec3(gl::Program& p, const char* name, Vec3 v) {
  gl::Uniform3f(p.uniform(name), v.x, v.y, v.z);
}

// The six planes (inward normal, distance) of what `m` (a view-projection) keeps on screen.
struct Frustum {
  // In order: left, right, bottom, top, near, far. The first three numbers are the normal and the
  // fourth is the offset, so a point inside gives a value of zero or more.
  float planes[6][4];
  // A point is inside the clip volume when x, y and z all lie between -w and w, so each plane is
  // the matrix's fourth row plus or minus one of the first three. For i = 3 the axis is 1 and the
  // sign is -1, which gives w - y >= 0, the top plane.
  explicit Frustum(const Mat4& m) {
    auto row = [&](int r, int c) { return m.m[c * 4 + r]; };
    for (int i = 0; i < 6; ++i) {
      const int axis = i / 2;
      const float sign = (i % 2) ? -1.0f : 1.0f;
      float len2 = 0;
      for (int c = 0; c < 4; ++c) {
        planes[i][c] = row(3, c) + sign * row(axis, c);
        if (c < 3) len2 += planes[i][c] * planes[i][c];
      }
      // Scaling by the normal's length turns the plane's value into a distance in world units,
      // which touches() compares with a radius. A plane without a normal becomes all zeros and
      // rejects nothing.
      const float inv = len2 > 0 ? 1.0f / std::sqrt(len2) : 0.0f;
      for (float& v : planes[i]) v *= inv;
    }
  }
  // Rejects a sphere when it lies wholly behind one plane. Near a corner a sphere outside the
  // volume can still pass, which costs a needless draw but does not lose a visible object.
  bool touches(Vec3 c, float radius) const {
    for (const auto& p : planes)
      if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] < -radius) return false;
    return true;
  }
};

}  // namespace

// The first active camera marked as main wins, in the order in which the world lists them. Null
// makes viewFor() return before it sets valid, and the frame then shows the menu backdrop.
Camera* findMainCamera(World& world) {
  for (Camera* c : world.findObjectsOfType<Camera>())
    if (c->isMain && c->isActiveAndEnabled()) return c;
  return nullptr;
}

ViewInfo viewFor(World& world, float aspect) {
  ViewInfo v;
  Camera* cam = findMainCamera(world);
  if (!cam) return v;
  GameObject& o = cam->gameObject();
  v.valid = true;
  v.position = o.position();
  Quat r = o.rotation().normalized();
  // A camera looks along its own -z, with +x to the right and +y up. The rotation was normalised
  // first so that these three stay of unit length.
  v.forward = r.rotate({0, 0, -1});
  v.right = r.rotate({1, 0, 0});
  v.up = r.rotate({0, 1, 0});
  // The view matrix undoes the camera's placement. The scale is fixed at 1, so a scaled camera
  // object does not stretch the picture.
  v.view = Mat4::trs(v.position, r, {1, 1, 1}).inverse();
  // Keeps the near plane in front of the eye and the far plane at least one unit behind it, since
  // the projection divides by their difference. Clips of 0 and 0 become 0.01 and 1.01.
  float nearZ = std::max(0.01f, cam->nearClip), farZ = std::max(nearZ + 1.0f, cam->farClip);
  // The projection uses the tangent of half this angle, which grows without bound towards 180
  // degrees and reaches zero at 0.
  float fov = std::clamp(cam->fieldOfView(), 5.0f, 170.0f);
  v.proj = Mat4::perspective(fov, aspect > 0 ? aspect : 1.0f, nearZ, farZ);
  v.viewProj = v.proj * v.view;
  v.clear = cam->clearColor;
  return v;
}

// The raw framebuffer and renderbuffer names are deleted by hand; the textures, buffers, vertex
// arrays and programs sit in wrappers that delete their own. All of these are GL calls, so the
// context must still be current.
SceneRenderer::~SceneRenderer() {
  if (sceneFbo_) gl::DeleteFramebuffers(1, &sceneFbo_);
  if (sceneDepth_) gl::DeleteRenderbuffers(1, &sceneDepth_);
  if (shadowFbo_) gl::DeleteFramebuffers(1, &shadowFbo_);
  if (lightFbo_) gl::DeleteFramebuffers(1, &lightFbo_);
}

// Returns false at the first program that does not build, its error line already logged. It has to
// succeed before render(), because the passes draw with the buffers and vertex arrays made here.
bool SceneRenderer::init() {
  // The mesh programs are built as a street first needs them (a street uses a few of the patterns, and
  // without the sun's shadow map none of the shadowed ones): each costs the software rasteriser's
  // compiler memory. The plain one is built now, so that a driver that cannot build them fails here.
  if (!buildMeshProgram(0, 0)) return false;
  if (!shadow_.build("shadow", shaders::kShadowVertex, shaders::kShadowFragment)) return false;
  if (!sky_.build("sky", shaders::kSkyVertex, shaders::kSkyFragment)) return false;
  if (!particle_.build("particle", shaders::kParticleVertex, shaders::kParticleFragment)) return false;
  if (!blit_.build("blit", shaders::kBlitVertex, shaders::kBlitFragment)) return false;
  if (!lightPool_.build("light pool", shaders::kLightPoolVertex, shaders::kLightPoolFragment)) return false;

  instanceBuffer_.create();
  // Shape number s is stored at shapes_[s], so kShapeCount has to match the number of MeshShape
  // values.
  for (int s = 0; s < kShapeCount; ++s) {
    MeshData data = buildShape(static_cast<MeshShape>(s));
    ShapeMesh& m = shapes_[static_cast<std::size_t>(s)];
    m.vao.create();
    m.vbo.create();
    m.ibo.create();
    // Bound before the buffers because the vertex array records the attribute pointers and the
    // index buffer. drawMeshes() and drawShadowCasters() then bind just this one object to get the
    // whole shape.
    gl::BindVertexArray(m.vao.id);
    gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo.id);
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                   data.vertices.data(), GL_STATIC_DRAW);
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(0));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, side)));
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo.id);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)), data.indices.data(),
                   GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(data.indices.size());
    gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id);
    // These advance once per instance instead of once per vertex: 3 to 6 hold the model matrix, 7
    // the colour, 8 the size and emission, 9 the scale and pattern, 10 the small flag. Their
    // pointers are left to bindInstances(), since they depend on where a group starts in the
    // shared buffer.
    for (GLuint a = 3; a <= 10; ++a) {
      gl::EnableVertexAttribArray(a);
      gl::VertexAttribDivisor(a, 1);
    }
  }

  particleVao_.create();
  particleQuad_.create();
  particleBuffer_.create();
  gl::BindVertexArray(particleVao_.id);
  // One square in triangle fan order, shared by the particles and the light pools.
  const float corners[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
  gl::BindBuffer(GL_ARRAY_BUFFER, particleQuad_.id);
  gl::BufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  gl::BindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id);
  // The pointers for 1 and 2 are set for each range by particlePass(), as the ranges start at
  // different places in the buffer.
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribDivisor(1, 1);
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribDivisor(2, 1);
  // One quad per light; the lights are instances.
  lightVao_.create();
  lightBuffer_.create();
  gl::BindVertexArray(lightVao_.id);
  gl::BindBuffer(GL_ARRAY_BUFFER, particleQuad_.id);
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  gl::BindBuffer(GL_ARRAY_BUFFER, lightBuffer_.id);
  // Unlike the mesh and particle attributes, these pointers can be set once, because the lights
  // are drawn from the start of their buffer. Each light takes eight floats: attribute 1 reads
  // position and range at byte 0, attribute 2 the colour at byte 16.
  for (GLuint a = 1; a <= 2; ++a) {
    gl::EnableVertexAttribArray(a);
    gl::VertexAttribDivisor(a, 1);
    gl::VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                            reinterpret_cast<void*>((a - 1) * 16));
  }
  // The sky and the upscale draw their triangle without attributes, but a core profile context
  // still demands a bound vertex array for a draw.
  emptyVao_.create();
  gl::BindVertexArray(0);
  ensureLightMap();
  makeDetail();
  return true;
}

void SceneRenderer::makeDetail() {
  detail_.create();
  gl::BindTexture(GL_TEXTURE_2D, detail_.id);
  // Mipmaps made here (the entry points we load have no glGenerateMipmap), so the grain far down the
  // street averages out instead of sparkling.
  std::vector<std::uint8_t> level = makeDetailTexture(kDetailSize);
  int levels = 0;
  // Sizes 256, 128 and so on down to 1 fill levels 0 to 8. The chain has to reach 1 x 1: a texture
  // with missing levels is incomplete under a mipmap filter and reads as black.
  for (int size = kDetailSize; size >= 1; size /= 2) {
    gl::TexImage2D(GL_TEXTURE_2D, levels++, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    if (size > 1) level = halveTexture(level, size);
  }
  // Picks the nearest level and filters inside it, which takes half the texel reads of blending
  // two levels.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  gl::BindTexture(GL_TEXTURE_2D, 0);
}

// --- gathering -------------------------------------------------------------------------------

void SceneRenderer::collectLights(World& world, Vec3 eye) {
  // The first directional light is the sun; the point lights nearest the middle of the view.
  sunDir_ = Vec3{0.45f, 0.8f, 0.4f}.normalized();
  // These defaults stay when the world has no active directional light, so the scene is still lit.
  sunColor_ = {1.0f, 0.95f, 0.86f};
  bool haveSun = false;
  struct Point {
    Vec3 pos;
    float range;
    Vec3 color;
  };
  std::vector<Point> points;
  for (Light* l : world.findObjectsOfType<Light>()) {
    if (!l->isActiveAndEnabled()) continue;
    if (l->kind == Light::Kind::Directional) {
      // Further directional lights are dropped here; they do not fall through to the point lights.
      if (haveSun) continue;
      haveSun = true;
      Vec3 f = l->gameObject().forward();
      // sunDir_ points towards the sun, against the way the light faces. A forward vector of
      // almost no length cannot be normalised, so the default direction is kept for it.
      if (f.lengthSquared() > 1e-8f) sunDir_ = (-f).normalized();
      sunColor_ = toVec(l->color) * std::max(0.0f, l->intensity);
    } else {
      points.push_back(
          {l->gameObject().position(), std::max(0.1f, l->range), toVec(l->color) * l->intensity});
    }
  }
  // The key is squared distance less squared range, so a light with a long reach can come before a
  // nearer, weaker one. At 25 m with range 20 it is 625 - 400 = 225, ahead of 16 m with range 5 at
  // 256 - 25 = 231.
  std::sort(points.begin(), points.end(), [&](const Point& a, const Point& b) {
    return (a.pos - eye).lengthSquared() - a.range * a.range <
           (b.pos - eye).lengthSquared() - b.range * b.range;
  });
  if (points.size() > kMaxPointLights) points.resize(kMaxPointLights);
  // Rebuilt as eight floats a light, the last one filling up the second vector. Both the attribute
  // layout set in init() and the stepping in lightMapPass() rely on that count.
  pointLights_.clear();
  for (const Point& p : points)
    pointLights_.insert(pointLights_.end(),
                        {p.pos.x, p.pos.y, p.pos.z, p.range, p.color.x, p.color.y, p.color.z, 1});
}

void SceneRenderer::collect(World& world, const ViewInfo& view, bool shadows) {
  // The cache is keyed by object address and holds for one gathering: objects move between frames,
  // and an address may come to belong to another object.
  matrixCache_.clear();
  blobs_.clear();
  const Vec3 eye = view.position;
  // Off-screen objects cost the software rasteriser's single-threaded vertex stage all the same, so
  // only what the view sees is drawn, and into the shadow map only what the sun's box holds.
  const Frustum seen(view.viewProj), sunBox(lightViewProj_);
  // The soft discs under small objects stand in for the sun's shadow map when it is switched off.
  const bool blobShadows = !shadows;
  struct Entry {
    float distance;
    Instance in;
  };
  constexpr std::size_t kKeys = static_cast<std::size_t>(kShapeCount) * kPatternCount * 4;
  std::array<std::vector<Entry>, kKeys> shadowOnly, casters, others;
  for (MeshRenderer* mr : world.findObjectsOfType<MeshRenderer>()) {
    if (!mr->isActiveAndEnabled()) continue;
    const GameObject& o = mr->gameObject();
    // An object that carries several renderers has its world matrix worked out once.
    auto it = matrixCache_.find(&o);
    if (it == matrixCache_.end()) it = matrixCache_.emplace(&o, o.worldMatrix()).first;
    const Mat4& w = it->second;
    Instance in;
    std::memcpy(in.model, w.m, sizeof in.model);
    // The offset is given in the object's own space. Its world position replaces the matrix's
    // translation, while the rotation and scale stay in the other columns.
    Vec3 c = w.transformPoint(mr->offset);
    in.model[12] = c.x;
    in.model[13] = c.y;
    in.model[14] = c.z;
    // A column's length is the scale along that axis, parents included. It carries no sign;
    // mirroring is found from the determinant further down.
    auto colLen = [&](int i) { return Vec3{w.m[i * 4], w.m[i * 4 + 1], w.m[i * 4 + 2]}.length(); };
    in.color[0] = mr->color.r;
    in.color[1] = mr->color.g;
    in.color[2] = mr->color.b;
    in.color[3] = mr->color.a;
    in.size[0] = mr->size.x;
    in.size[1] = mr->size.y;
    in.size[2] = mr->size.z;
    in.size[3] = mr->emissive;
    in.scale[0] = colLen(0);
    in.scale[1] = colLen(1);
    in.scale[2] = colLen(2);
    const int pattern = patternId(mr->pattern);
    in.scale[3] = static_cast<float>(pattern);
    // Half the diagonal of the scaled box serves as the bounding radius. A size of 1 x 2 x 2 at
    // scale 1 has a diagonal of 3 and so a radius of 1.5, just small enough for the rim light.
    Vec3 extent{mr->size.x * in.scale[0], mr->size.y * in.scale[1], mr->size.z * in.scale[2]};
    float radius = 0.5f * extent.length();
    bool translucent = mr->color.a < 0.995f;
    const bool visible = seen.touches(c, radius);
    // Tested apart from visibility, because an object behind the camera can still throw its shadow
    // into the picture. Translucent objects cast none.
    const bool casts = shadows && mr->castShadow && !translucent && sunBox.touches(c, radius);
    if (!visible && !casts) continue;
    in.small = radius < kRimRadius ? 1.0f : 0.0f;
    if (visible && blobShadows && in.small > 0 && mr->castShadow && !translucent) {
      // On the ground the object's hierarchy stands on, fading as the part is higher above it.
      const GameObject* root = &o;
      while (root->parent()) root = root->parent();
      // The root's height is taken as the ground, so a disc lies at the level of the hierarchy's
      // origin whatever the street below it looks like.
      const float ground = root->position().y;
      const float height = c.y - ground;
      // Full strength at ground level, half at 0.9 m and nothing from 1.8 m upwards. A part below
      // the ground is held at 1.
      const float fade = std::clamp(1.0f - height / 1.8f, 0.0f, 1.0f);
      if (fade > 0) {
        Particle b{};
        b.posSize[0] = c.x;
        // Lifted four centimetres, so that the disc does not flicker against the ground at the
        // same depth.
        b.posSize[1] = ground + 0.04f;
        b.posSize[2] = c.z;
        b.posSize[3] = 0.8f * std::max(extent.x, extent.z) + 0.2f;
        // The colour stays black because b{} zeroed it. Alpha is 0.22 at a fade of 1 and 0.154 at
        // 0.5, and comes down to about 0.088 before the disc is left out.
        b.color[3] = 0.22f * (0.4f + 0.6f * fade);
        blobs_.push_back(b);
      }
    }
    auto shape = static_cast<std::size_t>(mr->shape);
    // Guards the bucket index below and the later lookup in shapes_ against a value outside the
    // enum.
    if (shape >= static_cast<std::size_t>(kShapeCount)) continue;
    // A mirrored object turns its triangles' winding round; it is drawn apart, with the front face flipped.
    const float det = w.m[0] * (w.m[5] * w.m[10] - w.m[6] * w.m[9]) -
                      w.m[4] * (w.m[1] * w.m[10] - w.m[2] * w.m[9]) +
                      w.m[8] * (w.m[1] * w.m[6] - w.m[2] * w.m[5]);
    const float sizeSign = mr->shape == MeshShape::Capsule ? std::min(mr->size.x, mr->size.z)
                                                           : mr->size.x * mr->size.y * mr->size.z;
    // Two reflections cancel out: a negative determinant together with a negative size leaves the
    // winding as it was.
    const bool mirrored = (det < 0) != (sizeSign < 0);
    // Packs the four grouping properties into one number, which the loop over the keys unpacks
    // again. With eight patterns, shape 2, pattern 3, translucent and not mirrored gives ((2 * 8 +
    // 3) * 2 + 1) * 2 = 78; back again, 78 / 4 = 19, which is shape 2 and pattern 3. Change both
    // sides together.
    std::size_t key =
        ((shape * kPatternCount + static_cast<std::size_t>(pattern)) * 2 + (translucent ? 1 : 0)) * 2 +
        (mirrored ? 1 : 0);
    // The distance to the nearest point of the bounding sphere orders the drawing.
    float distance = std::max(0.0f, (c - eye).length() - radius);
    (!visible ? shadowOnly : casts ? casters : others)[key].push_back({distance, in});
  }
  instances_.clear();
  groups_.clear();
  // Opaque objects near to far, so the depth test skips the shading of what they hide; translucent
  // ones far to near, so they blend in the right order.
  auto order = [](bool translucent) {
    return [translucent](const Entry& a, const Entry& b) {
      return translucent ? a.distance > b.distance : a.distance < b.distance;
    };
  };
  // A key with no entries makes no group, so a group holds at least one instance.
  for (std::size_t key = 0; key < kKeys; ++key) {
    if (shadowOnly[key].empty() && casters[key].empty() && others[key].empty()) continue;
    Group g;
    g.shape = static_cast<int>(key / 4 / kPatternCount);
    g.pattern = static_cast<int>(key / 4 % kPatternCount);
    g.translucent = (key / 2 % 2) == 1;
    g.mirrored = (key % 2) == 1;
    g.first = instances_.size();
    g.shadowOnly = shadowOnly[key].size();
    g.casters = casters[key].size();
    // This order lets two passes share one buffer. With 2 shadow-only, 3 casters and 4 others, the
    // shadow pass draws instances 0 to 4 and the scene pass 2 to 8, both as one unbroken run. Each
    // list is sorted by itself, so distance order holds inside a run and starts afresh at the
    // next.
    for (auto* list : {&shadowOnly[key], &casters[key], &others[key]}) {
      std::sort(list->begin(), list->end(), order(g.translucent));
      for (const Entry& e : *list) instances_.push_back(e.in);
    }
    g.count = instances_.size() - g.first;
    groups_.push_back(g);
  }
  // Opaque groups first, the big flat ground planes last of them (everything else stands on them);
  // translucent ones after.
  auto rank = [](const Group& g) {
    return g.translucent ? 2 : (g.shape == static_cast<int>(MeshShape::Plane) ? 1 : 0);
  };
  // Stable, so groups of equal rank keep the order of their keys and the same shape stays
  // together.
  std::stable_sort(groups_.begin(), groups_.end(),
                   [&](const Group& a, const Group& b) { return rank(a) < rank(b); });

  // signature() needs just the arrays in memory, so it leaves the GL buffer alone.
  if (!upload_) return;
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id);
  std::size_t bytes = instances_.size() * sizeof(Instance);
  // The capacity is counted in bytes and does not shrink. Taking half as much again as needed, and
  // at least 64 instances, spares a new allocation each time a few objects are added.
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = std::max<std::size_t>(bytes * 3 / 2, 64 * sizeof(Instance));
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  if (bytes) gl::BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

// The effects store no particles: each position follows from the clock and a hash of the effect's
// address and the particle's index. Nothing has to be stepped, and the same time gives the same
// picture for as long as the effect lives.
void SceneRenderer::collectParticles(World& world, double time) {
  additive_.clear();
  blended_.clear();
  for (ParticleEffect* fx : world.findObjectsOfType<ParticleEffect>()) {
    if (!fx->isActiveAndEnabled()) continue;
    Vec3 c = fx->gameObject().position();
    float R = std::max(0.05f, fx->radius);
    // A negative count gives no particles, and 512 caps the work for one effect.
    int n = std::clamp(fx->count, 0, 512);
    auto seedBase = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(fx) >> 4);
    for (int i = 0; i < n; ++i) {
      // Unsigned arithmetic wraps on overflow, which does no harm to a seed. The four hashes taken
      // from it set the angle, the period, the starting phase and the spread.
      std::uint32_t s = seedBase * 7919u + static_cast<std::uint32_t>(i) * 104729u;
      float h1 = hashf(s), h2 = hashf(s + 1), h3 = hashf(s + 2), h4 = hashf(s + 3);
      float ang = h1 * 2 * kPi;
      Vec3 dir{std::cos(ang), 0, std::sin(ang)};
      Particle p{};
      auto put = [&](Vec3 pos, float size, Color col, std::vector<Particle>& out) {
        p.posSize[0] = pos.x;
        p.posSize[1] = pos.y;
        p.posSize[2] = pos.z;
        p.posSize[3] = size;
        p.color[0] = col.r;
        p.color[1] = col.g;
        p.color[2] = col.b;
        p.color[3] = col.a;
        out.push_back(p);
      };
      switch (fx->kind) {
        case ParticleEffect::Kind::Fire: {
          float period = 0.7f + 0.5f * h2;
          // The phase runs from 0 to 1 and starts over, with h3 shifting each particle so that
          // they do not all begin together. At time 10, period 1 and h3 = 0.25 it is 0.25. The
          // division is done in double, since a float clock would lose its fraction as time grows.
          float ph = static_cast<float>(std::fmod(time / period + h3, 1.0));
          // The flame draws in towards the middle as it climbs to 2.4 radii, while the colour
          // below goes from yellow to red and fades out.
          Vec3 pos = c + dir * (R * 0.55f * (1 - ph) * h4) + Vec3{0, ph * R * 2.4f, 0};
          Color col{1.0f, 0.85f - 0.6f * ph, 0.3f - 0.25f * ph, 0.85f * (1 - ph)};
          put(pos, R * (0.55f - 0.35f * ph), col, additive_);
          break;
        }
        case ParticleEffect::Kind::Smoke: {
          float period = 2.2f + 1.2f * h2;
          float ph = static_cast<float>(std::fmod(time / period + h3, 1.0));
          Vec3 pos = c + dir * (R * 0.6f * h4 + ph * R * 0.8f) + Vec3{0, ph * R * 4.0f, 0};
          float g = 0.25f + 0.15f * h4;
          // The last factor fades the puff in over the first sixth of its life, so a particle that
          // starts over does not pop into view. At a phase of 1/12 it is 0.5.
          put(pos, R * (0.4f + 0.9f * ph), {g, g, g, 0.45f * (1 - ph) * std::min(1.0f, ph * 6)}, blended_);
          break;
        }
        case ParticleEffect::Kind::Blood: {
          float period = 0.6f + 0.3f * h2;
          float ph = static_cast<float>(std::fmod(time / period + h3, 1.0));
          Vec3 out = (dir + Vec3{0, 0.6f + h4, 0}).normalized();
          // Steady motion outwards less a fall that grows with the square of the phase gives an
          // arc. At the end the fall is 2 radii against at most 1.6 gained, so the drop finishes
          // below its source.
          Vec3 pos = c + out * (R * 1.6f * ph) + Vec3{0, -R * 2.0f * ph * ph, 0};
          put(pos, R * (0.16f + 0.1f * h4), {0.55f, 0.02f, 0.03f, 0.95f * (1 - ph * ph)}, blended_);
          break;
        }
        case ParticleEffect::Kind::Sparks: {
          float period = 0.45f + 0.3f * h2;
          float ph = static_cast<float>(std::fmod(time / period + h3, 1.0));
          Vec3 out = (dir + Vec3{0, 0.4f + 1.2f * h4, 0}).normalized();
          // The same arc as for blood, but reaching further and falling less.
          Vec3 pos = c + out * (R * 2.2f * ph) + Vec3{0, -R * 1.5f * ph * ph, 0};
          put(pos, R * 0.07f, {1.0f, 0.9f, 0.5f, 1 - ph}, additive_);
          break;
        }
      }
    }
  }
  collectBursts(world);
}

// Appends to the lists that collectParticles() cleared and began to fill, so it has to run after
// that. These particles have an age and a position of their own, unlike the ones computed from the
// clock.
void SceneRenderer::collectBursts(World& world) {
  for (ParticleBursts* pool : world.findObjectsOfType<ParticleBursts>()) {
    if (!pool->isActiveAndEnabled() || pool->live() == 0) continue;
    for (const ParticleBursts::Particle& p : pool->particles()) {
      if (p.age >= p.life) continue;
      const Color c = ParticleBursts::colorNow(p);
      // The quad's corners lie at -1 and 1, so the stored size is a half-width and the full size
      // is halved here.
      Particle q{{p.position.x, p.position.y, p.position.z, 0.5f * ParticleBursts::sizeNow(p)},
                 {c.r, c.g, c.b, c.a}};
      (ParticleBursts::additive(p.kind) ? additive_ : blended_).push_back(q);
    }
  }
}

// --- drawing ---------------------------------------------------------------------------------

void SceneRenderer::bindInstances(std::size_t first) {
  // Aims attributes 3 to 10 of the bound vertex array at the instance numbered `first`. The start
  // has to go into the pointers because the draw call used has no parameter for a first instance.
  // A pointer takes whatever array buffer is bound when it is set, hence this bind.
  gl::BindBuffer(GL_ARRAY_BUFFER, instanceBuffer_.id);
  const auto stride = static_cast<GLsizei>(sizeof(Instance));
  std::size_t base = first * sizeof(Instance);
  // A matrix takes four attributes of 16 bytes, one per column. No offset is added for the field,
  // so model must stay the first member of Instance.
  for (GLuint i = 0; i < 4; ++i)
    gl::VertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + i * 16));
  gl::VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
  gl::VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, size)));
  gl::VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, scale)));
  gl::VertexAttribPointer(10, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, small)));
}

// Builds one variant the first time it is asked for and returns true at once when it exists. All
// variants share one shader body and differ in the two defines.
bool SceneRenderer::buildMeshProgram(int pattern, int shadows) {
  const auto p = static_cast<std::size_t>(pattern), sh = static_cast<std::size_t>(shadows);
  gl::Program& prog = mesh_[p][sh];
  if (prog) return true;
  if (meshFailed_[p][sh]) return false;  // tried once, and said so
  const std::string defines =
      "#define PATTERN " + std::to_string(pattern) + "\n#define SHADOWS " + std::to_string(shadows) + "\n";
  // The failure is remembered, or a broken variant would be compiled and logged again for every
  // group in every frame.
  meshFailed_[p][sh] = !prog.build("mesh", shaders::kMeshVertex, shaders::kMeshFragment, defines);
  return !meshFailed_[p][sh];
}

// Makes the variant current and, on its first use in a frame, sets the uniforms that stay the same
// for the whole frame. The view, the sun, the fog and the light map's rectangle must therefore be
// final before the first call; render() clears meshReady_ for each new frame.
gl::Program& SceneRenderer::meshProgram(int pattern) {
  auto p = static_cast<std::size_t>(std::clamp(pattern, 0, kPatternCount - 1));
  // Follows whether a shadow map was really drawn, not the quality setting: with shadows on but no
  // caster in reach, the variants without shadows are used.
  const std::size_t sh = shadowsDrawn_ ? 1 : 0;
  // A program that does not build (logged once by the build) draws its objects plain.
  if (!buildMeshProgram(static_cast<int>(p), static_cast<int>(sh))) p = 0;
  gl::Program& prog = mesh_[p][sh];
  prog.use();
  if (meshReady_[p][sh]) return prog;
  meshReady_[p][sh] = true;
  const ViewInfo& view = view_;
  gl::UniformMatrix4fv(prog.uniform("uViewProj"), 1, GL_FALSE, view.viewProj.m);
  // The sun's clip space to the shadow map's [0, 1] coordinates.
  const Mat4 shadowMatrix =
      Mat4::trs({0.5f, 0.5f, 0.5f}, Quat::identity(), {0.5f, 0.5f, 0.5f}) * lightViewProj_;
  gl::UniformMatrix4fv(prog.uniform("uShadowMatrix"), 1, GL_FALSE, shadowMatrix.m);
  gl::Uniform2f(prog.uniform("uViewport"), static_cast<float>(targetW_), static_cast<float>(targetH_));
  setVec3(prog, "uSunDir", sunDir_);
  setVec3(prog, "uSunColor", sunColor_ * 0.85f);
  setVec3(prog, "uSkyColor", skyLight_);
  setVec3(prog, "uGroundColor", Vec3{0.30f, 0.27f, 0.25f} * 0.55f);
  setVec3(prog, "uFogColor", horizon_);
  // 1.4426950 is 1 / ln 2. It turns a base-e exponent into a base-2 one, so 2^(factor * d * d)
  // equals exp(-(density * d)^2), which is about 0.66 at 100 m and a haze of 1.
  gl::Uniform1f(prog.uniform("uFogFactor"), -fogDensity_ * fogDensity_ * 1.4426950f);
  setVec3(prog, "uCameraPos", view.position);
  // These unit numbers have to agree with the textures that scenePassBegin() binds.
  gl::Uniform1i(prog.uniform("uShadowMap"), 0);
  gl::Uniform1i(prog.uniform("uLightMap"), 1);
  gl::Uniform1i(prog.uniform("uDetail"), 2);
  gl::Uniform4fv(prog.uniform("uLightMapRect"), 1, lightMapRect_);
  return prog;
}

// Draws the front run of each group, off-screen casters included. shadowPass() must have made
// shadow_ current, because the uniform set in the loop goes to the program in use.
void SceneRenderer::drawShadowCasters(RenderStats& stats) {
  for (const Group& g : groups_) {
    if (g.shadowOnly + g.casters == 0) continue;
    // Culling decides by winding, which mirroring reverses; without the switch the wrong faces
    // would go into the map.
    gl::FrontFace(g.mirrored ? GL_CW : GL_CCW);
    ShapeMesh& m = shapes_[static_cast<std::size_t>(g.shape)];
    gl::BindVertexArray(m.vao.id);
    bindInstances(g.first);
    gl::Uniform1i(shadow_.uniform("uCapsule"), g.shape == static_cast<int>(MeshShape::Capsule) ? 1 : 0);
    gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(g.shadowOnly + g.casters));
    ++stats.drawCalls;
  }
  gl::FrontFace(GL_CCW);
}

void SceneRenderer::drawMeshes(bool translucent, RenderStats& stats) {
  if (translucent) {
    gl::Enable(GL_BLEND);
    gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent surfaces are still tested against the opaque ones but leave no depth, so one
    // pane does not blot out another drawn after it.
    gl::DepthMask(GL_FALSE);
  } else {
    // Every shape is closed: the faces turned away are hidden behind the near ones, and skipping them
    // saves the software rasteriser setting up and depth-testing half of every shape's triangles.
    // Glass shows both its faces.
    gl::Enable(GL_CULL_FACE);
    gl::CullFace(GL_BACK);
  }
  for (const Group& g : groups_) {
    // A group made up of nothing but off-screen casters has nothing to show here.
    if (g.count == g.shadowOnly || g.translucent != translucent) continue;
    if (!translucent) gl::FrontFace(g.mirrored ? GL_CW : GL_CCW);
    gl::Program& prog = meshProgram(g.pattern);
    ShapeMesh& m = shapes_[static_cast<std::size_t>(g.shape)];
    gl::BindVertexArray(m.vao.id);
    // Starts past the shadow-only instances, at the first one the camera can see.
    bindInstances(g.first + g.shadowOnly);
    // Set for each group, since several shapes can share one pattern's program.
    gl::Uniform1i(prog.uniform("uCapsule"), g.shape == static_cast<int>(MeshShape::Capsule) ? 1 : 0);
    gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                              static_cast<GLsizei>(g.count - g.shadowOnly));
    ++stats.drawCalls;
  }
  // Puts the state back for the passes that follow; with depth writes left off, the next clear
  // would not touch the depth buffer.
  if (translucent) {
    gl::Disable(GL_BLEND);
    gl::DepthMask(GL_TRUE);
  } else {
    gl::Disable(GL_CULL_FACE);
    gl::FrontFace(GL_CCW);
  }
}

void SceneRenderer::ensureTargets(int w, int h) {
  if (w == sceneW_ && h == sceneH_ && sceneFbo_) return;
  sceneW_ = w;
  sceneH_ = h;
  if (!sceneFbo_) gl::GenFramebuffers(1, &sceneFbo_);
  if (!sceneDepth_) gl::GenRenderbuffers(1, &sceneDepth_);
  // The colour texture is made anew at each change of size, so it has to be attached again below.
  // The framebuffer and renderbuffer keep their names.
  sceneColor_.reset();
  sceneColor_.create();
  gl::BindTexture(GL_TEXTURE_2D, sceneColor_.id);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl::setClampedFilter(GL_LINEAR);
  gl::BindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
  gl::RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  gl::BindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_.id, 0);
  gl::FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    logError("render: the scene framebuffer is incomplete");
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::ensureShadowMap(int size) {
  if (size == shadowSize_ && shadowFbo_) return;
  shadowSize_ = size;
  if (!shadowFbo_) gl::GenFramebuffers(1, &shadowFbo_);
  shadowMap_.reset();
  shadowMap_.create();
  gl::BindTexture(GL_TEXTURE_2D, shadowMap_.id);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
  gl::setClampedFilter(GL_LINEAR);
  // With comparison on, a lookup returns the outcome of the depth test instead of the depth. The
  // linear filter lets neighbouring outcomes blend, which softens the shadow's edge.
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.id, 0);
  // This framebuffer has depth and no colour attachment, so drawing and reading colour are both
  // switched off for it.
  GLenum none = GL_NONE;
  gl::DrawBuffers(1, &none);
  gl::ReadBuffer(GL_NONE);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    logError("render: the shadow framebuffer is incomplete");
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::ensureLightMap() {
  // The size is a constant, so unlike the other two targets this one is made once.
  if (lightFbo_) return;
  gl::GenFramebuffers(1, &lightFbo_);
  lightMap_.create();
  gl::BindTexture(GL_TEXTURE_2D, lightMap_.id);
  // Eight bits a channel: the software rasteriser filters those on its fast path.
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kLightMapSize, kLightMapSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
  gl::setClampedFilter(GL_LINEAR);
  gl::BindFramebuffer(GL_FRAMEBUFFER, lightFbo_);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, lightMap_.id, 0);
  if (gl::CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    logError("render: the light map framebuffer is incomplete");
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT);
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::lightMapPass(const ViewInfo& view, RenderStats& stats) {
  // The square follows the street in front of the camera, moving in whole texels so that the pools do
  // not shimmer while it moves.
  const float texel = kLightMapSpan / static_cast<float>(kLightMapSize);
  Vec3 ahead{view.forward.x, 0, view.forward.z};
  // A camera looking straight up or down has no horizontal direction to normalise, so -z stands
  // in.
  ahead = ahead.lengthSquared() > 1e-6f ? ahead.normalized() : Vec3{0, 0, -1};
  // Moves the middle 38.4 m ahead. Looking along an axis, the square then reaches about 102 m in
  // front of the camera and 26 m behind it.
  Vec3 centre = view.position + ahead * (kLightMapSpan * 0.3f);
  // Rounds the corner down to a multiple of half a metre: a middle at x = 10.3 puts the edge at
  // -53.7, which becomes -54.
  float x0 = std::floor((centre.x - kLightMapSpan / 2) / texel) * texel;
  float z0 = std::floor((centre.z - kLightMapSpan / 2) / texel) * texel;
  // A world position less this corner, times 1 / 128, gives a map coordinate from 0 to 1. The pool
  // pass and the mesh programs get the same four numbers, so they agree on where a light lies.
  lightMapRect_[0] = x0;
  lightMapRect_[1] = z0;
  lightMapRect_[2] = 1.0f / kLightMapSpan;
  lightMapRect_[3] = 1.0f / kLightMapSpan;
  // Only the lights whose pool reaches into the square.
  std::vector<float>& lights = pointLights_;
  std::size_t kept = 0;
  // Packs the kept lights to the front of the same array. `kept` does not run ahead of `i`, so no
  // light is overwritten before it has been looked at. prepare() has already hashed the full list
  // and fills it again next frame.
  for (std::size_t i = 0; i < lights.size() / 8; ++i) {
    const float* l = &lights[i * 8];
    if (l[0] + l[3] < x0 || l[0] - l[3] > x0 + kLightMapSpan || l[2] + l[3] < z0 ||
        l[2] - l[3] > z0 + kLightMapSpan)
      continue;
    std::copy(l, l + 8, &lights[kept * 8]);
    ++kept;
  }
  lights.resize(kept * 8);

  gl::BindFramebuffer(GL_FRAMEBUFFER, lightFbo_);
  gl::Viewport(0, 0, kLightMapSize, kLightMapSize);
  gl::Disable(GL_DEPTH_TEST);
  gl::ClearColor(0, 0, 0, 1);
  gl::Clear(GL_COLOR_BUFFER_BIT);
  // The map has just been cleared to black, which is the right picture for no lights; blending and
  // the scissor have not been switched on yet.
  if (kept == 0) return;
  // The outermost texels stay dark, so that beyond the square the clamped lookup reads no light.
  gl::Enable(GL_SCISSOR_TEST);
  gl::Scissor(1, 1, kLightMapSize - 2, kLightMapSize - 2);
  gl::Enable(GL_BLEND);
  // Overlapping pools add up, and the 8-bit target holds the sum at 1.
  gl::BlendFunc(GL_ONE, GL_ONE);
  gl::BindVertexArray(lightVao_.id);
  gl::BindBuffer(GL_ARRAY_BUFFER, lightBuffer_.id);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lights.size() * sizeof(float)), lights.data(),
                 GL_STREAM_DRAW);
  lightPool_.use();
  gl::Uniform4fv(lightPool_.uniform("uLightMapRect"), 1, lightMapRect_);
  gl::DrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(kept));
  ++stats.drawCalls;
  // The scissor has to go before scenePassBegin(), whose clear would otherwise reach just this
  // small rectangle.
  gl::Disable(GL_BLEND);
  gl::Disable(GL_SCISSOR_TEST);
}

void SceneRenderer::sunBox(const ViewInfo& view, int size) {
  // The sun's box follows the part of the street in front of the camera; it moves in whole texels so
  // that shadow edges do not crawl while the camera moves.
  const float radius = 32.0f;
  // The box is 64 m wide and centred 19.2 m in front of the camera, so most of it covers what is
  // in view.
  Vec3 focus = view.position + view.forward * (radius * 0.6f);
  Vec3 dir = sunDir_;
  // lookAt needs an up vector that is not parallel to the direction, so a sun almost overhead
  // takes the z axis instead.
  Vec3 up = std::fabs(dir.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  // Looks from the origin, so this matrix is a pure rotation and does not change as the camera
  // moves. That keeps the texel grid fixed in the world, which the rounding below depends on.
  Mat4 lightView = Mat4::lookAt({0, 0, 0}, -dir, up);
  Vec3 f = lightView.transformPoint(focus);
  // For a map of 2048 texels this is 64 / 2048 = 0.03125 m. The size must be the one the map is
  // really drawn with, or the steps would not be whole texels.
  float texel = 2 * radius / static_cast<float>(size);
  f.x = std::floor(f.x / texel) * texel;
  f.y = std::floor(f.y / texel) * texel;
  // The light's view looks along -z, so the focus lies at distance -f.z. Leaving 120 m on either
  // side of it lets tall things between the sun and the street cast into the box.
  Mat4 proj = Mat4::orthographic(f.x - radius, f.x + radius, f.y - radius, f.y + radius, -f.z - 120.0f,
                                 -f.z + 120.0f);
  lightViewProj_ = proj * lightView;
}

void SceneRenderer::shadowPass(int size, RenderStats& stats) {
  ensureShadowMap(size);
  gl::BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  gl::Viewport(0, 0, size, size);
  // A clear obeys the depth mask, so writing has to be on before it.
  gl::DepthMask(GL_TRUE);
  gl::ClearDepthf(1.0f);
  gl::Clear(GL_DEPTH_BUFFER_BIT);
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::Enable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depths slightly away from the sun, so that a surface does not shade itself
  // through rounding.
  gl::PolygonOffset(1.5f, 3.0f);
  // Only the faces turned away from the sun go into the map: a closed shape's far side still casts
  // the same shadow, and the ground, which casts on nothing, costs no depth writes at all.
  gl::Enable(GL_CULL_FACE);
  gl::CullFace(GL_FRONT);
  shadow_.use();
  gl::UniformMatrix4fv(shadow_.uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj_.m);
  drawShadowCasters(stats);
  gl::CullFace(GL_BACK);
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_POLYGON_OFFSET_FILL);
  // Set once the map holds this frame's casters; meshProgram() and scenePassBegin() go by it.
  shadowsDrawn_ = true;
}

// Makes no GL calls, but overwrites the gathered members just as render() does. Zero stands for a
// window without area.
std::uint64_t SceneRenderer::signature(World& world, int width, int height, const RenderQuality& quality) {
  if (width <= 0 || height <= 0) return 0;
  return prepare(world, width, height, quality, false);
}

// Gathers the frame and returns its fingerprint. What changes the picture has to go into the hash
// as well, or a window comparing fingerprints would go on showing the old frame.
std::uint64_t SceneRenderer::prepare(World& world, int width, int height, const RenderQuality& quality,
                                     bool upload) {
  upload_ = upload;
  float scale = std::clamp(quality.renderScale, 0.25f, 1.0f);
  // A width of 1280 at scale 0.5 gives 640. The lower bound of 1 matters for tiny windows, where 1
  // * 0.25 rounds to 0 and a target without area cannot be made.
  targetW_ = std::max(1, static_cast<int>(std::lround(width * scale)));
  targetH_ = std::max(1, static_cast<int>(std::lround(height * scale)));
  // The aspect comes from the window, not from the rounded target, so the stretched picture keeps
  // its proportions.
  view_ = viewFor(world, static_cast<float>(width) / static_cast<float>(height));
  FrameHash h;
  h.value(width);
  h.value(height);
  h.value(targetW_);
  h.value(targetH_);
  h.value(quality.shadows);
  h.value(view_.valid);
  h.value(view_.clear);
  // Reads view_.clear, so it has to follow viewFor().
  readAtmosphere(world);
  h.value(zenith_);
  h.value(horizon_);
  h.value(fogDensity_);
  if (view_.valid) {
    collectLights(world, view_.position);
    // The same clamp as in render(): the box is rounded to texels of this size, and the map must
    // be drawn with it.
    const int shadowSize = std::clamp(quality.shadowMapSize, 256, 4096);
    // Needs the sun's direction from collectLights(), and gives collect() the matrix it culls
    // casters with.
    if (quality.shadows) sunBox(view_, shadowSize);
    collect(world, view_, quality.shadows);
    collectParticles(world, world.clock().time());
    h.value(view_.viewProj);
    h.value(sunDir_);
    h.value(sunColor_);
    h.bytes(pointLights_.data(), pointLights_.size() * sizeof(float));
    // Hashed as raw bytes, so a field left unset in an instance would make the fingerprint vary by
    // chance.
    h.bytes(instances_.data(), instances_.size() * sizeof(Instance));
    for (const Group& g : groups_) {
      h.value(g.shape);
      h.value(g.pattern);
      h.value(g.translucent);
      h.value(g.count);
      h.value(g.casters);
      h.value(g.shadowOnly);
    }
    for (const auto* list : {&blobs_, &blended_, &additive_})
      h.bytes(list->data(), list->size() * sizeof(Particle));
  }
  // Back to the default after a gathering that was just for the fingerprint.
  upload_ = true;
  return h.h;
}

void SceneRenderer::readAtmosphere(World& world) {
  Vec3 clear = toVec(view_.clear);
  // Without an active Atmosphere the sky is derived from the camera's clear colour: darker
  // overhead, and 28% of the way to white at the horizon, where 0.5 becomes 0.64.
  zenith_ = clear * 0.72f;
  horizon_ = mixv(clear, {1, 1, 1}, 0.28f);
  float haze = 1;
  for (Atmosphere* a : world.findObjectsOfType<Atmosphere>()) {
    if (!a->isActiveAndEnabled()) continue;
    zenith_ = toVec(a->zenith);
    horizon_ = toVec(a->horizon);
    // This local colour feeds the sky light alone; the camera's own clear colour is left as it is.
    // The first active Atmosphere wins, and the loop ends with it.
    clear = mixv(zenith_, horizon_, 0.5f);
    haze = std::clamp(a->haze, 0.0f, 4.0f);
    break;
  }
  // Below the horizon the sky matches the haze, so the ground's far edge melts away.
  skyGround_ = horizon_ * 0.92f;
  // The light from above is a paler, dimmer version of the sky: 0.5 goes to 0.675 on the way to
  // white, then to about 0.37.
  skyLight_ = mixv(clear, {1, 1, 1}, 0.35f) * 0.55f;
  fogDensity_ = kFogDensity * haze;
}

// A frame: the sun's shadow map and the street lights' pools first, then into the scene's target the
// opaque meshes near to far, the sky where they left the far plane, the translucent meshes far to near
// and the particles; last, when the scene was drawn smaller, its copy up to the window.
void SceneRenderer::render(World& world, int width, int height, const RenderQuality& quality,
                           RenderStats& stats) {
  if (width <= 0 || height <= 0) return;
  signature_ = prepare(world, width, height, quality, true);
  // At full scale the scene goes straight to the window; smaller, it is drawn offscreen and stretched.
  const bool offscreen = targetW_ != width || targetH_ != height;
  // The view and lights may have changed, so each mesh program must take its frame uniforms again.
  meshReady_ = {};
  gl::Disable(GL_CULL_FACE);
  gl::Disable(GL_BLEND);
  // A scissor left on by other drawing would also cut down the clears in the passes below.
  gl::Disable(GL_SCISSOR_TEST);

  shadowsDrawn_ = false;
  if (view_.valid) {
    for (const Group& g : groups_) stats.meshes += static_cast<int>(g.count - g.shadowOnly);
    // With nothing to cast, the whole pass is saved; shadowsDrawn_ then stays false and the meshes
    // use their variants without shadows.
    bool anyCaster = std::any_of(groups_.begin(), groups_.end(),
                                 [](const Group& g) { return g.shadowOnly + g.casters > 0; });
    if (quality.shadows && anyCaster) shadowPass(std::clamp(quality.shadowMapSize, 256, 4096), stats);
    // Runs even without lights, because the map must be cleared of the last frame's pools.
    lightMapPass(view_, stats);
  }
  scenePassBegin(offscreen);
  if (view_.valid) {
    opaquePass(stats);
    skyPass(stats);
    translucentPass(stats);
    particlePass(stats);
  } else {
    skyPass(stats);  // the menu backdrop
  }
  // Alpha writes were off during the scene and are needed again by what is drawn next.
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  if (offscreen) upscalePass(width, height, stats);
  gl::Disable(GL_DEPTH_TEST);
  gl::BindVertexArray(0);
}

void SceneRenderer::scenePassBegin(bool offscreen) {
  if (offscreen) ensureTargets(targetW_, targetH_);
  gl::BindFramebuffer(GL_FRAMEBUFFER, offscreen ? sceneFbo_ : 0);
  gl::Viewport(0, 0, targetW_, targetH_);
  // Clears obey the write masks, so depth and all colour channels are opened first.
  gl::DepthMask(GL_TRUE);
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl::ClearColor(view_.clear.r, view_.clear.g, view_.clear.b, 1);
  gl::ClearDepthf(1.0f);
  gl::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The window keeps the cleared alpha of one: translucent meshes and particles blend colour only.
  gl::ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  // The backdrop covers the whole target, so there is no depth to test and no mesh texture to
  // bind.
  if (!view_.valid) {
    gl::Disable(GL_DEPTH_TEST);
    return;
  }
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthFunc(GL_LEQUAL);
  gl::ActiveTexture(GL_TEXTURE0);
  // Unit 0 may still hold the scene's own colour target from the last upscale. Binding over it
  // keeps the target from being sampled while it is drawn into.
  gl::BindTexture(GL_TEXTURE_2D, shadowsDrawn_ ? shadowMap_.id : 0);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, lightMap_.id);
  gl::ActiveTexture(GL_TEXTURE2);
  gl::BindTexture(GL_TEXTURE_2D, detail_.id);
  // Unit 0 is left active because the code that makes targets binds its textures to whichever unit
  // is current.
  gl::ActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::opaquePass(RenderStats& stats) {
  drawMeshes(false, stats);
}

// The sky (or the menu backdrop when there is no camera), on the far plane: after the opaque meshes,
// only where none was drawn does it pass the depth test.
void SceneRenderer::skyPass(RenderStats& stats) {
  if (view_.valid) gl::DepthMask(GL_FALSE);
  sky_.use();
  // The inverse takes a screen position back to a point in the world, from which a view direction
  // can be found. Without a camera there is no real view to invert, and uHasCamera tells the
  // shader so.
  Mat4 invVp = view_.viewProj.inverse();
  gl::UniformMatrix4fv(sky_.uniform("uInvViewProj"), 1, GL_FALSE, invVp.m);
  setVec3(sky_, "uZenith", zenith_);
  setVec3(sky_, "uHorizon", horizon_);
  setVec3(sky_, "uGround", skyGround_);
  setVec3(sky_, "uSunDir", sunDir_);
  setVec3(sky_, "uSunColor", sunColor_);
  gl::Uniform1i(sky_.uniform("uHasCamera"), view_.valid ? 1 : 0);
  gl::BindVertexArray(emptyVao_.id);
  // Three vertices with no attributes: the shader has to place them by their index.
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
  gl::DepthMask(GL_TRUE);
}

void SceneRenderer::translucentPass(RenderStats& stats) {
  drawMeshes(true, stats);
}

// Particles: soft quads facing the camera, without writing depth. The blob shadows lie flat on the
// ground; they share the particles' program and buffer.
void SceneRenderer::particlePass(RenderStats& stats) {
  const std::size_t total = blobs_.size() + additive_.size() + blended_.size();
  if (!total) return;
  const ViewInfo& view = view_;
  stats.particles += static_cast<int>(additive_.size() + blended_.size());
  gl::BindVertexArray(particleVao_.id);
  gl::BindBuffer(GL_ARRAY_BUFFER, particleBuffer_.id);
  std::size_t bytes = total * sizeof(Particle);
  if (bytes > particleCapacity_) {
    particleCapacity_ = std::max<std::size_t>(bytes * 3 / 2, 256 * sizeof(Particle));
    gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_), nullptr, GL_DYNAMIC_DRAW);
  }
  std::size_t offset = 0;
  // The upload order fixes the ranges drawn below. With 10 blobs, 20 blended and 5 additive
  // particles, the blended ones start at 10 and the additive ones at 30.
  for (const auto* list : {&blobs_, &blended_, &additive_}) {
    if (!list->empty())
      gl::BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset * sizeof(Particle)),
                        static_cast<GLsizeiptr>(list->size() * sizeof(Particle)), list->data());
    offset += list->size();
  }
  particle_.use();
  gl::UniformMatrix4fv(particle_.uniform("uViewProj"), 1, GL_FALSE, view.viewProj.m);
  setVec3(particle_, "uCamRight", view.right);
  setVec3(particle_, "uCamUp", view.up);
  setVec3(particle_, "uCameraPos", view.position);
  setVec3(particle_, "uFogColor", horizon_);
  gl::Uniform1f(particle_.uniform("uFogDensity"), fogDensity_);
  gl::Uniform2f(particle_.uniform("uViewport"), static_cast<float>(targetW_), static_cast<float>(targetH_));
  gl::Enable(GL_BLEND);
  gl::DepthMask(GL_FALSE);
  // Draws `count` particles from `first` on. It moves the attribute pointers, so the particle
  // vertex array and buffer must be bound; the colour follows the 16 bytes of position and size.
  auto drawRange = [&](std::size_t first, std::size_t count) {
    if (!count) return;
    const auto stride = static_cast<GLsizei>(sizeof(Particle));
    std::size_t base = first * sizeof(Particle);
    gl::VertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base));
    gl::VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 16));
    gl::DrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(count));
    ++stats.drawCalls;
  };
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (!blobs_.empty()) {
    // With the x and z axes in place of the camera's right and up, the same quads lie flat on the
    // ground. The camera's axes are put back afterwards for the real particles.
    setVec3(particle_, "uCamRight", {1, 0, 0});
    setVec3(particle_, "uCamUp", {0, 0, 1});
    drawRange(0, blobs_.size());
    setVec3(particle_, "uCamRight", view.right);
    setVec3(particle_, "uCamUp", view.up);
  }
  drawRange(blobs_.size(), blended_.size());
  // Added light comes out the same in any order, so these need no sorting. Drawn last, the fire
  // and sparks are not covered by the smoke.
  gl::BlendFunc(GL_SRC_ALPHA, GL_ONE);
  drawRange(blobs_.size() + blended_.size(), additive_.size());
  gl::Disable(GL_BLEND);
  gl::DepthMask(GL_TRUE);
}

void SceneRenderer::upscalePass(int width, int height, RenderStats& stats) {
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  // The scene was drawn with the smaller target's viewport, so it is widened to the full window
  // here.
  gl::Viewport(0, 0, width, height);
  gl::Disable(GL_DEPTH_TEST);
  blit_.use();
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, sceneColor_.id);
  // The target is read with GL_LINEAR (set where it is made): each window pixel blends the four picture
  // pixels around it, so edges come out as smooth ramps, not as steps two window pixels wide at the low
  // setting's half size.
  gl::Uniform1i(blit_.uniform("uImage"), 0);
  gl::BindVertexArray(emptyVao_.id);
  gl::DrawArrays(GL_TRIANGLES, 0, 3);
  ++stats.drawCalls;
}

}  // namespace rumble
