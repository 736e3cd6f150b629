// Recast build of a single-tile navigation mesh from axis-aligned boxes, and the mesh cache.
#include "engine/nav/nav_mesh.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "engine/core/fnv.h"
#include "platform/log.h"

namespace rumble {

namespace {

// Turns axis-aligned boxes into the bytes of one Detour tile, and keeps finished tiles in memory
// and on disk under a key hashed from the boxes and the settings. A build runs Recast's steps in a
// fixed order, each working on the result of the one before, and stops at the first failure with a
// reason. A lookup tries memory, then the shipped folder, then the cache folder, and does not
// build on a miss; building and storing are separate calls. A tile read from a file passes header,
// checksum and layout checks before it joins the in-memory list.
constexpr std::uint32_t kFormatVersion = 2;  // bump when the build itself changes what it makes
constexpr unsigned short kWalkFlag = 1;

// --- hashing -----------------------------------------------------------------------------------

// FNV-1a from a basis one digit short of the usual one: kept, so that the keys and checksums of the meshes
// already shipped and cached stay what they were.
constexpr std::uint64_t kNavHashBasis = 1469598103934665603ull;

struct Fnv : Fnv1a {
  Fnv() : Fnv1a(kNavHashBasis) {}
  void f(float v) { Fnv1a::f(v + 0.0f); }  // -0 and +0 are the same box
};

// Covers the tile's bytes alone; the file header's own fields are compared one by one in readFile.
std::uint64_t checksum(const NavBlob& blob) {
  Fnv f;
  f.bytes(blob.data(), blob.size());
  return f.h;
}

// --- Recast plumbing ---------------------------------------------------------------------------

// Keeps the first error Recast reports so that the one failure line can say why.
class BuildContext : public rcContext {
 public:
  // Passing true turns logging on; without it Recast would not call doLog and firstError would
  // stay empty.
  BuildContext() : rcContext(true) { enableTimer(false); }
  std::string firstError;

 protected:
  // The text is copied, since the message buffer belongs to Recast and does not outlive the call.
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR && firstError.empty()) firstError.assign(msg, static_cast<std::size_t>(len));
  }
};

