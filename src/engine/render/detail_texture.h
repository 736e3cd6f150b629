#pragma once
// The street's grain, made once at start: a small tiling texture of noise that the surface patterns
// sample to break up flat colour (asphalt, paving, weathered walls).
#include <cstdint>
#include <vector>

namespace rumble {

// `size` x `size` RGBA8 texels (size a power of two), tiling seamlessly in both directions:
// r fine grain, g broad stains, b cracks, a a second, coarser grain. The same every time.
std::vector<std::uint8_t> makeDetailTexture(int size);

// The next mipmap level of an RGBA8 square of `size` texels: each texel the mean of four.
std::vector<std::uint8_t> halveTexture(const std::vector<std::uint8_t>& texels, int size);

}  // namespace rumble
