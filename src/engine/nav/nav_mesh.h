#pragma once
// Building the navigation mesh from boxes, and keeping built meshes so that a level load does not
// build again what did not change. The mesh travels as Detour's tile data, an opaque byte blob.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/nav.h"

namespace rumble {

struct NavBuildSettings {
  float cellSize = 0.25f;
  float cellHeight = 0.2f;
  float agentRadius = 0.5f;  // clearance kept from every obstacle and from the ground's edges
  float agentHeight = 1.8f;
  float maxClimb = 0.4f;
  float maxSlopeDegrees = 45.0f;
  float regionMinSize = 8.0f;     // cells on a side; smaller islands are dropped
  float regionMergeSize = 20.0f;  // cells on a side; smaller regions merge into a neighbour
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;
  float detailSampleDistance = 6.0f;  // in cells
  float detailSampleMaxError = 1.0f;  // in cell heights
  // A build over more grid columns than this is refused rather than stalling the game: 4 million cells
  // (500 x 500 m at 0.25) take about 3 s and 240 MB; the brawl street is 0.2 million.
  std::int64_t maxCells = 4'000'000;
};

struct NavBox {
  NavSurface::Kind kind = NavSurface::Kind::Ground;
  Vec3 centre{};
  Vec3 size{};
};

using NavBlob = std::vector<unsigned char>;

struct NavBuildResult {
  std::shared_ptr<const NavBlob> data;  // null when the build failed
  std::string error;
  int polygons = 0;
  double milliseconds = 0;
};

// Order-independent hash of the boxes and the settings.
std::uint64_t navCacheKey(const std::vector<NavBox>& boxes, const NavBuildSettings& settings);

NavBuildResult buildNavMesh(const std::vector<NavBox>& boxes, const NavBuildSettings& settings);

// Checks that a blob is a whole Detour tile (header, sizes) before Detour is allowed to read it.
bool navBlobLooksValid(const NavBlob& blob, std::string* why);

// Built meshes by key: in memory for the whole process, in the meshes shipped with the game (built ahead
// for its streets, read only), and in a folder on disk when one is set. A street that changed has another
// key, finds no file, and is built again.
class NavMeshCache {
 public:
  enum class Source { None, Memory, Shipped, Disk };
  struct Found {
    std::shared_ptr<const NavBlob> data;
    Source source = Source::None;
  };

  static NavMeshCache& process();

  // Looks in memory, then `shipped`, then `folder`; either folder may be empty.
  Found find(std::uint64_t key, const std::string& folder, const std::string& shipped = {});
  void store(std::uint64_t key, std::shared_ptr<const NavBlob> data, const std::string& folder);
  void clearMemory();
  static std::string fileFor(const std::string& folder, std::uint64_t key);

 private:
  struct Entry {
    std::uint64_t key;
    std::shared_ptr<const NavBlob> data;
  };
  Found readFile(std::uint64_t key, const std::string& folder, Source source);
  void remember(std::uint64_t key, std::shared_ptr<const NavBlob> data);

  std::vector<Entry> memory_;  // most recent last; a few meshes are plenty
};

}  // namespace rumble
