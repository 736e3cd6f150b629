#include "engine/net/picture.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

// Our own private copy of the decoder: static, so it cannot clash with another copy in the program, and
// limited to the two formats a promoted app's picture comes in.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 2048
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rumble::net {
namespace {
std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> v{1};
  return v++;
}
}  // namespace

std::shared_ptr<Picture> decodePicture(const std::string& bytes, std::string* why) {
  auto fail = [&](std::string reason) -> std::shared_ptr<Picture> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  if (bytes.empty()) return fail("empty body");
  if (bytes.size() > kMaxPictureBytes) return fail("picture file too large");
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("picture file too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, n = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &n)) return fail("not a picture");
  if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide)
    return fail("picture of " + std::to_string(w) + " x " + std::to_string(h) + " is over the limit");
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &n, 4);
  if (!pixels) return fail(std::string("picture does not decode: ") + stbi_failure_reason());
  auto pic = std::make_shared<Picture>();
  pic->width = w;
  pic->height = h;
  pic->rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  pic->version = nextVersion();
  stbi_image_free(pixels);
  return pic;
}

// Shades of grey: a picture sign (a frame around a hill and a sun) on a plain card, so that the space
// reads as "no picture" rather than as something broken.
std::shared_ptr<Picture> placeholderPicture() {
  constexpr int kSide = 64;
  auto pic = std::make_shared<Picture>();
  pic->width = pic->height = kSide;
  pic->rgba.resize(static_cast<std::size_t>(kSide) * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1,
                  v = 1 - (static_cast<float>(y) + 0.5f) / kSide * 2;
      const float ax = std::fabs(u), ay = std::fabs(v);
      const bool frame = ax < 0.62f && ay < 0.5f && (ax > 0.54f || ay > 0.42f);
      const bool inside = ax <= 0.54f && ay <= 0.42f;
      const bool hill = inside && (u + 0.1f) * (u + 0.1f) + (v + 0.95f) * (v + 0.95f) < 0.7f * 0.7f;
      const bool sun = (u - 0.28f) * (u - 0.28f) + (v - 0.18f) * (v - 0.18f) < 0.12f * 0.12f;
      const std::uint8_t g = (frame || hill || sun) ? 150 : 104;
      std::uint8_t* px = &pic->rgba[(static_cast<std::size_t>(y) * kSide + x) * 4];
      px[0] = px[1] = px[2] = g;
      px[3] = 255;
    }
  pic->version = nextVersion();
  return pic;
}

}  // namespace rumble::net
