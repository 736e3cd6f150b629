/*
 * Turns the UI components of a world into textured quads and draws them with OpenGL, or just
 * hashes them. A frame starts in drawAll, which walks the sorted canvases; drawTree passes each
 * component to its draw method, and these append vertices through quad. flush sends the waiting
 * vertices to the GPU when the picture changes, the batch is full or the walk ends. signature
 * takes the same path with dry_ set, so its hash can be compared with that of the last render.
 * init must succeed before render is called, since it creates the buffers, textures and programs.
 */
#include "engine/render/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/render/ui_shaders.h"
#include "engine/ui/navigator.h"
#include "platform/log.h"

namespace rumble {

namespace {
// Four vertices a quad give 64000 vertices, so the highest index is 63999, within the 65535 a
// 16-bit index can hold. Going past 16384 quads would wrap the indices.
constexpr std::size_t kMaxQuads = 16000;  // 16-bit indices
// The icon atlas: square tiles of kIconTile pixels, kIconColumns a row, each covering the icon's box out to
// kIconBox units from its centre, storing 0.5 - distance * kIconRange.
constexpr int kIconTile = 128;
constexpr int kIconColumns = 4;
// Must equal the number of names in iconId and of ids that the shader's icon() handles. With 13
// icons at 4 a row, kIconRows rounds up to (13 + 3) / 4 = 4, an atlas of 512 by 512 pixels.
constexpr int kIconCount = 13;
constexpr int kIconRows = (kIconCount + kIconColumns - 1) / kIconColumns;
constexpr float kIconBox = 1.1f;
// The stored value is 0.5 on the outline and runs out of range 0.125 units to either side, since
// 0.125 * 4 = 0.5.
constexpr float kIconRange = 4.0f;

Color mul(Color a, Color b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
// Keeps the centre fixed: 100 wide with f = 0.95 becomes 95 wide, moved in by 2.5.
Rect shrink(Rect r, float f) {
  float dw = r.w * (1 - f), dh = r.h * (1 - f);
  return {r.x + dw * 0.5f, r.y + dh * 0.5f, r.w - dw, r.h - dh};
}
}  // namespace

int iconId(const std::string& name) {
  // The order is a contract with the shader: position plus one is the id that icon() tests, so
  // "arrow_left" at index 6 is id 7. Zero stays free to mean no icon.
  static const char* names[] = {"pause",       "fist",  "kick", "star",    "lock", "coin",   "arrow_left",
                                "arrow_right", "heart", "car",  "special", "back", "picture"};
  for (int i = 0; i < kIconCount; ++i)
    if (name == names[i]) return i + 1;
  // Remembers the names already reported, so that an unknown icon drawn each frame is logged once.
  // An empty name is not reported.
  static std::set<std::string> warned;
  if (!name.empty() && warned.insert(name).second) logWarning("render: unknown icon \"" + name + "\"");
  return 0;
}

std::vector<Canvas*> canvasesInDrawOrder(World& world) {
  std::vector<Canvas*> out;
  for (Canvas* c : world.findObjectsOfType<Canvas>()) {
    if (!c->isActiveAndEnabled()) continue;
    bool nested = false;
    // Climbs through all ancestors until one has a Canvas. The component's presence is enough
    // here, whether or not it is enabled.
    for (GameObject* p = c->gameObject().parent(); p && !nested; p = p->parent())
      nested = p->getComponent<Canvas>() != nullptr;
    if (!nested) out.push_back(c);
  }
  // The stable sort leaves canvases of equal sortOrder in the order the world returned them, so
  // overlapping ones do not swap between frames.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

Color buttonTint(const Button& b, double realTime) {
  if (!b.interactable) return b.disabledColor;
  // A negative press time means no press yet, and a press time later than now is not counted
  // either. Pressed at 10.00, the button looks pressed at 10.10 and normal again at 10.15.
  if (b.lastPressRealTime >= 0 && realTime - b.lastPressRealTime < kPressedLookSeconds &&
      realTime >= b.lastPressRealTime)
    return b.pressedColor;
  return b.color;
}

UiRenderer::~UiRenderer() = default;

// Draws every icon's distance function once into the icon atlas.
bool UiRenderer::bakeIcons() {
  gl::Program bake;
  // Two steps, not `std::string(a) + b`: inlined into a larger unit, GCC 12 warns of a memcpy out of the
  // string's bounds there (a false -Warray-bounds, an error under -Werror).
  std::string fragment = shaders::kIconLibrary;
  // The library has to come first, because the main that follows calls its icon() function.
  fragment += shaders::kIconBakeMain;
  if (!bake.build("icon bake", shaders::kIconBakeVertex, fragment.c_str())) return false;
  const int w = kIconTile * kIconColumns, h = kIconTile * kIconRows;
  icons_.create();
  gl::BindTexture(GL_TEXTURE_2D, icons_.id);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  gl::setClampedFilter(GL_LINEAR);
  GLuint fbo = 0;
  gl::GenFramebuffers(1, &fbo);
  // The atlas is rendered into by the GPU: its texture becomes the colour target of a framebuffer
  // that lives just for this call.
  gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl::FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, icons_.id, 0);
  const bool complete = gl::CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete) {
    gl::Viewport(0, 0, w, h);
    // Blending would mix the distances with whatever the new texture holds; they have to be
    // written as they are.
    gl::Disable(GL_BLEND);
    gl::Disable(GL_DEPTH_TEST);
    bake.use();
    gl::Uniform1f(bake.uniform("uTile"), static_cast<float>(kIconTile));
    gl::Uniform1f(bake.uniform("uColumns"), static_cast<float>(kIconColumns));
    gl::Uniform1f(bake.uniform("uBox"), kIconBox);
    gl::Uniform1f(bake.uniform("uIconRange"), kIconRange);
    // A core profile context needs a vertex array bound even though this vertex shader works from
    // gl_VertexID alone. So init has to create vao_ before it calls bakeIcons.
    gl::BindVertexArray(vao_.id);
    gl::DrawArrays(GL_TRIANGLES, 0, 3);
    gl::BindVertexArray(0);
  }
  // Runs on failure too, so the default framebuffer is bound again whatever the result. Deleting
  // the framebuffer leaves the texture, which icons_ holds.
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::DeleteFramebuffers(1, &fbo);
  return complete;
}

bool UiRenderer::init(const std::string& fontPath) {
  // Builds four of the six programs up front; a failure of one of them makes init fail before any
  // buffer exists. The cut rectangle and picture programs are left to program().
  for (int m : {kUncutRectangle, int{kText}, int{kIcon}, int{kShadow}})
    if (!buildProgram(m)) return false;
  font_.load(fontPath);
  vao_.create();
  vbo_.create();
  ibo_.create();
  gl::BindVertexArray(vao_.id);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo_.id);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex));
  auto attr = [&](GLuint loc, int n, std::size_t off) {
    gl::EnableVertexAttribArray(loc);
    gl::VertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(off));
  };
  // The locations and component counts here must match the layout declarations in kUiVertex, and
  // the offsets follow Vertex. A field added to Vertex needs a change in all three places.
  attr(0, 2, offsetof(Vertex, pos));
  attr(1, 2, offsetof(Vertex, local));
  attr(2, 2, offsetof(Vertex, half));
  attr(3, 2, offsetof(Vertex, uv));
  attr(4, 4, offsetof(Vertex, color));
  attr(5, 4, offsetof(Vertex, outline));
  attr(6, 4, offsetof(Vertex, params));
  attr(7, 4, offsetof(Vertex, fill));
  std::vector<std::uint16_t> idx;
  idx.reserve(kMaxQuads * 6);
  // The indices never change, so they are filled once for the largest batch. Each quad is the
  // triangles 0, 1, 2 and 0, 2, 3 over its four corners; quad 2 uses vertices 8 to 11.
  for (std::size_t q = 0; q < kMaxQuads; ++q) {
    auto b = static_cast<std::uint16_t>(q * 4);
    idx.insert(idx.end(), {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2), b,
                           static_cast<std::uint16_t>(b + 2), static_cast<std::uint16_t>(b + 3)});
  }
  // The element buffer binding belongs to the vertex array, so this has to happen while vao_ is
  // bound. flush then gets the indices back by binding vao_ alone.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_.id);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 2), idx.data(),
                 GL_STATIC_DRAW);
  gl::BindVertexArray(0);

  atlas_.create();
  gl::BindTexture(GL_TEXTURE_2D, atlas_.id);
  // The glyph atlas has one byte a pixel with no padding between rows, whereas GL assumes rows
  // aligned to four bytes by default.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Zero reads as far outside a glyph, so parts of the atlas not yet filled draw as nothing.
  std::vector<std::uint8_t> empty(static_cast<std::size_t>(Font::kAtlasSize) * Font::kAtlasSize, 0);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 empty.data());
  gl::setClampedFilter(GL_LINEAR);
  // One white pixel that flush binds in the picture unit while no picture is in use, so the unit
  // always has a complete texture.
  white_.create();
  gl::BindTexture(GL_TEXTURE_2D, white_.id);
  const std::uint8_t px[4] = {255, 255, 255, 255};
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Without the icon atlas the buttons still work and show their colours and labels.
  if (!bakeIcons()) logWarning("render: the icons could not be drawn; buttons show without them");
  return true;
}

