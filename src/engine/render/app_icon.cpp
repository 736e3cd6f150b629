/*
 * Paints the icon pixel by pixel from signed distances, with no graphics context. paintAppIcon
 * first builds two star polygons and a per-pixel distance field for the letters, then layers
 * colours on each pixel from back to front: rim, gradient, two bursts, dark letter outline, white
 * letters. A distance becomes an edge through cover, and over blends that coverage into the pixel,
 * so the order of the calls is the stacking order. Distances are in output pixels while shape
 * sizes are fractions of the side, which keeps edges about one pixel soft at any size.
 */
#include "engine/render/app_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/font.h"

namespace rumble {

namespace {

struct Rgb {
  float r, g, b;
};

// Straight-alpha "over" of one colour at `cover` onto the pixel.
void over(float* px, Rgb c, float cover) {
  // An untouched pixel has alpha 0, so keep is 0 and add is 1: it takes the colour undiluted and
  // only its alpha carries the coverage. Half coverage over an opaque pixel gives outA 1 and an
  // even mix.
  if (cover <= 0) return;
  const float a = px[3], outA = cover + a * (1 - cover);
  if (outA <= 0) return;
  const float keep = a * (1 - cover) / outA, add = cover / outA;
  px[0] = px[0] * keep + c.r * add;
  px[1] = px[1] * keep + c.g * add;
  px[2] = px[2] * keep + c.b * add;
  px[3] = outA;
}

// Coverage of a shape whose signed distance (negative inside, in pixels) is `d`.
float cover(float d) {
  // The edge ramp is one pixel wide and centred on the outline: d of -0.5 gives 1, 0 gives 0.5 and
  // 0.5 gives 0.
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

// Measures from the centre of the corner's circle, folding all four corners into one with abs.
// With half 47 and radius 12, the point (47, 0) gives qx 12 and qy -35, so the result is 12 + 0 -
// 12 = 0, on the edge.
float roundedBox(float x, float y, float half, float radius) {
  const float qx = std::abs(x) - half + radius, qy = std::abs(y) - half + radius;
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// Signed distance to a closed polygon (even-odd inside test, distance to the nearest edge).
template <std::size_t N>
float polygon(float x, float y, const std::array<std::array<float, 2>, N>& v) {
  float best = 1e30f;
  bool inside = false;
  for (std::size_t i = 0, j = N - 1; i < N; j = i++) {
    const float ex = v[j][0] - v[i][0], ey = v[j][1] - v[i][1];
    const float wx = x - v[i][0], wy = y - v[i][1];
    // Projects the point onto the edge and clamps to its ends. Two equal neighbouring vertices
    // would make this divide by zero.
    const float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
    // Each edge crossed to the right of the point flips the answer. The first comparison is true
    // only when the ends lie on different sides of y, so ey is not zero in the division.
    if ((v[i][1] > y) != (v[j][1] > y) && x < v[i][0] + (y - v[i][1]) * ex / ey) inside = !inside;
  }
  return inside ? -best : best;
}

constexpr int kPoints = 12;
using Star = std::array<std::array<float, 2>, 2 * kPoints>;

// A comic-book impact burst: points of slightly uneven length, as if drawn by hand.
Star burst(float cx, float cy, float outer, float inner, float turn) {
  static constexpr std::array<float, kPoints> kReach = {1.0f,  0.86f, 0.97f, 0.9f,  1.0f,  0.84f,
                                                        0.95f, 0.88f, 1.0f,  0.87f, 0.93f, 0.9f};
  Star s{};
  const float step = 3.14159265f / kPoints;
  for (int i = 0; i < 2 * kPoints; ++i) {
    // Even indices are tips, shortened by their own factor, and odd ones are the notches between
    // them.
    const float r = i % 2 == 0 ? outer * kReach[static_cast<std::size_t>(i / 2)] : inner;
    const float a = turn + step * static_cast<float>(i);
    // Pixel rows run downward, so subtracting the cosine makes angle 0 point up and growing angles
    // turn clockwise.
    s[static_cast<std::size_t>(i)] = {cx + r * std::sin(a), cy - r * std::cos(a)};
  }
  return s;
}

// Distance from each pixel to the letters' outline (negative inside), from the font's distance field.
std::vector<float> letterField(int size) {
  std::vector<float> field(static_cast<std::size_t>(size) * size, 1e30f);
  Font font;
  // The field is still 1e30 everywhere here, which gives zero coverage, so the caller needs no
  // separate case for missing letters.
  if (size < 32 || !font.load(kDefaultFontPath)) return field;
  const float s = static_cast<float>(size);
  // Layout centres the text in the rectangle, so starting it 5% lower drops the letters by 5% of
  // the side. It also puts the glyphs in the atlas, so it has to run before the atlas is read.
  TextLayout text = font.layout("SR", s * 0.42f, {0, s * 0.05f, s, s}, TextAlign::Center);
  const float k = text.pixelSize / Font::kBasePx;
  const std::vector<std::uint8_t>& atlas = font.atlas();
  const int n = Font::kAtlasSize;
  for (const GlyphQuad& q : text.quads) {
    const int x0 = std::max(0, static_cast<int>(q.rect.x)),
              x1 = std::min(size, static_cast<int>(q.rect.x + q.rect.w) + 1);
    const int y0 = std::max(0, static_cast<int>(q.rect.y)),
              y1 = std::min(size, static_cast<int>(q.rect.y + q.rect.h) + 1);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Bilinear read of the field at the pixel's centre.
        const float u =
            (q.u0 + (static_cast<float>(x) + 0.5f - q.rect.x) / q.rect.w * (q.u1 - q.u0)) * n - 0.5f;
        const float v =
            (q.v0 + (static_cast<float>(y) + 0.5f - q.rect.y) / q.rect.h * (q.v1 - q.v0)) * n - 0.5f;
        // Stopping at n - 2 keeps the neighbours at iu + 1 and iv + 1 within the atlas.
        const int iu = std::clamp(static_cast<int>(std::floor(u)), 0, n - 2);
        const int iv = std::clamp(static_cast<int>(std::floor(v)), 0, n - 2);
        const float fu = std::clamp(u - static_cast<float>(iu), 0.0f, 1.0f);
        const float fv = std::clamp(v - static_cast<float>(iv), 0.0f, 1.0f);
        auto at = [&](int a, int b) {
          return static_cast<float>(atlas[static_cast<std::size_t>(b) * n + a]);
        };
        const float value = (at(iu, iv) * (1 - fu) + at(iu + 1, iv) * fu) * (1 - fv) +
                            (at(iu, iv + 1) * (1 - fu) + at(iu + 1, iv + 1) * fu) * fv;
        // The field is 128 on the outline and grows 128 / kPad per pixel of the base size inward.
        const float inside = (value - 128.0f) * Font::kPad / 128.0f * k;
        float& d = field[static_cast<std::size_t>(y) * size + x];
        // Padded glyph quads can overlap; the smaller distance joins the letters instead of
        // letting the later one erase the earlier.
        d = std::min(d, -inside);
      }
  }
  return field;
}

}  // namespace

std::vector<std::uint8_t> paintAppIcon(int size) {
  size = std::max(size, 1);
  const float s = static_cast<float>(size);
  const Rgb top{0.91f, 0.23f, 0.12f}, bottom{0.50f, 0.05f, 0.09f}, rim{0.30f, 0.02f, 0.05f};
  const Rgb orange{1.0f, 0.55f, 0.10f}, yellow{1.0f, 0.84f, 0.25f};
  const Rgb ink{0.24f, 0.02f, 0.04f}, white{1.0f, 0.98f, 0.94f};
  const Star back = burst(s * 0.5f, s * 0.5f, s * 0.47f, s * 0.31f, 0.0f);
  const Star front = burst(s * 0.5f, s * 0.5f, s * 0.41f, s * 0.27f, 3.14159265f / kPoints);
  const std::vector<float> letters = letterField(size);
  // At the asked text size the font's field reaches about 5% of the side beyond the letters, so
  // this 3.5% outline fits. A wider one could be cut off at the glyph quads.
  const float outline = std::max(1.0f, s * 0.035f);

  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float px[4] = {0, 0, 0, 0};
      const float box = roundedBox(fx - s * 0.5f, fy - s * 0.5f, s * 0.47f, s * 0.12f);
      const float t = fy / s;
      over(px, rim, cover(box));
      // Drawn over the rim but inset by 2% of the side, at least one pixel, which leaves the rim
      // showing as a band. At size 100 the band is 2 pixels wide.
      over(px,
           {top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t},
           cover(box + std::max(1.0f, s * 0.02f)));
      // The bursts stay inside the square's rim.
      const float inner = cover(box + std::max(1.0f, s * 0.02f));
      over(px, orange, std::min(cover(polygon(fx, fy, back)), inner));
      over(px, yellow, std::min(cover(polygon(fx, fy, front)), inner));
      const float d = letters[static_cast<std::size_t>(y) * size + x];
      // Subtracting the outline width grows the letters outward; the white letters painted next
      // cover all but that border.
      over(px, ink, cover(d - outline));
      over(px, white, cover(d));
      std::uint8_t* o = out.data() + (static_cast<std::size_t>(y) * size + x) * 4;
      for (int c = 0; c < 4; ++c)
        o[c] = static_cast<std::uint8_t>(std::lround(std::clamp(px[c], 0.0f, 1.0f) * 255));
    }
  return out;
}

}  // namespace rumble