// Frees a Recast object on whichever return path the build takes. It also holds the null of a
// failed allocation, so test p before using * or ->. Copying is deleted because two owners would
// free the same object twice.
template <class T, void (*Free)(T*)>
struct Owned {
  T* p;
  explicit Owned(T* ptr) : p(ptr) {}
  ~Owned() { Free(p); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  T& operator*() const { return *p; }
  T* operator->() const { return p; }
};

// Appends 8 corners, 12 triangles and one area mark per triangle to arrays shared by all the
// boxes. Indices start at the vertices already there: the third box counts from 16.
void addBox(const NavBox& box, std::vector<float>& verts, std::vector<int>& tris,
            std::vector<unsigned char>& areas) {
  const int base = static_cast<int>(verts.size() / 3);
  const Vec3 lo = box.centre - box.size * 0.5f, hi = box.centre + box.size * 0.5f;
  for (int i = 0; i < 8; ++i) {
    verts.push_back(i & 1 ? hi.x : lo.x);
    verts.push_back(i & 2 ? hi.y : lo.y);
    verts.push_back(i & 4 ? hi.z : lo.z);
  }
  // Corner i has x from bit 0, y from bit 1, z from bit 2. The top face winds so its normal points up.
  static constexpr int kFaces[12][3] = {{2, 6, 7}, {2, 7, 3},  // top
                                        {0, 1, 5}, {0, 5, 4},  // bottom
                                        {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5},
                                        {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
  // The first two rows of kFaces are the top face, which is what t < 2 tests below; reordering the
  // rows would put the walkable mark on another side.
  for (int t = 0; t < 12; ++t) {
    for (int k = 0; k < 3; ++k) tris.push_back(base + kFaces[t][k]);
    // Obstacles block the ground under and around them, but no one walks on their tops.
    const bool walkable = box.kind == NavSurface::Kind::Ground && t < 2;
    areas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
  }
}

NavBuildResult fail(std::string why) {
  NavBuildResult r;
  r.error = std::move(why);
  return r;
}

}  // namespace

// --- key ---------------------------------------------------------------------------------------

std::uint64_t navCacheKey(const std::vector<NavBox>& boxes, const NavBuildSettings& s) {
  auto sorted = boxes;
  auto tie = [](const NavBox& b) {
    return std::make_tuple(static_cast<int>(b.kind), b.centre.x, b.centre.y, b.centre.z, b.size.x, b.size.y,
                           b.size.z);
  };
  // Sorting makes the key independent of the order the boxes come in. Boxes that compare equal
  // differ at most in the sign of a zero, which Fnv::f evens out, so their relative order does not
  // matter.
  std::sort(sorted.begin(), sorted.end(), [&](const NavBox& a, const NavBox& b) { return tie(a) < tie(b); });
  Fnv f;
  // With the version in the key, a bump changes the file names too, so older files are no longer
  // looked up.
  f.u64(kFormatVersion);
  // A new setting that shapes the mesh must be hashed here as well, or two builds that differ in
  // it alone would share a key and a cached mesh.
  for (float v : {s.cellSize, s.cellHeight, s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlopeDegrees,
                  s.regionMinSize, s.regionMergeSize, s.edgeMaxLength, s.edgeMaxError, s.detailSampleDistance,
                  s.detailSampleMaxError})
    f.f(v);
  f.u64(static_cast<std::uint64_t>(s.maxCells));
  f.u64(sorted.size());
  for (auto& b : sorted) {
    f.u64(static_cast<std::uint64_t>(b.kind));
    for (float v : {b.centre.x, b.centre.y, b.centre.z, b.size.x, b.size.y, b.size.z}) f.f(v);
  }
  return f.h;
}

// --- build -------------------------------------------------------------------------------------

NavBuildResult buildNavMesh(const std::vector<NavBox>& boxes, const NavBuildSettings& s) {
  const auto t0 = std::chrono::steady_clock::now();
  // The comparisons are written negated so that a NaN fails them too. A radius or climb of zero is
  // allowed.
  if (!(s.cellSize > 0) || !(s.cellHeight > 0) || !(s.agentHeight > 0) || !(s.agentRadius >= 0) ||
      !(s.maxClimb >= 0))
    return fail("the build settings are out of range");
  // This check also guarantees that the search for mainGround below finds a box to point at.
  const bool anyGround =
      std::any_of(boxes.begin(), boxes.end(), [](auto& b) { return b.kind == NavSurface::Kind::Ground; });
  if (!anyGround) return fail("no walkable ground among " + std::to_string(boxes.size()) + " surfaces");

  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  for (auto& b : boxes) addBox(b, verts, tris, areas);
  const int nv = static_cast<int>(verts.size() / 3), nt = static_cast<int>(areas.size());

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  // Height rounds up and climb rounds down, so whole cells never promise more than the agent can
  // do. With cells 0.25 high, a height of 1.8 becomes 8 cells and a climb of 0.4 becomes 1.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / cfg.ch));
  // The small subtraction absorbs float error: a quotient of 2.00001 stays 2 cells instead of
  // growing to 3, while 2.5 still rounds up to 3.
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs - 1e-4f));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  // Region sizes are given as the side of a square in cells, and Recast wants an area: a side of 8
  // becomes 64 cells.
  cfg.minRegionArea = static_cast<int>(s.regionMinSize * s.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(s.regionMergeSize * s.regionMergeSize);
  cfg.maxVertsPerPoly = 6;
  // The setting counts cells and Recast wants world units; a distance of 0 turns the interior
  // height sampling off.
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
  // Recast rounds a walkable top up to the next grid line, and one lying on a line a whole cell higher,
  // so agents would stand up to a cell above the ground that fighters walk on. Shift the grid so that
  // the main ground's top lies just under a line, where the rounding lifts it by almost nothing.
  const NavBox* mainGround = nullptr;
  // The main ground is the one with the largest top area; on a tie the first in the list stays.
  for (auto& b : boxes)
    if (b.kind == NavSurface::Kind::Ground &&
        (!mainGround || b.size.x * b.size.z > mainGround->size.x * mainGround->size.z))
      mainGround = &b;
  const float groundTop = mainGround->centre.y + mainGround->size.y * 0.5f;
  // The extra cell keeps the shifted floor below the lowest box. With the lowest point at -1, the
  // top at 0 and cells of 0.25, this gives 4 + 1 = 5 and a floor of -1.2475. The top then lies
  // 4.99 cells up and rounds to 5, a lift of 0.0025. With 4 cells the floor would be -0.9975,
  // above the lowest point.
  const float cellsBelow = std::ceil((groundTop - cfg.bmin[1]) / cfg.ch) + 1;
  cfg.bmin[1] = groundTop - cellsBelow * cfg.ch + 0.01f * cfg.ch;
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  // Multiplied in 64 bits, as 100000 x 100000 cells would overflow an int before the limit could
  // be tested.
  const std::int64_t cells = static_cast<std::int64_t>(cfg.width) * cfg.height;
  if (cfg.width <= 0 || cfg.height <= 0 || cells > s.maxCells)
    return fail("the surfaces span " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                " cells, more than the " + std::to_string(s.maxCells) + " a build allows");

  BuildContext ctx;
  // Reads firstError when called, so each failure line carries what Recast had reported by then.
  auto why = [&](const char* step) {
    return std::string(step) + (ctx.firstError.empty() ? "" : " (" + ctx.firstError + ")");
  };
  Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
  if (!solid.p ||
      !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return fail(why("could not make the height field"));
  // The climb serves here as the merge threshold: where spans merge with tops that close together,
  // the walkable mark wins.
  if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb))
    return fail(why("could not rasterise the surfaces"));
  // This filter can make a span walkable when it lies within the climb above a walkable one. The
  // next two take the mark away, at ledges and under low ceilings, so they run afterwards and
  // judge those spans as well.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return fail(why("could not compact the height field"));
  // Pulls the walkable area in from walls and edges by the agent's radius, so that paths can treat
  // the agent as a point. It must come before the distance field, from which the regions are
  // grown.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return fail(why("could not erode the walkable area"));
  if (!rcBuildDistanceField(&ctx, *chf)) return fail(why("could not build the distance field"));
  // The border size is 0 because the mesh is a single tile with no neighbours to join.
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return fail(why("could not build the regions"));

  Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
  if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return fail(why("could not trace the contours"));
  Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return fail(why("could not build the polygons"));
  // Recast does not count an empty mesh as an error, so it needs a test of its own.
  if (pmesh->npolys == 0)
    return fail("the ground leaves no room for an agent of radius " + std::to_string(s.agentRadius));
  Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh.p ||
      !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return fail(why("could not build the detail mesh"));

