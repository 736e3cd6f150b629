// Agents stand on the top of the ground they walk on, whatever the ground's thickness and height.
#include <ostream>

#include "nav_fixture.h"

namespace rumble::testing {
namespace {

struct GroundCase {
  const char* name;
  float top, thickness;
};
void PrintTo(const GroundCase& c, std::ostream* os) {
  *os << c.name;
}

struct AgentHeight : NavTest, ::testing::WithParamInterface<GroundCase> {};

TEST_P(AgentHeight, AgentWalksOnTheGroundsTop) {
  const GroundCase& c = GetParam();
  surface(NavSurface::Kind::Ground, {0, c.top - c.thickness / 2, 0}, {30, c.thickness, 30});
  obstacle({0, c.top, 4}, {2, 3, 2});
  NavAgent& a = agent({-5, c.top, 0});
  a.setDestination({5, c.top, 0});
  run(1);
  // A cell height (0.2) off would leave an opponent hovering over the street, and its look at a
  // fighter standing on the real ground tilted.
  EXPECT_NEAR(a.gameObject().position().y, c.top, 0.02f) << "while walking";
  run(5);
  EXPECT_LT(flat(a.gameObject().position(), {5, c.top, 0}), 0.3f);
  EXPECT_NEAR(a.gameObject().position().y, c.top, 0.02f) << "at rest";
  EXPECT_TRUE(errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Grounds, AgentHeight,
                         ::testing::Values(GroundCase{"StreetSlab", 0, 0.2f}, GroundCase{"ThickBlock", 0, 1},
                                           GroundCase{"RaisedOffTheGrid", 0.37f, 0.55f},
                                           GroundCase{"BelowZero", -1.3f, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rumble::testing
