// The special attack's own show, and the follow camera over a carried car.
#include <gtest/gtest.h>

#include "content/level_parts.h"
#include "engine/anim/anim_system.h"
#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "game/level/special_effect.h"
#include "platform/anim.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

constexpr double kStep = 1.0 / 60;

// The frame count is rounded, not cut off: 0.1 s divided by 1/60 may come out just under 6, and
// cutting would drop a frame.
void run(World& world, double seconds) {
  for (long i = 0, n = std::lround(seconds / kStep); i < n; ++i) world.frame(kStep);
}

TEST(SpecialAttack, ItsStartSpreadsARingTrailsSparksAndPlaysItsSound) {
  World world;
  GameObject& fighter = world.createObject("Fighter");
  fighter.setPosition({3, 0, -2});
  auto& anim = fighter.addComponent<Animator>();
  // The effect is set off by entering the Special state, so the fighter first spends some frames
  // in another one; that also shows that no ring appears while idle.
  AnimatorSync::setState(anim, "Idle");
  auto& fx = fighter.addComponent<SpecialAttackEffect>();
  fx.ring = content::shockRingTemplate();
  fx.sound = &world.createObject("Sound", &fighter).addComponent<AudioSource>("special");
  GameObject& trail = world.createObject("Trail", &fighter);
  // Off at the start, so that finding it on below shows that the attack lit it.
  trail.setActive(false);
  fx.trail = &trail;
  run(world, 0.1);
  EXPECT_EQ(world.find("ShockRing"), nullptr);

  AnimatorSync::setState(anim, "Special");
  world.frame(kStep);
  EXPECT_EQ(fx.times(), 1);
  GameObject* ring = world.find("ShockRing");
  ASSERT_NE(ring, nullptr);
  // Only the distance along the ground is measured; the ring's height is left open.
  EXPECT_LT(std::hypot(ring->position().x - 3, ring->position().z + 2), 1e-4f) << "at his feet";
  EXPECT_TRUE(trail.activeSelf());
  EXPECT_TRUE(fx.sound->isPlaying());
  // Size and opacity are taken in the ring's first frame, as the measure for its spread and fade
  // 0.2 s later. The pointer is used only while the ring lives; afterwards the test looks it up by
  // name.
  const float first = ring->localScale().x;
  const float alpha = ring->getComponent<MeshRenderer>()->color.a;
  run(world, 0.2);
  EXPECT_GT(ring->localScale().x, 2 * first) << "it spreads";
  EXPECT_LT(ring->getComponent<MeshRenderer>()->color.a, alpha) << "and fades";
  run(world, 0.2);  // the state lasts: one ring, not one a frame
  EXPECT_EQ(fx.times(), 1);
  AnimatorSync::setState(anim, "Idle");
  // Leaving the state must put the trail out, and by now the ring has had 0.7 s to spread and
  // remove itself.
  run(world, 0.3);
  EXPECT_FALSE(trail.activeSelf());
  EXPECT_EQ(world.find("ShockRing"), nullptr) << "gone once spread";
}

// While a car is carried the camera rises and pulls back, and the fighter and the two opponents near him
// stay on the screen.
TEST(FollowCamera, OverACarriedCarItRisesAndKeepsTheFighterAndTheNearestOpponentsInView) {
  World world;
  GameObject& hudObject = world.createObject("HUD");
  auto& hud = hudObject.addComponent<Hudscript>();
  GameObject& fighter = world.createObject("Fighter");
  fighter.setTag("Player");
  std::vector<GameObject*> opponents;
  // Two opponents stand about 7 and 8 m from the fighter and the third 30 m away. Only the near
  // two must stay in view; the far one is there so that it cannot draw the framing towards itself
  // unnoticed.
  for (Vec3 at : {Vec3{-3.5f, 0, -6}, Vec3{4, 0, -7}, Vec3{0, 0, -30}}) {
    GameObject& o = world.createObject("Opponent");
    o.setTag("Enemy");
    o.setPosition(at);
    o.addComponent<HealthController>();
    opponents.push_back(&o);
  }
  GameObject& cam = world.createObject("Main Camera");
  cam.addComponent<Camera>().setFieldOfView(55);
  auto& follow = cam.addComponent<FollowCamera>();
  follow.target = &fighter;
  // Time for the camera to settle, so that the position copied next is a steady one to compare
  // with.
  run(world, 2);
  const Vec3 following = cam.position();

  // The flag alone tells the camera that a car is carried; no car is needed in the scene.
  hud.carIsLifted = true;
  run(world, 3);
  EXPECT_GT(follow.carrying(), 0.95f);
  EXPECT_GT(cam.position().y, following.y + 0.5f) << "it rises";
  EXPECT_GT(distance(cam.position(), fighter.position()), distance(following, fighter.position()) + 2)
      << "and pulls back";
  const Vec2 screen{1280, 720};
  // The points are 1 m above the ground, so it is the bodies and not the feet that must be on the
  // screen.
  for (Vec3 p : {fighter.position() + Vec3{0, 1, 0}, opponents[0]->position() + Vec3{0, 1, 0},
                 opponents[1]->position() + Vec3{0, 1, 0}}) {
    const std::optional<Vec2> at = ui::worldToScreen(world, p, screen);
    // The projection may give no point at all, and reading an empty optional is undefined, so the
    // test stops here in that case.
    ASSERT_TRUE(at);
    EXPECT_GT(at->x, 0);
    EXPECT_LT(at->x, screen.x);
    EXPECT_GT(at->y, 0);
    EXPECT_LT(at->y, screen.y);
  }
  hud.carIsLifted = false;
  run(world, 4);
  // The blend must run all the way back, or the camera would stay a little high and far after each
  // carry.
  EXPECT_LT(follow.carrying(), 0.05f);
  EXPECT_LT(distance(cam.position(), following), 0.1f) << "back where it follows from";
}

}  // namespace
}  // namespace rumble::testing