  // Recast leaves the polygon flags at zero, and Detour's default filter rejects a polygon with no
  // flag set, so without this loop queries would find nothing.
  for (int i = 0; i < pmesh->npolys; ++i)
    pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  // The arrays are borrowed from pmesh and dmesh, which must stay alive until Detour has packed
  // them into its own buffer.
  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  // These three are in world units, unlike the cell counts of the same names in cfg.
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  dtVcopy(params.bmin, pmesh->bmin);
  dtVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size) || !data)
    return fail("Detour could not pack the mesh (" + std::to_string(pmesh->nverts) + " vertices)");

  NavBuildResult r;
  // The bytes are copied out so that Detour's buffer can go back through dtFree, the counterpart
  // of the allocator it came from.
  r.data = std::make_shared<const NavBlob>(data, data + size);
  dtFree(data);
  r.polygons = pmesh->npolys;
  r.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

// Works from the tile header alone: its counts must account for the blob's size to the byte. The
// reason is written only on failure, and why may be null.
bool navBlobLooksValid(const NavBlob& blob, std::string* why) {
  auto no = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (blob.size() < sizeof(dtMeshHeader)) return no("shorter than a tile header");
  dtMeshHeader h;
  std::memcpy(&h, blob.data(), sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return no("not a tile of this Detour");
  // Ruling out negative counts stops one section from cancelling another in the sum below, and the
  // upper bound keeps the products well within 64 bits.
  for (int n : {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                h.detailTriCount, h.bvNodeCount, h.offMeshConCount})
    if (n < 0 || n > (1 << 24)) return no("a count in the tile header is out of range");
  // Detour pads each section to a multiple of four bytes: 13 becomes 16, and 12 stays 12.
  auto al = [](std::int64_t x) { return (x + 3) & ~std::int64_t{3}; };
  // One term for each section of a tile. The 12 is three floats a vertex, and the 4 is the four
  // bytes of a detail triangle.
  const std::int64_t expected =
      al(sizeof(dtMeshHeader)) + al(std::int64_t{12} * h.vertCount) +
      al(std::int64_t{sizeof(dtPoly)} * h.polyCount) + al(std::int64_t{sizeof(dtLink)} * h.maxLinkCount) +
      al(std::int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount) + al(std::int64_t{12} * h.detailVertCount) +
      al(std::int64_t{4} * h.detailTriCount) + al(std::int64_t{sizeof(dtBVNode)} * h.bvNodeCount) +
      al(std::int64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount);
  if (expected != static_cast<std::int64_t>(blob.size())) return no("its size does not match its header");
  return true;
}

// --- cache -------------------------------------------------------------------------------------

namespace {
constexpr std::array<char, 4> kMagic{'R', 'N', 'A', 'V'};
constexpr std::size_t kMemoryEntries = 8;
constexpr std::uint64_t kMaxFileBytes = 512ull << 20;

// Written to the file as it lies in memory, 32 bytes without padding, so a change to its fields
// needs a new kFormatVersion.
struct FileHeader {
  std::array<char, 4> magic;
  std::uint32_t version;
  std::uint64_t key;
  std::uint64_t size;
  std::uint64_t checksum;
};
}  // namespace

// Made on the first call and shared by the whole process from then on.
NavMeshCache& NavMeshCache::process() {
  static NavMeshCache cache;
  return cache;
}

// The key is padded to 16 hex digits, so 0x2a gives navmesh-000000000000002a.bin; with its
// terminator that takes 29 of the 40 characters.
std::string NavMeshCache::fileFor(const std::string& folder, std::uint64_t key) {
  char name[40];
  std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(key));
  return (std::filesystem::path(folder) / name).string();
}

