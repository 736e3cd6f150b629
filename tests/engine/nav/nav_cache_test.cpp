// The mesh is built once per set of surfaces: kept across scene loads, in memory for the process, and on
// disk.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "nav_fixture.h"

namespace rumble::testing {
namespace {

namespace fs = std::filesystem;

void buildStreet(World& w) {
  auto& g = w.createObject("Ground");
  g.setPosition({0, -0.5f, 0});
  g.addComponent<NavSurface>(NavSurface::Kind::Ground, Vec3{40, 1, 20});
  auto& car = w.createObject("ParkedCar");
  car.setPosition({0, 0.75f, 0});
  car.addComponent<NavSurface>(NavSurface::Kind::Obstacle, Vec3{4.5f, 1.5f, 2});
  auto& walker = w.createObject("Walker");
  walker.setPosition({-10, 0, 0});
  walker.addComponent<NavAgent>().setDestination({10, 0, 0});
}

// Each world stands for a fresh level load of the same street in the same process.
struct Street {
  // Navigation has to be installed before its system can be fetched, and the cache folder is set
  // before the scene loads so that the first mesh request already uses it.
  explicit Street(const std::string& folder = {}) {
    installNavigation(world);
    nav = world.system<NavSystem>();
    nav->setCacheFolder(folder);
    world.registerScene("Street", buildStreet);
    // Moving only the car gives a set of surfaces that differs in one box centre, enough to need
    // another mesh.
    world.registerScene("Other", [](World& w) {
      buildStreet(w);
      w.find("ParkedCar")->setPosition({5, 0.75f, 0});
    });
    world.loadSceneNow("Street");
  }
  // Steps whole frames at 60 a second, so walk(0.5) is 30 frames, and returns how far the walker
  // still is from its destination: 20 at the start.
  float walk(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) world.frame(1.0 / 60);
    return distance(world.find("Walker")->position(), {10, 0, 0});
  }
  World world;
  NavSystem* nav;
};

class NavCacheTest : public NavTest {
 public:
  // The process id and test name keep parallel runs and other tests out of this folder. It is
  // emptied first because a file left by an earlier run would turn an expected build into a disk
  // load.
  void SetUp() override {
    NavTest::SetUp();
    folder = fs::path(::testing::TempDir()) /
             ("rumble-nav-" + std::to_string(::getpid()) + "-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    NavTest::TearDown();
  }
  fs::path folder;
};

TEST_F(NavCacheTest, ReloadingTheSameSceneKeepsTheMeshAndAChangedOneBuilds) {
  Street s;
  // The walker starts 20 away, so any smaller distance shows that it is moving on the built mesh.
  EXPECT_LT(s.walk(1), 20.0f);
  EXPECT_EQ(s.nav->stats().builds, 1);
  s.world.loadSceneNow("Street");
  s.walk(0.5);
  EXPECT_EQ(s.nav->stats().builds, 1);
  EXPECT_EQ(s.nav->stats().memoryCacheLoads, 0);  // not even looked up: the mesh in use still fits
  s.world.loadSceneNow("Other");
  s.walk(0.5);
  EXPECT_EQ(s.nav->stats().builds, 2);
  // The mesh in use now belongs to the other street, so this load does need a lookup, and it finds
  // the first build still in memory.
  s.world.loadSceneNow("Street");
  s.walk(0.5);
  EXPECT_EQ(s.nav->stats().builds, 2);
  EXPECT_EQ(s.nav->stats().memoryCacheLoads, 1);
}

TEST_F(NavCacheTest, SecondLoadInTheProcessComesFromMemory) {
  {
    // The inner scope destroys the first world before the second exists, so the mesh must outlive
    // the world that built it.
    Street first;
    first.walk(0.1);
    EXPECT_EQ(first.nav->stats().builds, 1);
  }
  Street second;
  // Arriving within 0.3 shows that the cached mesh can really be walked, which the counters alone
  // would not.
  EXPECT_LT(second.walk(8), 0.3f);
  EXPECT_EQ(second.nav->stats().builds, 0);
  EXPECT_EQ(second.nav->stats().memoryCacheLoads, 1);
}

TEST_F(NavCacheTest, NextRunLoadsTheMeshFromTheCacheFolder) {
  {
    Street first(folder.string());
    first.walk(0.1);
    EXPECT_EQ(first.nav->stats().builds, 1);
  }
  ASSERT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
  NavMeshCache::process().clearMemory();  // as a new process would start
  Street second(folder.string());
  EXPECT_LT(second.walk(8), 0.3f);
  EXPECT_EQ(second.nav->stats().builds, 0);
  EXPECT_EQ(second.nav->stats().diskCacheLoads, 1);
  EXPECT_TRUE(warnings.empty());
}

struct Damage {
  const char* name;
  void (*apply)(const fs::path& file);
};
void PrintTo(const Damage& d, std::ostream* os) {
  *os << d.name;
}

class NavBrokenCache : public NavCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(NavBrokenCache, IsIgnoredWithOneWarningAndTheMeshIsBuiltAgain) {
  {
    Street first(folder.string());
    first.walk(0.1);
  }
  // Relies on the first world having left a single file, so the first entry is the one to damage.
  const fs::path file = fs::directory_iterator(folder)->path();
  GetParam().apply(file);
  // Without this the mesh would come from memory and the damaged file would not be read.
  NavMeshCache::process().clearMemory();
  Street second(folder.string());
  EXPECT_LT(second.walk(8), 0.3f);
  EXPECT_EQ(second.nav->stats().builds, 1);
  EXPECT_EQ(second.nav->stats().diskCacheLoads, 0);
  // Stops the test here on a wrong count, since the next line reads the first warning.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("navigation: ignored the cache file"), std::string::npos) << warnings[0];
  EXPECT_TRUE(errors.empty());

