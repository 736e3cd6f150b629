// What a fight shows: an opponent's over-head bar draws its red fill in front of its backing plate, a
// struck body flashes white, and a landed blow's number floats over the head.
#include "content/level_parts.h"
#include "game/level/health_controller.h"
#include "game/level/impact.h"
#include "render_fixture.h"

namespace rumble::testing {
namespace {

bool reddish(const std::uint8_t* c) {
  return c[0] > 120 && c[0] > c[1] + 60 && c[0] > c[2] + 60;
}

TEST_F(RenderTest, AnOpponentsBarShowsItsRedFillAndAStruckBodyFlashes) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 2.4f, 4.5f}, {0, 1.6f, 0});
  addSun(world, {-50, 35, 0});
  GameObject* opponent = world.instantiate(content::enemyTemplate(), {0, 0, 0}, Quat::identity());
  GameObject& fighter = world.createObject("Fighter");
  fighter.setPosition({0, 0, 1.5f});
  world.frame(1.0 / 60);  // the bar turns to the camera
  Pixels before = draw(world);

  // The middle of the fill, half way along the bar.
  GameObject* fill = opponent->findPath("HealthBarPivot/HealthBar");
  ASSERT_NE(fill, nullptr);
  const Vec2 at = project(world, fill->transformPoint({0.4f, 0, 0}), {1280, 720});
  const std::uint8_t* c = before.at(static_cast<int>(at.x), static_cast<int>(at.y));
  EXPECT_TRUE(reddish(c)) << "bar pixel " << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);

  // The torso, before and as a blow lands.
  const Vec3 chest = opponent->findPath("Body/Hips/Spine")->transformPoint({0, 0.25f, 0.14f});
  const float dark = lumaAt(world, before, chest);
  landBlow(&fighter, *opponent, 20);
  const float lit = lumaAt(world, draw(world), chest);
  EXPECT_GT(lit, dark + 0.3f) << "the struck body flashes";

  // At death the whole bar goes, backing plate and all.
  opponent->getComponent<HealthController>()->HealthDeduct(1000);
  world.frame(1.0 / 60);
  EXPECT_FALSE(opponent->findChild("HealthBarPivot")->activeInHierarchy());
}

}  // namespace
}  // namespace rumble::testing