void UiRenderer::quad(Rect r, const Style& s) {
  // Also covers elements that a layout has squeezed to nothing or to a negative size.
  if (r.w <= 0 || r.h <= 0) return;
  // The index buffer reaches no further than kMaxQuads, so a full batch goes out before the next
  // quad is added. The picture stays bound, and the new batch goes on with it. stats_ is set while
  // drawAll runs.
  if (vertices_.size() / 4 >= kMaxQuads && stats_) flush(*stats_);
  float hx = r.w * 0.5f, hy = r.h * 0.5f;
  float halfX = hx, halfY = hy;
  // A rectangle filled from the left or from the bottom is drawn as the part of its quad that the fill
  // covers, with the whole shape's corners: the same pixels as cutting it in the fragment program, which
  // is then spared that test. (Radial fills and pictures keep the cut there.)
  float x0 = -1, x1 = 1, y0 = -1, y1 = 1;
  float fillMethod = s.fillMethod;
  const bool cut = fillMethod >= 0 && s.fillAmount < 1;
  constexpr auto kFromLeft = static_cast<float>(static_cast<int>(FillMethod::Horizontal));
  constexpr auto kFromBottom = static_cast<float>(static_cast<int>(FillMethod::Vertical));
  // The corners run from -1 to 1 around the centre, so a fill of 0.25 from the left gives x1 =
  // -0.5: in a rectangle 200 wide the right edge lands at 100 - 50 = 50 pixels. From the bottom it
  // is the top edge, y0, that moves, because y grows downwards.
  if (s.mode == kRectangle && cut && (fillMethod == kFromLeft || fillMethod == kFromBottom)) {
    if (s.fillAmount <= 0) return;
    if (fillMethod == kFromLeft)
      x1 = 2 * s.fillAmount - 1;
    else
      y0 = 1 - 2 * s.fillAmount;
    // The shape now does the cutting. Clearing the method lets programFor choose the uncut program
    // and share a run with plain rectangles.
    fillMethod = -1;
  }
  // The caller passes a rectangle already grown by the softness on each side, so it is taken off
  // again here. A shape 100 wide with softness 10 arrives as 120: hx is 60 and halfX 50, which
  // puts distance zero on the shape's edge.
  if (s.mode == kShadow) {
    // The shadow's quad is bigger than its shape by the softness.
    halfX = hx - s.outlineWidth;
    halfY = hy - s.outlineWidth;
  }
  // Clockwise on screen from the top left, the order the index buffer and the uv choice below rely
  // on.
  const float cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    // The braces zero the unused slots of params and fill. flush hashes the raw bytes, so
    // leftovers there would change the fingerprint of an unchanged frame.
    Vertex v{};
    v.pos[0] = r.x + hx + cx[i] * hx;
    v.pos[1] = r.y + hy + cy[i] * hy;
    v.local[0] = cx[i] * hx;
    v.local[1] = cy[i] * hy;
    v.half[0] = halfX;
    v.half[1] = halfY;
    // The uv is not shortened along with a straight fill; that is harmless because rectangles
    // sample no texture.
    v.uv[0] = i == 0 || i == 3 ? s.u0 : s.u1;
    v.uv[1] = i < 2 ? s.v0 : s.v1;
    v.color[0] = s.color.r;
    v.color[1] = s.color.g;
    v.color[2] = s.color.b;
    v.color[3] = s.color.a;
    v.outline[0] = s.outline.r;
    v.outline[1] = s.outline.g;
    v.outline[2] = s.outline.b;
    v.outline[3] = s.outline.a;
    v.params[0] = static_cast<float>(s.mode);
    // For text this slot carries the distance field's edge threshold instead of a corner radius.
    v.params[1] = s.radius;
    v.params[2] = s.outlineWidth;
    v.fill[0] = fillMethod;
    v.fill[1] = s.fillAmount;
    vertices_.push_back(v);
  }
}

