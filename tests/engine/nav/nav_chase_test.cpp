// A chaser that gives its agent the destination again every frame, as an opponent after the fighter
// does, comes to rest at its stopping distance, not inside it.
#include <ostream>

#include "nav_fixture.h"

namespace rumble::testing {
namespace {

struct Chase {
  const char* name;
  bool everyFrame;
  float speed, acceleration, stop;
};
void PrintTo(const Chase& c, std::ostream* os) {
  *os << c.name;
}

struct StopsAtItsDistance : NavTest, ::testing::WithParamInterface<Chase> {};

TEST_P(StopsAtItsDistance, AndStaysThere) {
  const Chase& c = GetParam();
  ground();
  NavAgent& a = agent({-10, 0, 0});
  a.speed = c.speed;
  a.acceleration = c.acceleration;
  a.stoppingDistance = c.stop;
  a.setDestination({8, 0, 0});
  float nearest = 1e9f;
  for (int i = 0; i < 60 * 8; ++i) {
    if (c.everyFrame) a.setDestination({8, 0, 0});
    world.frame(1.0 / 60);
    nearest = std::min(nearest, flat(a.gameObject().position(), {8, 0, 0}));
  }
  EXPECT_GT(nearest, c.stop - 0.15f) << "overran into the destination";
  EXPECT_LT(flat(a.gameObject().position(), {8, 0, 0}), c.stop + 0.3f);
  EXPECT_LT(a.velocity().length(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Chasers, StopsAtItsDistance,
                         ::testing::Values(Chase{"SetOnce", false, 3.2f, 12, 0.9f},
                                           Chase{"SetEveryFrame", true, 3.2f, 12, 0.9f},
                                           Chase{"FastAndSlowToBrake", true, 5, 6, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rumble::testing
