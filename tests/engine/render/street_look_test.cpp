// The street's surfaces and sky: every pattern paints what it stands for, the sky and the haze follow
// the scene's Atmosphere, and the grain texture tiles without a seam.
#include <atomic>
#include <cmath>
#include <functional>
#include <ostream>
#include <set>

#include "engine/render/detail_texture.h"
#include "platform/log.h"
#include "render_fixture.h"

namespace rumble::testing {
namespace {

struct PatternCase {
  const char* pattern;
  bool flat;  // a ground surface seen from above, not a wall
  // What the pattern must put in the picture somewhere over its face (none: only its many shades).
  const char* shows;
  std::function<bool(const std::uint8_t*)> mark;
};
void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.pattern;
}

bool litWindow(const std::uint8_t* p) {
  return p[0] > 150 && p[1] > 110 && p[0] > p[2] + 40;
}
bool yellowPaint(const std::uint8_t* p) {
  return p[0] > 120 && p[1] > 90 && p[2] < p[1] - 50;
}

// Counts the warnings written while it lives.
class WarningCount {
 public:
  WarningCount() {
    id_ = log::addSink([this](LogLevel level, const std::string&) { n_ += level == LogLevel::Warning; });
  }
  ~WarningCount() { log::removeSink(id_); }
  int count() const { return n_; }

 private:
  int id_ = 0;
  std::atomic<int> n_{0};
};

class PatternLook : public RenderTest, public ::testing::WithParamInterface<PatternCase> {};

// Each pattern against the same box drawn plain: many more shades over the face, the mark of what it
// is, and no warning that the name was not known.
TEST_P(PatternLook, PaintsWhatItStandsFor) {
  const PatternCase& c = GetParam();
  ASSERT_TRUE(open());
  World world;
  if (c.flat)
    addCamera(world, {0, 9, 9}, {0, 0, 0});
  else
    addCamera(world, {0, 6, 22}, {0, 6, 0});
  addSun(world, {-50, 35, 0});
  GameObject& o = world.createObject("Surface");
  o.setPosition(c.flat ? Vec3{0, -0.1f, 0} : Vec3{0, 7, 0});
  auto& m = o.addComponent<MeshRenderer>(MeshShape::Box, c.flat ? Vec3{40, 0.2f, 12} : Vec3{24, 14, 8},
                                         Color{0.45f, 0.42f, 0.4f, 1});
  world.frame(1.0 / 60);
  auto shades = [](const Pixels& p, int* marked, const std::function<bool(const std::uint8_t*)>& mark) {
    std::set<std::uint32_t> seen;
    *marked = 0;
    for (int y = 200; y < 620; y += 3)
      for (int x = 340; x < 940; x += 3) {
        const std::uint8_t* q = p.at(x, y);
        seen.insert((q[0] >> 3) << 10 | (q[1] >> 3) << 5 | (q[2] >> 3));
        *marked += mark(q) ? 1 : 0;
      }
    return seen.size();
  };
  int plainMarks = 0, marks = 0;
  const auto none = [](const std::uint8_t*) { return false; };
  const Pixels before = draw(world);
  const std::size_t plain = shades(before, &plainMarks, c.mark ? c.mark : none);
  WarningCount warnings;
  m.pattern = c.pattern;
  const Pixels after = draw(world);
  const std::size_t patterned = shades(after, &marks, c.mark ? c.mark : none);
  EXPECT_EQ(warnings.count(), 0);
  EXPECT_GT(patterned, plain + 12) << "plain " << plain;
  // Its features stand out from the plain face: windows, doors, joints, paint.
  int changed = 0;
  for (int y = 200; y < 620; y += 3)
    for (int x = 340; x < 940; x += 3) changed += std::fabs(after.luma(x, y) - before.luma(x, y)) > 0.12f;
  EXPECT_GT(changed, 60);
  if (!c.mark) return;
  EXPECT_EQ(plainMarks, 0);
  EXPECT_GT(marks, 20) << "no " << c.shows;
}

INSTANTIATE_TEST_SUITE_P(Patterns, PatternLook,
                         ::testing::Values(PatternCase{"windows", false, "lit windows", litWindow},
                                           PatternCase{"shops", false, "lit windows", litWindow},
                                           PatternCase{"warehouse", false, "", nullptr},
                                           PatternCase{"townhouse", false, "lit windows", litWindow},
                                           PatternCase{"road", true, "a centre line", yellowPaint},
                                           PatternCase{"paving", true, "", nullptr},
                                           PatternCase{"bricks", true, "", nullptr}),
                         [](const auto& info) { return std::string(info.param.pattern); });

// The sky goes from the Atmosphere's zenith overhead to its horizon low down, and the haze draws a far
// wall towards the horizon's colour as it thickens.
TEST_F(RenderTest, TheSkyAndTheHazeFollowTheAtmosphere) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 2, 0}, {0, 20, -40});  // looking up the street and into the sky
  addSun(world, {-50, 35, 0}).intensity = 0.6f;
  GameObject& wall = world.createObject("FarWall");
  wall.setPosition({0, 4, -170});
  wall.addComponent<MeshRenderer>(MeshShape::Box, Vec3{60, 8, 1}, Color{0.1f, 0.1f, 0.12f, 1});
  auto& air = world.createObject("Street").addComponent<Atmosphere>();
  air.zenith = {0.1f, 0.12f, 0.35f, 1};
  air.horizon = {0.95f, 0.55f, 0.3f, 1};
  air.haze = 0;
  world.frame(1.0 / 60);
  Pixels clear = draw(world);
  const std::uint8_t* top = clear.at(640, 5);
  const Vec2 low = project(world, {30, 9.5f, -170}, {1280, 720});
  const std::uint8_t* nearHorizon = clear.at(static_cast<int>(low.x), static_cast<int>(low.y));
  EXPECT_GT(top[2], top[0] + 20) << "blue overhead";
  EXPECT_GT(nearHorizon[0], nearHorizon[2] + 40) << "orange low down";
  const Vec2 w = project(world, {0, 4, -169.4f}, {1280, 720});
  const int wx = static_cast<int>(w.x), wy = static_cast<int>(w.y);
  const float wallClear = clear.luma(wx, wy);
  air.haze = 3;
  world.frame(1.0 / 60);
  Pixels hazy = draw(world);
  EXPECT_GT(hazy.luma(wx, wy), wallClear + 0.15f) << "the far wall fades into the haze";
  EXPECT_GT(hazy.at(wx, wy)[0], hazy.at(wx, wy)[2]) << "towards the horizon's colour";
}