bool UiRenderer::buildProgram(int index) {
  gl::Program& prog = programs_[static_cast<std::size_t>(index)];
  const bool uncut = index == kUncutRectangle;
  const int mode = uncut ? kRectangle : index;
  // FILL compiles the cut test in for the ordinary rectangle and picture programs; the extra
  // index, kUncutRectangle, is the rectangle mode without it.
  const int fill = !uncut && (mode == kRectangle || mode == kPicture) ? 1 : 0;
  if (!prog.build("ui", shaders::kUiVertex, shaders::kUiFragment,
                  "#define MODE " + std::to_string(mode) + "\n#define FILL " + std::to_string(fill) + "\n"))
    return false;
  // Texture units and the icon atlas's scale never change.
  prog.use();
  // Uniform values stay with the program, so setting them once after the build is enough. The unit
  // numbers must agree with the textures that flush binds.
  gl::Uniform1i(prog.uniform("uGlyphs"), 0);
  gl::Uniform1i(prog.uniform("uPicture"), 1);
  gl::Uniform1i(prog.uniform("uIcons"), 2);
  gl::Uniform1f(prog.uniform("uIconRange"), kIconRange);
  return true;
}

gl::Program* UiRenderer::program(int index) {
  const auto i = static_cast<std::size_t>(index);
  // A failure is remembered, so a broken program is neither rebuilt nor logged again with each
  // batch.
  if (!programs_[i] && !programFailed_[i] && !buildProgram(index)) {
    programFailed_[i] = true;
    logError("render: a UI program could not be built; its quads are left out");
  }
  return programs_[i] ? &programs_[i] : nullptr;
}

