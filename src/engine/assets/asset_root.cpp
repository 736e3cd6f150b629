#include "engine/assets/asset_root.h"

#include <filesystem>

namespace rumble {

namespace fs = std::filesystem;

namespace {
// A folder holds the data when the level descriptions are there.
bool holdsData(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "LevelDetails", ec);
}

#if !defined(__EMSCRIPTEN__) && defined(RUMBLE_DATA_FROM_BIN)
fs::path canonicalOr(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::weakly_canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}
#endif
}  // namespace

AssetRootSearch findAssetRoot(const std::string& exeDir) {
  AssetRootSearch s;
#if defined(__EMSCRIPTEN__) || !defined(RUMBLE_DATA_FROM_BIN)
  // A page's data file is mounted at a fixed place; there is no binary to look beside.
  (void)exeDir;
  s.tried.push_back(RUMBLE_DEFAULT_ASSET_DIR);
  if (holdsData(RUMBLE_DEFAULT_ASSET_DIR)) s.found = RUMBLE_DEFAULT_ASSET_DIR;
#else
  if (exeDir.empty()) return s;
  const fs::path bin = canonicalOr(exeDir);
  const fs::path installed = canonicalOr(bin / RUMBLE_DATA_FROM_BIN);
  s.tried.push_back(installed.string());
  if (holdsData(installed)) {
    s.found = installed.string();
    return s;
  }
  if (bin == canonicalOr(RUMBLE_BUILD_DIR)) {
    s.tried.push_back(RUMBLE_DEFAULT_ASSET_DIR);
    if (holdsData(RUMBLE_DEFAULT_ASSET_DIR)) s.found = RUMBLE_DEFAULT_ASSET_DIR;
  }
#endif
  return s;
}

std::string executableDir() {
#ifdef __EMSCRIPTEN__
  return {};
#else
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
#endif
}

}  // namespace rumble
