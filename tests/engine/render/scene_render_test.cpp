#include "render_fixture.h"

namespace rumble::testing {
namespace {

TEST_F(RenderTest, StreetSceneIsDrawn) {
  ASSERT_TRUE(open());
  World world;
  buildStreet(world);
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
}

}  // namespace
}  // namespace rumble::testing
