/*
 * Turns UTF-8 text into positioned quads that point into a shared atlas of distance-field glyphs,
 * using stb_truetype. load reads the file and resets the atlas, glyph rasterises a character on
 * first use and caches it, and layout measures, wraps, shrinks and places text through glyph.
 * Every glyph is stored once at kBasePx and scaled when placed. Because layout can add glyphs and
 * set the dirty flag, the atlas should be uploaded after layout and before the quads are drawn.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-qual"
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "platform/log.h"

namespace rumble {

// Keeps the stb_truetype types out of the header. The info structure points into fileData_ rather
// than copying it, so those bytes must stay unchanged for as long as glyphs are made.
struct Font::Impl {
  stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Font::~Font() = default;

std::vector<std::uint32_t> decodeUtf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    // n is the number of continuation bytes the lead byte announces; -1 marks a byte that cannot
    // start a sequence.
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, before the loop below reads past it.
    if (n < 0 || i + static_cast<std::size_t>(n) >= s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps only the lead byte's payload bits. For C3 A9, n is 1 and the mask 1F leaves 3;
    // shifting by 6 and adding 29 gives E9.
    std::uint32_t cp = n == 0 ? c : (c & (0x3F >> n));
    bool bad = false;
    for (int k = 1; k <= n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((cc >> 6) != 2) {
        bad = true;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (bad) {
      out.push_back(0xFFFD);
      // Steps over one byte only, so a valid character right after a broken lead byte is still
      // decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(n) + 1;
  }
  return out;
}

bool Font::load(const std::string& path) {
  // Cleared first, so a failed reload also stops layout from drawing with the former font.
  ok_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    logWarning("font " + path + " cannot be read: text is not drawn");
    return false;
  }
  fileData_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  int offset = fileData_.empty() ? -1 : stbtt_GetFontOffsetForIndex(fileData_.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&impl_->info, fileData_.data(), offset)) {
    logWarning("font " + path + " is not a TrueType font: text is not drawn");
    fileData_.clear();
    return false;
  }
  scale_ = stbtt_ScaleForPixelHeight(&impl_->info, kBasePx);
  stbtt_GetFontVMetrics(&impl_->info, &ascent_, &descent_, &lineGap_);
  atlas_.assign(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
  glyphs_.clear();
  // Starting at 1 leaves an empty texel along the atlas's top and left edges.
  shelfX_ = shelfY_ = 1;
  shelfH_ = 0;
  ok_ = true;
  dirty_ = true;
  // Printable ASCII is rasterised up front, which needs the scale, the cleared atlas and the shelf
  // position set above.
  for (std::uint32_t c = 32; c < 127; ++c) glyph(c);
  return true;
}

// Returns the cached glyph or makes it. The reference stays valid when more glyphs are added,
// since unordered_map does not move its elements, but load clears the map and ends it.
const Glyph& Font::glyph(std::uint32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  Glyph g;
  stbtt_fontinfo& info = impl_->info;
  int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
  if (index == 0 && cp != ' ') {
    // Not in the font: show a question mark in its place.
    if (cp != '?') {
      // The copy shares the question mark's atlas cell, so a missing character costs no atlas
      // space. If the question mark is missing too, the font's own glyph 0 is used, which ends the
      // recursion.
      Glyph q = glyph('?');
      return glyphs_.emplace(cp, q).first->second;
    }
  }
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
  g.advance = static_cast<float>(adv) * scale_;
  int w = 0, h = 0, xo = 0, yo = 0;
  // 128 at the outline; 128 / kPad per pixel of distance, so the field reaches kPad pixels out.
  unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale_, index, kPad, 128, 128.0f / kPad, &w, &h, &xo, &yo);
  // Characters without an outline, such as the space, skip this block and are cached as invisible
  // but with their advance.
  if (sdf && w > 0 && h > 0) {
    // Glyphs fill shelves from left to right, and a new shelf starts below the tallest glyph of
    // the last. At shelfX_ 1000 a glyph 30 wide would need 1031, so it moves down.
    if (shelfX_ + w + 1 > kAtlasSize) {
      shelfX_ = 1;
      shelfY_ += shelfH_ + 1;
      shelfH_ = 0;
    }
    if (shelfY_ + h + 1 <= kAtlasSize) {
      for (int y = 0; y < h; ++y)
        std::copy_n(sdf + y * w, w,
                    atlas_.data() + static_cast<std::size_t>(shelfY_ + y) * kAtlasSize + shelfX_);
      const float inv = 1.0f / kAtlasSize;
      g.u0 = static_cast<float>(shelfX_) * inv;
      g.v0 = static_cast<float>(shelfY_) * inv;
      g.u1 = static_cast<float>(shelfX_ + w) * inv;
      g.v1 = static_cast<float>(shelfY_ + h) * inv;
      g.x0 = static_cast<float>(xo);
      g.y0 = static_cast<float>(yo);
      g.x1 = static_cast<float>(xo + w);
      g.y1 = static_cast<float>(yo + h);
      g.visible = true;
      // The spare texel between neighbours keeps filtered sampling from picking up the next glyph.
      shelfX_ += w + 1;
      shelfH_ = std::max(shelfH_, h);
      dirty_ = true;
    } else {
      // A glyph that finds no room is cached as invisible too, so it still takes up its advance
      // and is not rasterised again.
      static bool warned = false;
      if (!warned) logWarning("font atlas is full: some characters are not drawn");
      warned = true;
    }
  }
  if (sdf) stbtt_FreeSDF(sdf, nullptr);
  return glyphs_.emplace(cp, g).first->second;
}

// A rectangle without width turns off wrapping and one without height turns off the height check.
// Widths are measured at the base size and multiplied by k only when placed.
TextLayout Font::layout(std::string_view text, float pixelSize, Rect rect, TextAlign align) {
  TextLayout out;
  if (!ok_ || text.empty() || pixelSize <= 0) return out;
  std::vector<std::uint32_t> cps = decodeUtf8(text);
  stbtt_fontinfo& info = impl_->info;

  auto advanceOf = [&](std::uint32_t a, std::uint32_t b) {
    float adv = glyph(a).advance;
    if (b)
      adv +=
          static_cast<float>(stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) *
          scale_;
    return adv;
  };
  // Splits into lines at newlines and, when `maxWidth` > 0, at spaces; widths are at the base size.
  struct Line {
    std::size_t begin, end;
    float width;
  };
  auto breakLines = [&](float maxWidth, float& widestWord) {
    std::vector<Line> lines;
    widestWord = 0;
    std::size_t lineBegin = 0, lastSpace = std::string::npos;
    float width = 0, widthAtSpace = 0, word = 0;
    // Runs one step past the last character so that the final line is flushed like one ended by a
    // newline.
    for (std::size_t i = 0; i <= cps.size(); ++i) {
      if (i == cps.size() || cps[i] == '\n') {
        lines.push_back({lineBegin, i, width});
        widestWord = std::max(widestWord, word);
        lineBegin = i + 1;
        width = 0;
        word = 0;
        lastSpace = std::string::npos;
        continue;
      }
      std::uint32_t next = i + 1 < cps.size() ? cps[i + 1] : 0;
      float adv = advanceOf(cps[i], next == '\n' ? 0 : next);
      if (cps[i] == ' ') {
        widestWord = std::max(widestWord, word);
        word = 0;
        lastSpace = i;
        widthAtSpace = width;
      } else {
        word += adv;
      }
      width += adv;
      // Breaks at the last space once a visible character goes over the limit. A word with no
      // space before it on the line is left to overflow, and widestWord lets the caller shrink the
      // text instead.
      if (maxWidth > 0 && width > maxWidth && lastSpace != std::string::npos && cps[i] != ' ') {
        lines.push_back({lineBegin, lastSpace, widthAtSpace});
        lineBegin = lastSpace + 1;
        // The space at the break belongs to neither line, so its advance leaves the carried width
        // along with the text before it.
        width -= widthAtSpace + advanceOf(' ', 0);
        lastSpace = std::string::npos;
      }
    }
    return lines;
  };

  float px = pixelSize;
  std::vector<Line> lines;
  // Six tries are just enough to reach the floor: size 20 goes through 18, 16.2, 14.58 and about
  // 13.1 to 12. The last try wraps at the floor size, so lines always match the final px.
  for (int attempt = 0; attempt < 6; ++attempt) {
    float k = px / kBasePx;
    float widest = 0;
    lines = breakLines(rect.w > 0 ? rect.w / k : 0, widest);
    bool wordTooWide = rect.w > 0 && widest * k > rect.w;
    bool tooTall = rect.h > 0 && static_cast<float>(lines.size()) * lineHeight() * k > rect.h * 1.15f;
    if ((!wordTooWide && !tooTall) || px <= pixelSize * 0.6f) break;
    px = std::max(pixelSize * 0.6f, px * 0.9f);
  }
  const float k = px / kBasePx;
  out.pixelSize = px;
  const float lh = lineHeight() * k;
  const float blockH = lh * static_cast<float>(lines.size());
  // y is the baseline, so the first line starts one ascent below the top of the centred block.
  float y = rect.y + (rect.h - blockH) * 0.5f + ascent_ * scale_ * k;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (const Line& line : lines) {
    // Trailing spaces do not count for alignment.
    std::size_t end = line.end;
    float width = line.width;
    while (end > line.begin && cps[end - 1] == ' ') {
      --end;
      width -= glyph(' ').advance;
    }
    float w = width * k;
    float x = align == TextAlign::Left    ? rect.x
              : align == TextAlign::Right ? rect.x + rect.w - w
                                          : rect.x + (rect.w - w) * 0.5f;
    for (std::size_t i = line.begin; i < end; ++i) {
      const Glyph& g = glyph(cps[i]);
      if (g.visible) {
        GlyphQuad q{
            {x + g.x0 * k, y + g.y0 * k, (g.x1 - g.x0) * k, (g.y1 - g.y0) * k}, g.u0, g.v0, g.u1, g.v1};
        out.quads.push_back(q);
        // Ink bounds leave out the distance field's padding.
        float pad = kPad * k;
        minX = std::min(minX, q.rect.x + pad);
        minY = std::min(minY, q.rect.y + pad);
        maxX = std::max(maxX, q.rect.x + q.rect.w - pad);
        maxY = std::max(maxY, q.rect.y + q.rect.h - pad);
      }
      x += advanceOf(cps[i], i + 1 < end ? cps[i + 1] : 0) * k;
    }
    y += lh;
  }
  // Text with no visible glyph keeps the default bounds instead of the inverted start values.
  if (!out.quads.empty()) out.bounds = {minX, minY, maxX - minX, maxY - minY};
  return out;
}

}  // namespace rumble