// The same test the fragment program makes: a fill method at or above zero with an amount below one cuts
// the rectangle.
int UiRenderer::programFor(const Vertex& v) {
  // The mode travels as a float and becomes an array index; the clamp keeps it inside programs_.
  const int mode = std::clamp(static_cast<int>(v.params[0]), 0, kModes - 1);
  const bool cut = v.fill[0] >= 0 && v.fill[1] < 1;
  return mode == kRectangle && !cut ? kUncutRectangle : mode;
}

void UiRenderer::flush(RenderStats& stats) {
  if (vertices_.empty()) return;
  // Hashing comes before the dry check, so signature and render feed the hash the same data in the
  // same order. The picture's key goes in because the vertices do not say which picture they show.
  hash_.value(boundKey_);
  hash_.bytes(vertices_.data(), vertices_.size() * sizeof(Vertex));
  if (dry_) {
    vertices_.clear();
    return;
  }
  // Quads in this batch may use glyphs added since the last upload, so the atlas has to be sent
  // before the draw. A dry pass returns earlier and leaves the atlas marked dirty for the next
  // real one.
  if (font_.ok() && font_.atlasDirty()) {
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, atlas_.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Font::kAtlasSize, Font::kAtlasSize, GL_RED, GL_UNSIGNED_BYTE,
                      font_.atlas().data());
    font_.markUploaded();
  }
  gl::ActiveTexture(GL_TEXTURE2);
  gl::BindTexture(GL_TEXTURE_2D, icons_.id);
  gl::ActiveTexture(GL_TEXTURE0);
  gl::BindTexture(GL_TEXTURE_2D, atlas_.id);
  gl::ActiveTexture(GL_TEXTURE1);
  gl::BindTexture(GL_TEXTURE_2D, boundPicture_ ? boundPicture_ : white_.id);
  gl::BindVertexArray(vao_.id);
  gl::BindBuffer(GL_ARRAY_BUFFER, vbo_.id);
  // Replaces the whole store instead of writing into it, so the driver need not wait for an
  // earlier draw that still reads the old data.
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
  // Runs of quads that take one program, in order.
  const std::size_t quads = vertices_.size() / 4;
  // Quads overlap and are blended, so they cannot be sorted by program; only neighbours are
  // joined. Shadow, rectangle, rectangle, text makes three draw calls.
  for (std::size_t first = 0; first < quads;) {
    const int index = programFor(vertices_[first * 4]);
    std::size_t end = first + 1;
    while (end < quads && programFor(vertices_[end * 4]) == index) ++end;
    // When a program cannot be built, its run is skipped and the rest of the batch is still drawn.
    if (gl::Program* prog = program(index)) {
      prog->use();
      gl::Uniform2f(prog->uniform("uScreen"), screen_.x, screen_.y);
      // The last argument is a byte offset into the index buffer: a run starting at quad 10 begins
      // at 10 * 6 * 2 = 120.
      gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>((end - first) * 6), GL_UNSIGNED_SHORT,
                       reinterpret_cast<void*>(first * 6 * sizeof(std::uint16_t)));
      ++stats.drawCalls;
    }
    first = end;
  }
  stats.uiQuads += static_cast<int>(vertices_.size() / 4);
  vertices_.clear();
}

