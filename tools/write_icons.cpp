// Writes the game's icon as PNG files at the desktop's icon sizes, for the install:
//   write_icons DIR SIZE...   makes DIR/<size>x<size>/apps/street-rumble.png for each size
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/app_icon.h"
#include "engine/window/window.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_icons DIR SIZE...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "write_icons: bad size '%s'\n", argv[i]);
      return 2;
    }
    const std::string tag = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / tag / "apps";
    std::filesystem::create_directories(dir);
    if (!rumble::writePng((dir / "street-rumble.png").string(), size, size, rumble::paintAppIcon(size)))
      return 1;
  }
  return 0;
}
