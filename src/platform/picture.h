#pragma once
// A decoded picture: what a download yields and a RawImage shows.
#include <cstdint>
#include <vector>

namespace rumble {

// Decoded RGBA pixels, 8 bits a channel, rows top to bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  std::uint64_t version = 0;  // changes when the pixels change, so a renderer re-uploads
  bool empty() const { return width <= 0 || height <= 0; }
};

}  // namespace rumble
