// The fighter's aim: which opponent an attack goes for, by angle and distance, and the turn and step in
// that take a few frames.
#include "game/level/fighter_aim.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/anim_system.h"
#include "game/level/health_controller.h"
#include "platform/anim.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

// A point `metres` away from the origin at `degrees` to the right of -z (the fighter's facing).
Vec3 at(float degrees, float metres) {
  // Angles run clockwise seen from above: at(90, 1) is (1, 0, 0), at(180, 0.9) is (0, 0, 0.9), and
  // negative angles lie to the left.
  const float a = degrees * kDegToRad;
  return {std::sin(a) * metres, 0, -std::cos(a) * metres};
}

struct AimCase {
  const char* name;
  std::vector<Vec3> opponents;
  Vec3 toward;  // the stick, or the facing
  // An index into opponents, or -1 when nobody qualifies.
  int expect;
};
void PrintTo(const AimCase& c, std::ostream* os) {
  *os << c.name;
}
class PickTarget : public ::testing::TestWithParam<AimCase> {};

TEST_P(PickTarget, TheNearestInsideTheConeWithinReachAndTheStep) {
  // Reach 1.3 plus a step of 0.6; a cone of 65 degrees either side.
  const AimCase& c = GetParam();
  // Uses the default settings, so changing a default moves the edges the table below is built
  // around.
  EXPECT_EQ(pickAimTarget({0, 0, 0}, c.toward, c.opponents, AimSettings{}), c.expect);
}
const Vec3 kFacing{0, 0, -1};
// Reach and step add up to 1.9, so 1.85 is taken and 1.95 is not; 62 degrees is inside the cone
// and 68 outside. Distance decides between 1.0 and 1.6, but 1.21 at 5 degrees beats 1.2 at 50, so
// the angle settles near ties.
INSTANTIATE_TEST_SUITE_P(
    AnglesAndDistances, PickTarget,
    ::testing::Values(AimCase{"NobodyAround", {}, kFacing, -1},
                      AimCase{"StraightAheadInReach", {at(0, 1.0f)}, kFacing, 0},
                      AimCase{"JustOutOfReachIsSteppedTo", {at(0, 1.85f)}, kFacing, 0},
                      AimCase{"BeyondTheStep", {at(0, 1.95f)}, kFacing, -1},
                      AimCase{"InsideTheConesEdge", {at(62, 1.2f)}, kFacing, 0},
                      AimCase{"OutsideTheCone", {at(68, 1.2f)}, kFacing, -1},
                      AimCase{"OnTheLeftToo", {at(-62, 1.2f)}, kFacing, 0},
                      AimCase{"Behind", {at(180, 0.9f)}, kFacing, -1},
                      AimCase{"TheNearerOfTwo", {at(0, 1.6f), at(40, 1.0f)}, kFacing, 1},
                      AimCase{"AboutAsNearTheOneInFront", {at(50, 1.2f), at(5, 1.21f)}, kFacing, 1},
                      AimCase{"TheConeFollowsTheStick", {at(90, 1.2f)}, at(90, 1), 0},
                      AimCase{"AStickAwayFromEveryoneWins", {at(0, 1.0f)}, at(-90, 1), -1},
                      AimCase{"HeightDoesNotCount", {at(0, 1.0f) + Vec3{0, 1.5f, 0}}, kFacing, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class Aim : public ::testing::Test {
 protected:
  void SetUp() override {
    fighter = &world.createObject("Fighter");
    anim = &fighter->addComponent<Animator>();
    aim = &fighter->addComponent<FighterAim>();
    AnimatorSync::setState(*anim, "Idle");
    // A frame spent in Idle first, so that the attack state a test sets next arrives as a change.
    world.frame(kStep);
  }
  GameObject& opponent(Vec3 p) {
    GameObject& o = world.createObject("Opponent");
    o.setTag("Enemy");
    o.setPosition(p);
    // The health component carries isDead, which decides whether this opponent may be aimed at.
    o.addComponent<HealthController>();
    return o;
  }
  float facingError(const GameObject& target) const {
    Vec3 d = target.position() - fighter->position();
    // Only the turn about the vertical counts. The target must not stand directly above or below
    // the fighter, or no direction is left to normalise.
    d.y = 0;
    return angleBetween(fighter->rotation(), Quat::lookRotation(d.normalized()));
  }
  static constexpr double kStep = 1.0 / 60;
  // Owns the objects the three pointers below refer to, so they are valid only as long as it
  // lives.
  World world;
  GameObject* fighter = nullptr;
  Animator* anim = nullptr;
  FighterAim* aim = nullptr;
};

TEST_F(Aim, APunchTurnsAndStepsToTheTargetOverAFewFrames) {
  // At 50 degrees and 1.8 the target is inside the cone but 0.5 beyond reach, so both a turn and a
  // step are needed.
  GameObject& target = opponent(at(50, 1.8f));
  AnimatorSync::setState(*anim, "PunchL");
  std::vector<float> errors;
  for (int i = 0; i < 10; ++i) {
    world.frame(kStep);
    errors.push_back(facingError(target));
  }
  EXPECT_GT(errors[0], 5.0f) << "no snap";
  EXPECT_LT(errors[0], 50.0f);
  // The error may shrink or hold but not grow, which rules out overshooting and swinging back; the
  // small slack absorbs rounding.
  for (std::size_t i = 1; i < errors.size(); ++i) EXPECT_LE(errors[i], errors[i - 1] + 1e-3f);
  // Index 6 is the seventh frame, a little under 0.12 s into the punch.
  EXPECT_LT(errors[6], 0.5f) << "facing it within the turn time";
  Vec3 d = target.position() - fighter->position();
  EXPECT_NEAR(std::hypot(d.x, d.z), aim->settings.reach, 0.02f) << "stepped in to reach, no further";
  EXPECT_TRUE(aim->steering());
  // Walking away from the fight does not turn him while the punch lasts; the next state ends the aim.
  AnimatorSync::setState(*anim, "Idle");
  world.frame(kStep);
  EXPECT_FALSE(aim->steering());
}

TEST_F(Aim, AStickHeldWithNobodyInItsConeWins) {
  const Quat before = fighter->rotation();
  // Straight ahead and in reach, so the facing alone would choose this opponent. The stick points
  // 100 degrees away from it, beyond the cone's 65.
  opponent(at(0, 1.0f));
  aim->stick = at(-100, 1);  // away to the left
  AnimatorSync::setState(*anim, "KickR");
  world.frame(kStep);
  world.frame(kStep);
  EXPECT_FALSE(aim->steering());
  // Compared exactly: the aim must not have touched the rotation at all.
  EXPECT_EQ(fighter->rotation(), before) << "left to the walking, which turns him toward the stick";
}

TEST_F(Aim, TheFallenAreNotAimedAt) {
  GameObject& down = opponent(at(0, 1.0f));
  // The fallen one is nearer and dead ahead, so it would win on distance and angle; only this flag
  // passes the choice on to the other, at 55 degrees and 1.5.
  down.getComponent<HealthController>()->isDead = true;
  GameObject& up = opponent(at(55, 1.5f));
  AnimatorSync::setState(*anim, "Punch");
  world.frame(kStep);
  EXPECT_EQ(aim->target(), &up);
}

}  // namespace
}  // namespace rumble::testing
