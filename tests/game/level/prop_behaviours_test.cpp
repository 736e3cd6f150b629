// The camera that closes in, the spinners, the forward probe and self-removing objects, on the game clock.
#include <gtest/gtest.h>

#include "engine/physics/physics_system.h"
#include "game/level/forward_probe.h"
#include "game/level/level_fixture.h"
#include "game/level/look_at_camera.h"
#include "game/level/spinners.h"
#include "game/level/time_to_live.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

// GoogleTest builds a new fixture for each test, so each one gets an empty world with its clock at
// the start.
class Helpers : public ::testing::Test {
 protected:
  // Counts frames, not game time: with the time scale at 0 the frames still run but the waits do
  // not advance.
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame(kFrame);
  }
  World world;
};

// --- LookAtCamera ----------------------------------------------------------------------------

struct ZoomCase {
  const char* name;
  float startFov;
  // The frame numbers must rise, since the test runs only the difference between one entry and the
  // next.
  std::vector<std::pair<int, float>> fovAfterFrames;  // frames since the first, field of view then
};
void PrintTo(const ZoomCase& c, std::ostream* os) {
  *os << c.name;
}
class Zoom : public Helpers, public ::testing::WithParamInterface<ZoomCase> {};

// The width is tested before each step: while it is above 2, one degree comes off. From 60 the
// first step falls in frame 181 and the 58th in frame 238, which leaves 2. From 2.5 one step is
// still allowed and ends at 1.5; from 2 there is none.
TEST_P(Zoom, UnchangedForThreeSecondsThenOneDegreeAFrameDownToTheFloor) {
  GameObject& player = world.createObject("Player");
  player.setPosition({0, 1, -10});
  GameObject& cam = world.createObject("Camera");
  cam.setPosition({0, 5, 10});
  auto& camera = cam.addComponent<Camera>();
  camera.setFieldOfView(GetParam().startFov);
  cam.addComponent<LookAtCamera>().Player = &player;
  int done = 0;
  for (auto [at, fov] : GetParam().fovAfterFrames) {
    // Frame numbers count from the start, so only those not yet run are added: 180 and then 181
    // means one more frame.
    frames(at - done);
    done = at;
    EXPECT_FLOAT_EQ(camera.fieldOfView(), fov) << "after " << at << " frames";
  }
  // The narrowing must not disturb the aim: at the end the camera still looks straight at the
  // player.
  EXPECT_LT(angleBetween(cam.rotation(), Quat::lookRotation(player.position() - cam.position())), 0.01f);
}