  // The rebuilt mesh replaced the broken file.
  NavMeshCache::process().clearMemory();
  Street third(folder.string());
  third.walk(0.1);
  EXPECT_EQ(third.nav->stats().diskCacheLoads, 1);
}

// Opening for both input and output keeps the contents, and XOR with a nonzero mask is sure to
// change the byte. The second seek is needed because a file stream must be repositioned between a
// read and a write.
void flipByte(const fs::path& f, std::streamoff at) {
  std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
  io.seekg(at);
  char c = 0;
  io.read(&c, 1);
  c = static_cast<char>(c ^ 0x5a);
  io.seekp(at);
  io.write(&c, 1);
}

// The two flips keep the file's length and the other two cases shorten it, so a check of size
// alone or of the first bytes alone would not pass them all.
INSTANTIATE_TEST_SUITE_P(
    Cases, NavBrokenCache,
    ::testing::Values(Damage{"Truncated",
                             [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); }},
                      Damage{"FlippedByteInTheMesh", [](const fs::path& f) { flipByte(f, 200); }},
                      Damage{"WrongMagic", [](const fs::path& f) { flipByte(f, 0); }},
                      Damage{"Empty", [](const fs::path& f) { fs::resize_file(f, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Each inequality changes one thing against the same pair: a position, a kind, the number of boxes
// or a build setting. A key that missed one of them would hand out a mesh that doesn't fit.
TEST(NavCacheKey, DependsOnTheSetOfBoxesNotTheirOrder) {
  const NavBox a{NavSurface::Kind::Ground, {0, -0.5f, 0}, {10, 1, 10}};
  const NavBox b{NavSurface::Kind::Obstacle, {1, 1, 1}, {2, 2, 2}};
  NavBox bMoved = b;
  bMoved.centre.x += 0.01f;
  NavBox bGround = b;
  bGround.kind = NavSurface::Kind::Ground;
  const NavBuildSettings s;
  NavBuildSettings finer;
  finer.cellSize = 0.2f;
  EXPECT_EQ(navCacheKey({a, b}, s), navCacheKey({b, a}, s));
  EXPECT_NE(navCacheKey({a, b}, s), navCacheKey({a, bMoved}, s));
  EXPECT_NE(navCacheKey({a, b}, s), navCacheKey({a, bGround}, s));
  EXPECT_NE(navCacheKey({a, b}, s), navCacheKey({a}, s));
  EXPECT_NE(navCacheKey({a, b}, s), navCacheKey({a, b}, finer));
}

}  // namespace
}  // namespace rumble::testing
