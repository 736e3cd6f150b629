#pragma once
// Where the game's data files are when no --assets folder is given. An installed binary reads the data
// installed beside it (PREFIX/bin/rumble reads PREFIX/share/street-rumble); a binary still in the folder it
// was built in reads the source tree's assets/, so a build runs without an install step. Nothing else is
// tried: an installed copy never reaches back into a source tree that may have changed or gone.
#include <string>
#include <vector>

namespace rumble {

struct AssetRootSearch {
  std::string found;               // empty when no folder holds the data
  std::vector<std::string> tried;  // every folder looked at, in order
};

// `exeDir` is the folder of the running binary (empty when it cannot be told).
AssetRootSearch findAssetRoot(const std::string& exeDir);

// The folder of the running binary, or empty where there is none to tell (a browser page).
std::string executableDir();

}  // namespace rumble