std::uint64_t UiRenderer::pictureKey(const Picture& pic) {
  FrameHash h;
  // The address tells pictures apart and the version tells apart the contents of one picture, so
  // new pixels change the fingerprint although no vertex moves.
  h.value(&pic);
  h.value(pic.version);
  return h.h;
}

GLuint UiRenderer::pictureTexture(const std::shared_ptr<const Picture>& pic) {
  // The low bit keeps the name from being 0, which means that no picture is bound.
  if (dry_) return static_cast<GLuint>(pictureKey(*pic) | 1u);  // no upload: a stand-in name
  PictureEntry& e = pictures_[pic.get()];
  // Entries are keyed by raw address, which a new picture can reuse after an old one is freed. The
  // weak owner detects that, and the version detects changed pixels in the same picture.
  bool stale = e.owner.expired() || e.owner.lock() != pic || !e.texture.id || e.version != pic->version;
  if (stale) {
    e.owner = pic;
    e.version = pic->version;
    e.texture.create();
    // This may replace the binding of a picture whose quads are still waiting. They are not
    // affected, since flush binds boundPicture_ again before drawing.
    gl::ActiveTexture(GL_TEXTURE1);
    gl::BindTexture(GL_TEXTURE_2D, e.texture.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, pic->width, pic->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   pic->rgba.data());
    gl::setClampedFilter(GL_LINEAR);
  }
  return e.texture.id;
}

void UiRenderer::drawImage(Image& img, Button* button, World& world, Vec2 screen, Rect safe, float scale) {
  Rect r = img.screenRect(screen, safe);
  Color tint{1, 1, 1, 1};
  bool pressed = false;
  // A disabled Button component gives no tint and no pressed look, and the image keeps its own
  // colour.
  if (button && button->enabled()) {
    double now = world.clock().realTime();
    tint = buttonTint(*button, now);
    pressed = button->interactable && button->lastPressRealTime >= 0 && now >= button->lastPressRealTime &&
              now - button->lastPressRealTime < kPressedLookSeconds;
  }
  if (pressed) r = shrink(r, 0.95f);
  Color c = mul(img.color, tint);
  float radius = std::max(0.0f, img.cornerRadius * scale);
  // A nearly transparent image queues no shadow or rectangle, but its icon below is still drawn.
  if (c.a > 0.001f) {
    // A pressed button loses its shadow as well as shrinking, which makes it look pushed in.
    // Translucent images get none, as the shadow would show through them.
    if (button && radius > 0 && img.color.a > 0.85f && !pressed) {
      // A soft shadow under buttons lifts them off the panel.
      Style sh;
      sh.mode = kShadow;
      sh.color = {0, 0, 0, 0.28f * c.a};
      float soft = std::max(3.0f, 10.0f * scale);
      sh.outlineWidth = soft;
      sh.radius = radius;
      float drop = std::max(2.0f, 5.0f * scale);
      // At scale 1 the softness is 10 and the drop 5, so a 100 by 40 button at the origin gets a
      // quad at (-10, -5) of 120 by 60.
      quad({r.x - soft, r.y - soft + drop, r.w + 2 * soft, r.h + 2 * soft}, sh);
    }
    Style s;
    s.mode = kRectangle;
    s.color = c;
    s.radius = radius;
    if (img.outline.a > 0) {
      s.outline = img.outline;
      s.outlineWidth = std::max(1.5f, 3.0f * scale);
    }
    if (img.filled) {
      s.fillMethod = static_cast<float>(static_cast<int>(img.fillMethod));
      s.fillAmount = img.fill();
    }
    quad(r, s);
  }
  if (!img.icon.empty()) {
    int id = iconId(img.icon);
    if (id) {
      Color ic = img.iconColor;
      if (button && !button->interactable) ic = mul(ic, {0.75f, 0.75f, 0.75f, 0.7f});
      icon(r, 0.64f, id, ic);
    }
  }
}