TEST(DetailTexture, TilesWithoutASeam) {
  constexpr int kSize = 256;
  const std::vector<std::uint8_t> t = makeDetailTexture(kSize);
  ASSERT_EQ(t.size(), static_cast<std::size_t>(kSize * kSize * 4));
  EXPECT_EQ(makeDetailTexture(kSize), t) << "the same every time";
  // Across the wrap (the last column to the first, the last row to the first) each channel steps no
  // further than it does between neighbours inside the tile.
  auto at = [&](int x, int y, int c) {
    return static_cast<int>(t[(static_cast<std::size_t>(y) * kSize + x) * 4 + c]);
  };
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    double inside = 0, wrap = 0;
    for (int i = 0; i < kSize; ++i) {
      inside += std::abs(at(kSize / 2, i, c) - at(kSize / 2 - 1, i, c)) +
                std::abs(at(i, kSize / 2, c) - at(i, kSize / 2 - 1, c));
      wrap += std::abs(at(0, i, c) - at(kSize - 1, i, c)) + std::abs(at(i, 0, c) - at(i, kSize - 1, c));
    }
    EXPECT_LT(wrap, inside * 1.5 + kSize) << "a seam at the tile's edge";
    int lo = 255, hi = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
      lo = std::min(lo, static_cast<int>(t[static_cast<std::size_t>(i) * 4 + c]));
      hi = std::max(hi, static_cast<int>(t[static_cast<std::size_t>(i) * 4 + c]));
    }
    EXPECT_GT(hi - lo, 60) << "the channel carries a pattern";
  }
}

}  // namespace
}  // namespace rumble::testing