// The first routine starts in frame 1 and falls due 180 frames (3 s) later, in frame 181.
INSTANTIATE_TEST_SUITE_P(
    Camera, Zoom,
    ::testing::Values(ZoomCase{"From60", 60, {{1, 60}, {180, 60}, {181, 59}, {182, 58}, {238, 2}, {400, 2}}},
                      ZoomCase{"HalfDegreesStepOnceMoreBelowTwo", 2.5f, {{181, 1.5f}, {300, 1.5f}}},
                      ZoomCase{"AlreadyAtTheFloor", 2, {{181, 2}, {240, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// 100 frames before the pause and 81 after it make 181, the frame of the first step; the 300 in
// between must not count. No Player is set, as the narrowing works without one.
TEST_F(Helpers, ZoomWaitsHoldWhileTheGameIsPaused) {
  GameObject& cam = world.createObject("Camera");
  auto& camera = cam.addComponent<Camera>();
  cam.addComponent<LookAtCamera>();
  frames(100);
  world.clock().setTimeScale(0);
  frames(300);
  EXPECT_FLOAT_EQ(camera.fieldOfView(), 60) << "nothing narrows while the clock stands";
  world.clock().setTimeScale(1);
  frames(81);
  EXPECT_FLOAT_EQ(camera.fieldOfView(), 59);
}

// --- ObjectRotation and RotationHelper -------------------------------------------------------

struct SpinCase {
  const char* name;
  float speed;
  bool x, y, z, canMove;
  Quat perFrame;  // the turn expected in each frame of 1/60 s
};
void PrintTo(const SpinCase& c, std::ostream* os) {
  *os << c.name;
}
class Spin : public Helpers, public ::testing::WithParamInterface<SpinCase> {};

// The expected turn is built up frame by frame, not as one large turn, because turns about
// different axes do not commute: sixty small X-then-Z steps end elsewhere than 90 degrees of X
// followed by 90 of Z.
TEST_P(Spin, TurnsAboutItsOwnAxesAtItsRate) {
  const SpinCase& c = GetParam();
  GameObject& o = world.createObject("Spinner");
  const Quat start = Quat::angleAxis(30, {1, 1, 0});  // a tilted start shows the turns are local
  o.setRotation(start);
  auto& spin = o.addComponent<ObjectRotation>();
  spin.speed = c.speed;
  spin.x = c.x;
  spin.y = c.y;
  spin.z = c.z;
  spin.canMove = c.canMove;
  Quat expected = start;
  for (int i = 0; i < 60; ++i) {
    world.frame(kFrame);
    // Multiplying on the right applies the step about the object's own axes; on the left it would
    // turn about the world's.
    expected = expected * c.perFrame;
  }
  // The tolerance covers the rounding that builds up over 60 float multiplications.
  EXPECT_LT(angleBetween(o.rotation(), expected), 0.05f);
}

const float kStep = 90.0f / 60;  // degrees in one frame at 90 degrees per second
// Where several axes are on, each product is in the order X, Y, Z, and each later turn is about
// the axes as already turned. At 45 degrees a second one frame turns 0.75 degrees.
INSTANTIATE_TEST_SUITE_P(
    Rotation, Spin,
    ::testing::Values(SpinCase{"QuarterTurnASecondAboutY", 90, false, true, false, true,
                               Quat::angleAxis(kStep, {0, 1, 0})},
                      SpinCase{"StillWhenItMayNotMove", 90, true, true, true, false, Quat{}},
                      SpinCase{"XThenTheNewZ", 90, true, false, true, true,
                               Quat::angleAxis(kStep, {1, 0, 0}) * Quat::angleAxis(kStep, {0, 0, 1})},
                      SpinCase{"AllThreeInOrder", 45, true, true, true, true,
                               Quat::angleAxis(0.75f, {1, 0, 0}) * Quat::angleAxis(0.75f, {0, 1, 0}) *
                                   Quat::angleAxis(0.75f, {0, 0, 1})}),
    [](const auto& info) { return std::string(info.param.name); });

// One second at a multiplier of 3 gives 30 degrees about X, and 10 with the default multiplier, so
// the default must be 1.
TEST_F(Helpers, RotationHelperTurnsTenDegreesASecondTimesItsMultiplier) {
  GameObject& o = world.createObject("Wheel");
  o.addComponent<RotationHelper>().multiplier = 3;
  GameObject& plain = world.createObject("Plain");
  plain.addComponent<RotationHelper>();
  frames(60);
  EXPECT_NEAR(angleBetween(o.rotation(), Quat::angleAxis(30, {1, 0, 0})), 0, 0.05f);
  EXPECT_NEAR(angleBetween(plain.rotation(), Quat::angleAxis(10, {1, 0, 0})), 0, 0.05f);
  world.clock().setTimeScale(0);
  frames(60);
  EXPECT_NEAR(angleBetween(o.rotation(), Quat::angleAxis(30, {1, 0, 0})), 0, 0.05f) << "paused, it stays";
}

// --- RaycastTest -----------------------------------------------------------------------------

struct ProbeCase {
  const char* name;
  Vec3 obstacle;  // centre of a 1 m box; the probe stands at the origin looking along -z
  // A trigger volume reports overlaps but is not solid, so the probe must look through it.
  bool trigger;
  bool logs;
};
void PrintTo(const ProbeCase& c, std::ostream* os) {
  *os << c.name;
}
class Probe : public Helpers, public ::testing::WithParamInterface<ProbeCase> {};

// The line is logged afresh in each frame with something ahead, not once when it appears: five
// frames give five lines.
TEST_P(Probe, LogsEveryFrameWhileSomethingSolidIsWithinTenUnitsAhead) {
  installPhysics(world);
  const ProbeCase& c = GetParam();
  GameObject& box = world.createObject("Obstacle");
  box.setPosition(c.obstacle);
  box.addComponent<BoxCollider>(Vec3{1, 1, 1}, c.trigger);
  world.createObject("Probe").addComponent<RaycastTest>();
  LogCapture log;
  frames(5);
  EXPECT_EQ(log.count("I There is something in front of the object!"), c.logs ? 5 : 0);
}

// The reach is measured to the near face, half a metre before the centre: -9.5 puts it at 9 and is
// seen, -10.6 puts it at 10.1 and is not. The box at x = 2 starts at 1.5, beside the ray. The
// trigger stands at 5, so only its kind can hide it.
INSTANTIATE_TEST_SUITE_P(Ray, Probe,
                         ::testing::Values(ProbeCase{"NearFaceAtNine", {0, 0, -9.5f}, false, true},
                                           ProbeCase{"NearFaceJustPastTen", {0, 0, -10.6f}, false, false},
                                           ProbeCase{"OffTheLine", {2, 0, -5}, false, false},
                                           ProbeCase{"Behind", {0, 0, 5}, false, false},
                                           ProbeCase{"TriggerVolume", {0, 0, -5}, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Helpers, ProbeFollowsItsObjectsTurn) {
  installPhysics(world);
  world.createObject("Wall").setPosition({6, 0, 0});
  // The wall's near face is at x = 5.5, within reach once the probe faces it but off to the side
  // at first.
  world.find("Wall")->addComponent<BoxCollider>(Vec3{1, 3, 3});
  GameObject& probe = world.createObject("Probe");
  probe.addComponent<RaycastTest>();
  LogCapture log;
  frames(2);
  EXPECT_EQ(log.count("There is something"), 0);
  // The probe's direction must be taken from the object's rotation in each frame; one stored at
  // the start would go on missing the wall.
  probe.setRotation(Quat::angleAxis(-90, {0, 1, 0}));  // now facing +x
  frames(2);
  EXPECT_EQ(log.count("There is something"), 2);
}

// --- TimeToLive ------------------------------------------------------------------------------

TEST_F(Helpers, TimeToLiveRemovesItsObjectAfterItsLifetimeAndNotWhilePaused) {
  GameObject& stain = world.createObject("BloodStain");
  world.createObject("Drop", &stain);
  stain.addComponent<TimeToLive>();
  GameObject& wreck = world.createObject("Wreck");
  // 2.5 s are 150 frames from the start: 59 + 1 + 89 reach 149 and the wreck is still there, and
  // one more removes it.
  wreck.addComponent<TimeToLive>(2.5f);
  frames(1);  // both start here
  frames(59);
  EXPECT_NE(world.find("BloodStain"), nullptr) << "one frame short of 1 s";
  world.clock().setTimeScale(0);
  frames(600);
  EXPECT_NE(world.find("BloodStain"), nullptr) << "held by the pause";
  world.clock().setTimeScale(1);
  frames(1);
  // Looked up by name, because the reference to the stain must not be used once the object is
  // removed.
  EXPECT_EQ(world.find("BloodStain"), nullptr);
  EXPECT_EQ(world.find("Drop"), nullptr) << "children go with it";
  EXPECT_NE(world.find("Wreck"), nullptr);
  frames(89);
  EXPECT_NE(world.find("Wreck"), nullptr);
  frames(1);
  EXPECT_EQ(world.find("Wreck"), nullptr);
}

TEST_F(Helpers, TimeToLiveTakesItsLifetimeAtTheStart) {
  GameObject& o = world.createObject("Splash");
  auto& ttl = o.addComponent<TimeToLive>(0.5f);
  frames(1);
  // The wait began in the first frame with 0.5 s, so this change comes too late: the object still
  // goes after 30 frames, not 600.
  ttl.LifeTime = 10;
  frames(30);
  EXPECT_EQ(world.find("Splash"), nullptr);
}

}  // namespace
}  // namespace rumble::testing
