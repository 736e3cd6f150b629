#pragma once
// The 3D street: every MeshRenderer instanced by shape, a sun with a shadow map, point lights, particles,
// a sky gradient and fog.
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/gl_util.h"
#include "engine/render/meshes.h"
#include "platform/camera.h"
#include "platform/world.h"

namespace rumble {

struct RenderQuality {
  bool shadows = true;
  float renderScale = 1.0f;  // the 3D picture's resolution relative to the window (0.5 to 1)
  int shadowMapSize = 1024;
};

struct RenderStats {
  int drawCalls = 0;
  int meshes = 0;
  int particles = 0;
  int uiQuads = 0;
};

// The view the scene is drawn from: the main camera, or none.
struct ViewInfo {
  bool valid = false;
  Mat4 view, proj, viewProj;
  Vec3 position, forward{0, 0, -1}, right{1, 0, 0}, up{0, 1, 0};
  Color clear{0.55f, 0.72f, 0.92f, 1};
};

// The enabled Camera marked isMain on an active object (the first one), or null.
Camera* findMainCamera(World& world);
ViewInfo viewFor(World& world, float aspect);

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  bool init();
  // Draws the scene into the window's framebuffer (0) of `width` x `height` pixels.
  void render(World& world, int width, int height, const RenderQuality& quality, RenderStats& stats);
  // The fingerprint of the picture `render` would draw now, found without drawing; `render` leaves the
  // fingerprint of what it drew in lastSignature().
  std::uint64_t signature(World& world, int width, int height, const RenderQuality& quality);
  std::uint64_t lastSignature() const { return signature_; }

  // The surface patterns a MeshRenderer may name (platform/render.h lists them).
  static constexpr int kPatternCount = 8;

 private:
  // The CPU half of a frame: view, lights, draw lists, particles; returns the frame's fingerprint.
  std::uint64_t prepare(World& world, int width, int height, const RenderQuality& quality, bool upload);
  bool upload_ = true;
  std::uint64_t signature_ = 0;
  struct Instance {
    float model[16];
    float color[4];
    float size[4];   // extents, emissive
    float scale[4];  // world scale, pattern
    float small;     // 1 when it is small enough to take its rim light per vertex
  };
  struct Group {
    int shape = 0;
    int pattern = 0;
    bool translucent = false;
    // Mirrored (a negative scale or size): its triangles wind the other way round on screen.
    bool mirrored = false;
    // From `first`: `shadowOnly` casters outside the view (drawn into the shadow map only), then
    // `casters` in view, then the rest; `count` in all.
    std::size_t first = 0, count = 0, casters = 0, shadowOnly = 0;
  };
  struct ShapeMesh {
    gl::VertexArray vao;
    gl::Buffer vbo, ibo;
    GLsizei indexCount = 0;
  };
  struct Particle {
    float posSize[4];
    float color[4];
  };

  void collectLights(World& world, Vec3 eye);
  // Gathers what the view sees, and with `shadows` what casts into the sun's box (sunBox() first).
  void collect(World& world, const ViewInfo& view, bool shadows);
  void collectParticles(World& world, double time);
  // The live particles of the scene's bursts (dust, sparks, debris), drawn with the effects' particles.
  void collectBursts(World& world);
  void bindInstances(std::size_t first);
  void drawShadowCasters(RenderStats& stats);
  void drawMeshes(bool translucent, RenderStats& stats);
  gl::Program& meshProgram(int pattern);
  bool buildMeshProgram(int pattern, int shadows);
  void ensureTargets(int w, int h);
  void ensureShadowMap(int size);
  void sunBox(const ViewInfo& view, int size);
  void shadowPass(int size, RenderStats& stats);
  void ensureLightMap();
  void lightMapPass(const ViewInfo& view, RenderStats& stats);
  void makeDetail();
  // The sky and haze of this frame, from the scene's Atmosphere or the camera's clear colour.
  void readAtmosphere(World& world);

  // The passes of a frame, in the order render() runs them.
  void scenePassBegin(bool offscreen);
  void opaquePass(RenderStats& stats);
  void skyPass(RenderStats& stats);
  void translucentPass(RenderStats& stats);
  void particlePass(RenderStats& stats);
  void upscalePass(int width, int height, RenderStats& stats);

  // The lit mesh program for each pattern, with and without the shadow lookup.
  std::array<std::array<gl::Program, 2>, kPatternCount> mesh_;
  std::array<std::array<bool, 2>, kPatternCount> meshFailed_{};
  // Which mesh programs got this frame's uniforms.
  std::array<std::array<bool, 2>, kPatternCount> meshReady_{};
  gl::Program shadow_, sky_, particle_, blit_, lightPool_;
  std::array<ShapeMesh, kShapeCount> shapes_;
  gl::Buffer instanceBuffer_;
  std::size_t instanceCapacity_ = 0;
  std::vector<Instance> instances_;
  std::vector<Group> groups_;
  std::vector<Particle> additive_, blended_;
  // Without the sun's shadow map, soft dark spots on the ground under small objects (fighters' limbs,
  // props) keep them standing on the street.
  std::vector<Particle> blobs_;
  gl::VertexArray particleVao_, emptyVao_;
  gl::Buffer particleQuad_, particleBuffer_;
  std::size_t particleCapacity_ = 0;

  // Offscreen targets: the scene at render scale, and the sun's depth.
  GLuint sceneFbo_ = 0, sceneDepth_ = 0;
  gl::Texture sceneColor_;
  int sceneW_ = 0, sceneH_ = 0;
  GLuint shadowFbo_ = 0;
  gl::Texture shadowMap_;
  int shadowSize_ = 0;
  Mat4 lightViewProj_;
  bool shadowsDrawn_ = false;
  // The street lights' pools seen from above, over a square of the street in front of the camera.
  GLuint lightFbo_ = 0;
  gl::Texture lightMap_;
  gl::VertexArray lightVao_;
  gl::Buffer lightBuffer_;
  float lightMapRect_[4] = {0, 0, 1, 1};  // corner x, z and one over the size
  // The street's grain (detail_texture.h), on texture unit 2.
  gl::Texture detail_;
  // This frame's values for the mesh programs.
  ViewInfo view_;
  Vec3 zenith_{}, horizon_{}, skyGround_{}, skyLight_{};
  float fogDensity_ = 0;
  int targetW_ = 0, targetH_ = 0;

  // Sun and point lights found this frame.
  Vec3 sunDir_{0.45f, 0.8f, 0.4f};
  Vec3 sunColor_{1, 0.96f, 0.9f};
  std::vector<float> pointLights_;  // per light: x, y, z, reach, r, g, b, 1
  std::unordered_map<const GameObject*, Mat4> matrixCache_;
};

}  // namespace rumble
