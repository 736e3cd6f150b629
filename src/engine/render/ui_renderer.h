#pragma once
// Draws every shown UI element: canvases by sortOrder, elements in hierarchy order, batched into as few
// draw calls as the pictures allow.
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/frame_hash.h"
#include "engine/render/gl_util.h"
#include "engine/render/scene_renderer.h"
#include "platform/kits.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {

// The built-in icon's number for the shader, or 0 when the name is unknown.
int iconId(const std::string& name);

// The canvases to draw, lowest sortOrder first (creation order among equals); nested canvases are drawn
// with the canvas above them.
std::vector<Canvas*> canvasesInDrawOrder(World& world);

// How a button tints its image now: disabled, pressed (for a moment after a press) or normal.
Color buttonTint(const Button& button, double realTime);
inline constexpr double kPressedLookSeconds = 0.12;

class UiRenderer {
 public:
  UiRenderer() = default;
  ~UiRenderer();
  UiRenderer(const UiRenderer&) = delete;
  UiRenderer& operator=(const UiRenderer&) = delete;

  // A missing font is not fatal: it logs one warning and text is left out.
  bool init(const std::string& fontPath);
  void render(World& world, Vec2 screen, RenderStats& stats);
  // As the scene renderer's: the fingerprint of the quads `render` would draw now, without drawing.
  std::uint64_t signature(World& world, Vec2 screen);
  std::uint64_t lastSignature() const { return signature_; }
  Font& font() { return font_; }

 private:
  struct Vertex {
    float pos[2], local[2], half[2], uv[2];
    float color[4], outline[4], params[4], fill[4];
  };
  // What a quad draws; the number is the fragment program's MODE.
  enum Mode : int { kRectangle = 0, kText = 1, kPicture = 2, kIcon = 3, kShadow = 4, kModes };
  struct Style {
    Mode mode = kRectangle;
    Color color{1, 1, 1, 1};
    Color outline{0, 0, 0, 0};
    float radius = 0, outlineWidth = 0;
    float fillMethod = -1, fillAmount = 1;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  };

  void drawTree(GameObject& object, World& world, Vec2 screen, Rect safe, float scale, RenderStats& stats);
  void drawImage(Image& image, Button* button, World& world, Vec2 screen, Rect safe, float scale);
  void drawRawImage(RawImage& raw, Vec2 screen, Rect safe, float scale, RenderStats& stats);
  void drawText(Text& text, Vec2 screen, Rect safe, float scale);
  void drawJoystick(Joystick& stick, Vec2 screen, Rect safe);
  void drawMiniMap(MiniMap& map, World& world, Vec2 screen, Rect safe, float scale);
  void drawFocus(Button& button, Vec2 screen, Rect safe, float scale);
  void quad(Rect r, const Style& s);
  // Built-in icon `id` centred in `r`, its side `share` of the rectangle's shorter one.
  void icon(Rect r, float share, int id, Color color);
  void flush(RenderStats& stats);
  GLuint pictureTexture(const std::shared_ptr<const Picture>& picture);
  bool bakeIcons();
  void drawAll(World& world, Vec2 screen, RenderStats& stats);

  bool dry_ = false;            // building the quads only, for the fingerprint
  std::uint64_t boundKey_ = 0;  // the bound picture as the fingerprint sees it (texture names differ)
  static std::uint64_t pictureKey(const Picture& picture);
  FrameHash hash_;
  std::uint64_t signature_ = 0;

  // The UI programs: one for each quad mode, and one more for rectangles that are not cut at a fill
  // amount (most of them: straight fills are cut by the quad's shape), without that test. The cut
  // rectangles' and the pictures' programs are built when first needed, so that a level, which shows
  // neither, holds no more programs than it uses.
  static constexpr int kUncutRectangle = kModes;
  std::array<gl::Program, kModes + 1> programs_;
  std::array<bool, kModes + 1> programFailed_{};
  bool buildProgram(int index);
  // The program for `index`, built if need be; null when it cannot be.
  gl::Program* program(int index);
  // The program a quad takes, from its first vertex.
  static int programFor(const Vertex& v);
  gl::VertexArray vao_;
  gl::Buffer vbo_, ibo_;
  gl::Texture atlas_, white_, icons_;
  Font font_;
  std::vector<Vertex> vertices_;
  GLuint boundPicture_ = 0;
  RenderStats* stats_ = nullptr;
  struct PictureEntry {
    std::weak_ptr<const Picture> owner;
    std::uint64_t version = 0;
    gl::Texture texture;
  };
  std::unordered_map<const Picture*, PictureEntry> pictures_;
  Vec2 screen_{};
  const Button* focus_ = nullptr;  // the menu focus, while it is drawn
};

}  // namespace rumble