void UiRenderer::icon(Rect r, float share, int id, Color color) {
  const float side = std::min(r.w, r.h) * share;
  Style s;
  s.mode = kIcon;
  // The icon's tile in the atlas; the quad covers the box from -1 to 1 of the tile's -kIconBox to
  // kIconBox, its top edge (icon y up) at the larger v.
  const float tw = 1.0f / kIconColumns, th = 1.0f / static_cast<float>(kIconRows);
  // Takes the part from -1 to 1 out of a tile that reaches 1.1: lo is 0.1 / 2.2 = 0.045 and hi
  // 0.955. The margin of nearly 6 pixels keeps linear filtering from reaching the next tile.
  const float lo = (kIconBox - 1) / (2 * kIconBox), hi = (kIconBox + 1) / (2 * kIconBox);
  // Ids start at 1, so id 7 has index 6: column 2, row 1. Its u then runs from 0.511 to 0.739.
  const float tx = static_cast<float>((id - 1) % kIconColumns),
              ty = static_cast<float>((id - 1) / kIconColumns);
  s.u0 = (tx + lo) * tw;
  s.u1 = (tx + hi) * tw;
  s.v0 = (ty + hi) * th;
  s.v1 = (ty + lo) * th;
  s.color = color;
  quad({r.x + (r.w - side) * 0.5f, r.y + (r.h - side) * 0.5f, side, side}, s);
}

void UiRenderer::drawRawImage(RawImage& raw, Vec2 screen, Rect safe, float scale, RenderStats& stats) {
  Rect r = raw.screenRect(screen, safe);
  // The byte count is checked too, because the upload reads width * height * 4 bytes whatever the
  // vector holds.
  if (!raw.picture || raw.picture->empty() ||
      raw.picture->rgba.size() < static_cast<std::size_t>(raw.picture->width) * raw.picture->height * 4) {
    // No picture (yet): a dim card with a picture sign, so the space reads as waiting for one.
    Style s;
    s.color = mul(raw.color, {0.22f, 0.24f, 0.3f, 0.9f});
    s.radius = 8 * scale;
    quad(r, s);
    icon(r, 0.45f, iconId("picture"), mul(raw.color, {0.55f, 0.58f, 0.66f, 0.8f}));
    return;
  }
  GLuint tex = pictureTexture(raw.picture);
  // A batch can show one picture, so the waiting quads go out first. boundPicture_ and boundKey_
  // may change only after that, since flush uses both for the old batch. Other kinds of quad
  // between two uses of one picture do not split the batch.
  if (tex != boundPicture_) {
    flush(stats);
    boundPicture_ = tex;
    boundKey_ = pictureKey(*raw.picture);
  }
  Style s;
  s.mode = kPicture;
  s.color = raw.color;
  quad(r, s);
}

void UiRenderer::drawText(Text& text, Vec2 screen, Rect safe, float scale) {
  if (!font_.ok() || text.text.empty()) return;
  Rect r = text.screenRect(screen, safe);
  TextLayout lay = font_.layout(text.text, text.fontSize * scale, r, text.align);
  // The field rises towards the inside of a glyph, so a lower threshold lets more of it through
  // and thickens the strokes.
  float edge = text.bold ? 0.46f : 0.54f;
  // The shadows of the whole text are queued before its glyphs, so that no shadow falls on a
  // neighbouring letter. Their lower threshold makes them slightly fatter than the glyphs.
  if (text.shadow) {
    float off = std::max(1.0f, lay.pixelSize * 0.06f);
    Style s;
    s.mode = kText;
    s.color = {0, 0, 0, 0.55f * text.color.a};
    s.radius = edge - 0.06f;
    for (const GlyphQuad& q : lay.quads) {
      s.u0 = q.u0;
      s.v0 = q.v0;
      s.u1 = q.u1;
      s.v1 = q.v1;
      quad({q.rect.x + off, q.rect.y + off, q.rect.w, q.rect.h}, s);
    }
  }
  Style s;
  s.mode = kText;
  s.color = text.color;
  s.radius = edge;
  for (const GlyphQuad& q : lay.quads) {
    s.u0 = q.u0;
    s.v0 = q.v0;
    s.u1 = q.u1;
    s.v1 = q.v1;
    quad(q.rect, s);
  }
}