NavMeshCache::Found NavMeshCache::find(std::uint64_t key, const std::string& folder,
                                       const std::string& shipped) {
  for (auto it = memory_.begin(); it != memory_.end(); ++it)
    if (it->key == key) {
      // A hit moves to the back, which leaves the least recently used entry at the front for
      // remember to drop. The copy is taken first because erase invalidates the iterator.
      Entry e = *it;
      memory_.erase(it);
      memory_.push_back(e);
      return {e.data, Source::Memory};
    }
  Found found;
  if (!shipped.empty()) found = readFile(key, shipped, Source::Shipped);
  if (!found.data && !folder.empty()) found = readFile(key, folder, Source::Disk);
  if (found.data) remember(key, found.data);
  return found;
}

// A missing file is an ordinary miss and returns quietly. A file that fails a check is logged and
// also comes back empty, so find can go on to the next folder.
NavMeshCache::Found NavMeshCache::readFile(std::uint64_t key, const std::string& folder, Source source) {
  const std::string path = fileFor(folder, key);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return {};
  auto ignore = [&](const std::string& why) {
    logWarning("navigation: ignored the cache file " + path + ": " + why);
    return Found{};
  };
  const auto bytes = std::filesystem::file_size(path, ec);
  if (ec) return ignore("cannot read its size");
  // Tested before anything is read, so the subtraction further down cannot wrap below zero.
  if (bytes < sizeof(FileHeader) || bytes > kMaxFileBytes) return ignore("its size is implausible");
  std::ifstream in(path, std::ios::binary);
  FileHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) return ignore("cannot read its header");
  if (h.magic != kMagic || h.version != kFormatVersion) return ignore("not a mesh file of this version");
  if (h.key != key) return ignore("it holds another mesh");
  // A file of 1000 bytes must claim exactly 968 of data. Since the claim has to match the real
  // size, it also bounds the allocation that follows.
  if (h.size != bytes - sizeof(FileHeader)) return ignore("it is truncated");
  auto blob = std::make_shared<NavBlob>(h.size);
  if (!in.read(reinterpret_cast<char*>(blob->data()), static_cast<std::streamsize>(h.size)))
    return ignore("cannot read its data");
  if (checksum(*blob) != h.checksum) return ignore("its checksum does not match");
  std::string why;
  // The checksum shows that the bytes are those once written; this shows that they fit the Detour
  // this program is built with.
  if (!navBlobLooksValid(*blob, &why)) return ignore(why);
  return {blob, source};
}

// Removing the key first keeps one entry per key. A ninth entry pushes out the front one, but its
// data lives on while a caller still shares it.
void NavMeshCache::remember(std::uint64_t key, std::shared_ptr<const NavBlob> data) {
  std::erase_if(memory_, [&](const Entry& e) { return e.key == key; });
  memory_.push_back({key, std::move(data)});
  if (memory_.size() > kMemoryEntries) memory_.erase(memory_.begin());
}

void NavMeshCache::store(std::uint64_t key, std::shared_ptr<const NavBlob> data, const std::string& folder) {
  if (!data) return;
  // Memory comes first, so the mesh can still be found in this run when there is no folder or the
  // write fails.
  remember(key, data);
  if (folder.empty()) return;

  // Written beside and renamed into place, so a crash mid-write never leaves a half file under the name.
  const std::string path = fileFor(folder, key);
  const std::string temp = path + ".part";
  std::error_code ec;
  // An error here is not tested, because a missing folder makes the write below fail and be
  // reported there.
  std::filesystem::create_directories(folder, ec);
  FileHeader h{kMagic, kFormatVersion, key, data->size(), checksum(*data)};
  {
    // The inner scope closes the file before the rename, which Windows may refuse on an open file.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    // A stream that has failed stays failed, so this one test also covers the open and both
    // writes.
    if (!out.flush()) {
      logWarning("navigation: could not write the cache file " + temp);
      std::filesystem::remove(temp, ec);
      return;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    logWarning("navigation: could not write the cache file " + path + ": " + ec.message());
    std::filesystem::remove(temp, ec);
  }
}

// Drops the cache's own references; files on disk and meshes still held by callers are untouched.
void NavMeshCache::clearMemory() {
  memory_.clear();
}

}  // namespace rumble
