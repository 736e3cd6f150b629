#pragma once
// The game's icon, painted in code at any size: the window shows it, and the build writes it out at the
// desktop's icon sizes, so both come from this one picture.
#include <cstdint>
#include <vector>

namespace rumble {

// RGBA rows, top first, `size` by `size` pixels, transparent outside the rounded square. The letters
// need the UI font; without it (or below 32 pixels, where they would blur into a smudge) the picture is
// the burst alone.
std::vector<std::uint8_t> paintAppIcon(int size);

}  // namespace rumble