void UiRenderer::drawJoystick(Joystick& stick, Vec2 screen, Rect safe) {
  Rect r = stick.screenRect(screen, safe);
  float d = std::min(r.w, r.h);
  Rect base{r.x + (r.w - d) * 0.5f, r.y + (r.h - d) * 0.5f, d, d};
  Style s;
  s.color = {stick.color.r * 0.1f, stick.color.g * 0.1f, stick.color.b * 0.12f, 0.35f * stick.color.a};
  s.radius = d * 0.5f;
  s.outline = {1, 1, 1, 0.55f * stick.color.a};
  s.outlineWidth = std::max(2.0f, d * 0.025f);
  quad(base, s);
  Vec2 v = stick.value;
  float len = v.length();
  // Limits the value to the unit circle, so a diagonal of (1, 1) does not push the knob out of its
  // base.
  if (len > 1) v = v * (1 / len);
  float knob = d * 0.42f;
  // At full deflection the knob's edge just touches the base's edge: with d = 200 the knob is 84
  // and the travel 58, and 58 + 42 = 100.
  float travel = (d - knob) * 0.5f;
  // The stick's y points up and the screen's y down, hence the minus.
  float cx = base.x + d * 0.5f + v.x * travel, cy = base.y + d * 0.5f - v.y * travel;
  Style k;
  k.color = {stick.color.r, stick.color.g, stick.color.b, (stick.dragging ? 0.95f : 0.8f) * stick.color.a};
  k.radius = knob * 0.5f;
  k.outline = {0, 0, 0, 0.25f};
  k.outlineWidth = std::max(1.5f, d * 0.015f);
  quad({cx - knob * 0.5f, cy - knob * 0.5f, knob, knob}, k);
}

void UiRenderer::drawMiniMap(MiniMap& map, World& world, Vec2 screen, Rect safe, float scale) {
  Rect r = map.screenRect(screen, safe);
  float d = std::min(r.w, r.h);
  Rect disc{r.x + (r.w - d) * 0.5f, r.y + (r.h - d) * 0.5f, d, d};
  Style bg;
  bg.color = {0.05f, 0.07f, 0.1f, 0.62f * map.color.a};
  bg.radius = d * 0.5f;
  bg.outline = {1, 1, 1, 0.7f};
  bg.outlineWidth = std::max(2.0f, 3.0f * scale);
  quad(disc, bg);
  // Cross hairs give the disc a sense of direction.
  Style line;
  line.color = {1, 1, 1, 0.12f};
  float t = std::max(1.0f, 1.5f * scale);
  quad({disc.x + d * 0.1f, disc.y + d * 0.5f - t * 0.5f, d * 0.8f, t}, line);
  quad({disc.x + d * 0.5f - t * 0.5f, disc.y + d * 0.1f, t, d * 0.8f}, line);
  GameObject* centre = map.center.get();
  // Without a centre object the map stays an empty disc. The range check also protects the
  // divisions below.
  if (!centre || map.range <= 0) return;
  Vec3 c = centre->position();
  float dot = std::max(6.0f, d * 0.075f);
  // Leaves room for a marker at full range: with d = 200, dot is 15 and radius 91, so the marker
  // ends at 98.5, inside the disc's 100.
  float radius = d * 0.5f - dot * 0.6f;
  for (MiniMapMarker* m : world.findObjectsOfType<MiniMapMarker>()) {
    if (!m->isActiveAndEnabled()) continue;
    Vec3 rel = m->gameObject().position() - c;
    // North up: world -z is the top of the map.
    Vec2 p{rel.x / map.range, rel.z / map.range};
    // Markers beyond the range are dropped, not held at the rim.
    if (p.length() > 1) continue;
    float px = disc.x + d * 0.5f + p.x * radius, py = disc.y + d * 0.5f + p.y * radius;
    bool self = &m->gameObject() == centre;
    float size = self ? dot * 1.3f : dot;
    Style s;
    s.color = m->color;
    s.radius = size * 0.5f;
    s.outline = {0, 0, 0, 0.6f};
    s.outlineWidth = std::max(1.0f, size * 0.12f);
    quad({px - size * 0.5f, py - size * 0.5f, size, size}, s);
  }
}

