#pragma once
// The UI font: TrueType glyphs rasterised on demand as signed distance fields into one GL_R8 atlas, so
// one atlas serves every text size. Layout works without a GL context (tests measure with it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui.h"

namespace rumble {

inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Glyph {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad around the pen position at the base size (y down)
  float advance = 0;
  bool visible = false;  // false for spaces and glyphs the atlas had no room for
};

// One positioned glyph quad of laid-out text, in screen pixels.
struct GlyphQuad {
  Rect rect;
  float u0, v0, u1, v1;
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  Rect bounds;          // the ink's extent
  float pixelSize = 0;  // after any shrinking to fit
};

class Font {
 public:
  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads a TrueType file. On failure writes one warning line and stays empty: text is then not drawn.
  bool load(const std::string& path);
  bool ok() const { return ok_; }

  // Lays out UTF-8 text in `rect`: wrapped at spaces to the rect's width, lines centred vertically,
  // aligned horizontally; shrunk (down to 60%) when a word or the block would not fit.
  TextLayout layout(std::string_view text, float pixelSize, Rect rect, TextAlign align);

  // The atlas (single channel, row by row) and whether it changed since the last upload.
  static constexpr int kAtlasSize = 1024;
  const std::vector<std::uint8_t>& atlas() const { return atlas_; }
  bool atlasDirty() const { return dirty_; }
  void markUploaded() { dirty_ = false; }
  static constexpr float kBasePx = 48.0f;
  static constexpr int kPad = 6;

 private:
  const Glyph& glyph(std::uint32_t codepoint);
  float lineHeight() const { return (ascent_ - descent_ + lineGap_) * scale_; }

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::uint8_t> fileData_;
  std::vector<std::uint8_t> atlas_;
  std::unordered_map<std::uint32_t, Glyph> glyphs_;
  int shelfX_ = 1, shelfY_ = 1, shelfH_ = 0;
  bool ok_ = false;
  bool dirty_ = false;
  float scale_ = 1;
  int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

// Decodes UTF-8; broken sequences come out as U+FFFD.
std::vector<std::uint32_t> decodeUtf8(std::string_view text);

}  // namespace rumble
