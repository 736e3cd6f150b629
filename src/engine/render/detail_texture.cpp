/*
 * Computes the texels of a tiling noise texture and its smaller mip levels on the CPU. Everything
 * random comes from lattice, a hash of wrapped grid coordinates and a salt, so there is no
 * generator state and equal input gives equal bytes. valueNoise smooths that hash, octaves sums it
 * at doubling frequencies, and crackLines uses it to scatter cell points; makeDetailTexture mixes
 * these into four independent channels. Tiling depends on each layer using a whole number of cells
 * across the tile.
 */
#include "engine/render/detail_texture.h"

#include <algorithm>
#include <cmath>

namespace rumble {

namespace {

// Adding period after the first remainder brings negative coordinates into range: with period 5,
// -1 becomes 4, the same cell as on the far side. The result runs from 0 to 1 inclusive, and
// period must not be zero.
float lattice(int x, int y, int period, std::uint32_t salt) {
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                    salt * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<float>(h & 0xffff) / 65535.0f;
}

// Smooth value noise with `period` cells across the tile, so it wraps at the tile's edge.
float valueNoise(float u, float v, int period, std::uint32_t salt) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
  // Easing makes the slope zero at the lattice points, so the cell grid does not show as creases.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  const float a = lattice(x0, y0, period, salt), b = lattice(x0 + 1, y0, period, salt);
  const float c = lattice(x0, y0 + 1, period, salt), d = lattice(x0 + 1, y0 + 1, period, salt);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float octaves(float u, float v, int period, int count, std::uint32_t salt) {
  float sum = 0, weight = 0, amp = 1;
  for (int i = 0; i < count; ++i) {
    // Doubling the period keeps it a whole number of cells, so each octave still wraps. The
    // shifted salt gives each octave its own pattern.
    sum += amp * valueNoise(u, v, period << i, salt + static_cast<std::uint32_t>(i));
    weight += amp;
    amp *= 0.5f;
  }
  // Dividing by the summed weights (1 + 0.5 for two octaves) keeps the result within 0 to 1. With
  // a count of 0 this would be zero over zero.
  return sum / weight;
}

// How close a point is to the border between two cells of a wrapping grid of random points: near 0
// on the border. Only some borders are kept, so the lines read as cracks rather than a net.
float crackLines(float u, float v, int period, std::uint32_t salt) {
  const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
  const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  float f1 = 1e9f, f2 = 1e9f;
  int k1x = 0, k1y = 0, k2x = 0, k2y = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int gx = cx + dx, gy = cy + dy;
      // Each cell's point is hashed from the wrapped coordinates but placed at the unwrapped ones,
      // so distances stay right across the tile's edge.
      const float px = static_cast<float>(gx) + lattice(gx, gy, period, salt);
      const float py = static_cast<float>(gy) + lattice(gx, gy, period, salt + 7);
      const float d = std::hypot(px - x, py - y);
      if (d < f1) {
        // The old nearest point moves down to second place before it is replaced.
        f2 = f1, k2x = k1x, k2y = k1y;
        f1 = d, k1x = gx, k1y = gy;
      } else if (d < f2) {
        f2 = d, k2x = gx, k2y = gy;
      }
    }
  // The pair of cells decides whether their border cracks, the same from either side and across the
  // tile's edge.
  auto wrap = [period](int v) { return ((v % period) + period) % period; };
  k1x = wrap(k1x), k1y = wrap(k1y), k2x = wrap(k2x), k2y = wrap(k2y);
  // Packs each cell into one number and sorts the two, so swapping nearest and second nearest asks
  // the same question of the hash. The packing stays unique while period is at most 4096.
  const int ax = std::min(k1x * 4096 + k1y, k2x * 4096 + k2y),
            bx = std::max(k1x * 4096 + k1y, k2x * 4096 + k2y);
  // About 22% of the borders stay as cracks; the others return 1, the same as a point far from any
  // border.
  if (lattice(ax, bx, 1 << 20, salt + 3) > 0.22f) return 1;
  // The two distances are equal on the border, and the line fades out as their difference reaches
  // 0.03 of a cell: 0.015 gives 0.5.
  return std::clamp((f2 - f1) / 0.03f, 0.0f, 1.0f);
}

std::uint8_t byte(float v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::vector<std::uint8_t> makeDetailTexture(int size) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      const float grain = 0.6f * octaves(u, v, 64, 2, 11) + 0.4f * lattice(x, y, size, 5);
      // Noise below 0.42 is cut to no stain and the rest is stretched: 0.62 gives 0.44.
      const float stains = std::clamp((octaves(u, v, 4, 4, 23) - 0.42f) * 2.2f, 0.0f, 1.0f);
      // Away from a crack this still leaves 0 to 0.4 of noise, while on a crack's centre it is 1.
      const float crack = 1 - crackLines(u, v, 5, 37) * (0.6f + 0.4f * octaves(u, v, 16, 2, 41));
      const float coarse = octaves(u, v, 16, 3, 53);
      std::uint8_t* t =
          &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
               4];
      t[0] = byte(grain);
      t[1] = byte(stains);
      // Removes most of that leftover noise and rescales, so 0.25 becomes 0, 0.4 becomes 0.2 and 1
      // stays 1.
      t[2] = byte(std::clamp(crack - 0.25f, 0.0f, 1.0f) / 0.75f);
      t[3] = byte(coarse);
    }
  return out;
}

// Averages 2 by 2 blocks, each channel by itself. An odd size drops its last row and column, and
// size 1 yields a single texel again, because the clamp in at reads that texel four times.
std::vector<std::uint8_t> halveTexture(const std::vector<std::uint8_t>& texels, int size) {
  const int half = std::max(1, size / 2);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(half) * static_cast<std::size_t>(half) * 4);
  auto at = [&](int x, int y, int c) {
    x = std::min(x, size - 1);
    y = std::min(y, size - 1);
    return static_cast<int>(
        texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) *
                   4 +
               static_cast<std::size_t>(c)]);
  };
  for (int y = 0; y < half; ++y)
    for (int x = 0; x < half; ++x)
      for (int c = 0; c < 4; ++c) {
        const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                        at(2 * x + 1, 2 * y + 1, c);
        // Adding 2 rounds to nearest instead of down; four texels of 255 give 1022 / 4, which is
        // still 255.
        out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(half) + static_cast<std::size_t>(x)) * 4 +
            static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
  return out;
}

}  // namespace rumble