void UiRenderer::drawTree(GameObject& o, World& world, Vec2 screen, Rect safe, float scale,
                          RenderStats& stats) {
  // Returning here leaves out the whole subtree, not just this object.
  if (!o.activeInHierarchy() || o.isDestroyed()) return;
  // The touch controls step aside while a keyboard or pad is in use.
  if (o.getComponent<TouchControls>() && !ui::onScreen(o)) return;
  Button* button = o.getComponent<Button>();
  // Paint order is component order, then children, so later components cover earlier ones and
  // children cover their parent.
  for (auto& comp : o.components()) {
    Component* c = comp.get();
    if (!c->enabled()) continue;
    if (auto* img = dynamic_cast<Image*>(c))
      drawImage(*img, button, world, screen, safe, scale);
    else if (auto* raw = dynamic_cast<RawImage*>(c))
      drawRawImage(*raw, screen, safe, scale, stats);
    else if (auto* text = dynamic_cast<Text*>(c))
      drawText(*text, screen, safe, scale);
    else if (auto* stick = dynamic_cast<Joystick*>(c))
      drawJoystick(*stick, screen, safe);
    else if (auto* map = dynamic_cast<MiniMap*>(c))
      drawMiniMap(*map, world, screen, safe, scale);
  }
  if (button && button == focus_) drawFocus(*button, screen, safe, scale);
  // The scale is handed down unchanged, so a nested canvas is drawn with the scale of the
  // outermost one.
  for (GameObject* child : o.children()) drawTree(*child, world, screen, safe, scale, stats);
}

void UiRenderer::drawFocus(Button& button, Vec2 screen, Rect safe, float scale) {
  // A gold ring just outside the button. It holds still: a menu left alone draws no new frames.
  const float grow = std::max(4.0f, 9.0f * scale);
  Rect r = button.screenRect(screen, safe);
  r = {r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
  Style s;
  s.mode = kRectangle;
  s.outline = {1.0f, 0.86f, 0.25f, 1};
  // Blending at the ring's soft inner edge mixes towards this colour, so the default white would
  // leave a pale fringe.
  s.color = {s.outline.r, s.outline.g, s.outline.b, 0};  // the ring only, in its own colour at the edges
  s.outlineWidth = std::max(3.0f, 7.0f * scale);
  const Image* look = button.getComponent<Image>();
  // Adding the same growth to the radius keeps the ring parallel to the button's corners: 20
  // becomes 29 at scale 1.
  s.radius = (look ? look->cornerRadius * scale : 0) + grow;
  quad(r, s);
}

void UiRenderer::drawAll(World& world, Vec2 screen, RenderStats& stats) {
  screen_ = screen;
  stats_ = &stats;
  // The hash, picture and key are reset for each pass; anything carried over would make equal
  // frames hash differently.
  hash_ = {};
  hash_.value(screen);
  Rect safe = safeInsetsFor(screen);
  boundPicture_ = 0;
  boundKey_ = 0;
  const UiNavigator* nav = world.system<UiNavigator>();
  focus_ = nav && nav->showFocus(world) ? nav->focus() : nullptr;
  for (Canvas* canvas : canvasesInDrawOrder(world))
    drawTree(canvas->gameObject(), world, screen, safe, canvas->scaleFor(screen), stats);
  // Sends what is left after the last canvas. stats_ is then cleared because it points at the
  // caller's object, which for signature is a local.
  flush(stats);
  stats_ = nullptr;
}

std::uint64_t UiRenderer::signature(World& world, Vec2 screen) {
  if (screen.x <= 0 || screen.y <= 0) return 0;
  RenderStats unused;
  // drawAll still fills and empties vertices_ but makes no GL draws or uploads. signature_ is not
  // touched, so lastSignature goes on describing the last real render.
  dry_ = true;
  drawAll(world, screen, unused);
  dry_ = false;
  return hash_.h;
}

void UiRenderer::render(World& world, Vec2 screen, RenderStats& stats) {
  if (screen.x <= 0 || screen.y <= 0) return;
  gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl::Viewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
  // All quads lie at depth 0, so the order of drawing alone decides what is on top.
  gl::Disable(GL_DEPTH_TEST);
  gl::Disable(GL_CULL_FACE);
  gl::Enable(GL_BLEND);
  // Colour blends as usual, while alpha adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
  // 0.75. Using the source alpha for both would square it.
  gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  drawAll(world, screen, stats);
  signature_ = hash_.h;
  gl::Disable(GL_BLEND);
  // Forget pictures whose owners are gone.
  for (auto it = pictures_.begin(); it != pictures_.end();)
    it = it->second.owner.expired() ? pictures_.erase(it) : std::next(it);
}

}  // namespace rumble
