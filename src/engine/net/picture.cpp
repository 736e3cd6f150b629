#include "engine/net/picture.h"

#include <atomic>
#include <climits>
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

std::shared_ptr<Picture> placeholderPicture() {
  auto pic = std::make_shared<Picture>();
  pic->width = pic->height = 8;
  pic->rgba.resize(8 * 8 * 4);
  for (std::size_t i = 0; i < pic->rgba.size(); i += 4) {
    pic->rgba[i] = pic->rgba[i + 1] = pic->rgba[i + 2] = 128;
    pic->rgba[i + 3] = 255;
  }
  pic->version = nextVersion();
  return pic;
}

}  // namespace rumble::net
