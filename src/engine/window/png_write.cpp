// PNG output for screenshots.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/window/window.h"
#include "platform/log.h"

namespace rumble {

bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
  // The cast makes the product a size_t, so large pictures do not overflow int. A 2x2 picture
  // needs 16 bytes; extra bytes are ignored.
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) {
    logError("screenshot: no pixels to write to " + path);
    return false;
  }
  // Rows are tightly packed, four bytes a pixel, so the stride is width * 4. The call returns 0 on
  // failure.
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
    logError("screenshot: cannot write " + path);
    return false;
  }
  return true;
}

}  // namespace rumble
