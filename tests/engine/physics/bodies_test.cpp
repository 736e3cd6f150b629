// Rigid bodies (gravity, kinematic and dynamic, the push out of a solid), ray casts, the frozen
// clock and the values that must never reach Bullet.
#include <cmath>
#include <limits>
#include <ostream>

#include "physics_fixture.h"

namespace rumble::testing {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(PhysicsWorld, DynamicBodyFallsAndWritesItsTransformBack) {
  GameObject& crate = object("Crate", {0, 10, 0});
  crate.addComponent<BoxCollider>();
  auto& rb = crate.addComponent<RigidBody>(5.0f);
  GameObject& floating = object("Balloon", {5, 10, 0});
  floating.addComponent<SphereCollider>();
  floating.addComponent<RigidBody>(1.0f).setUseGravity(false);
  settle();
  steps(50);  // one second
  // Semi-implicit Euler: y drops by g*dt^2*n(n+1)/2 = 5.00 m after 50 steps.
  EXPECT_NEAR(crate.position().y, 10 - 9.81f * 0.0004f * 1275, 0.05f);
  EXPECT_NEAR(rb.velocity().y, -9.81f, 0.05f);
  EXPECT_NEAR(floating.position().y, 10, 1e-4f);
}

TEST_F(PhysicsWorld, DynamicBodyRestsOnAStaticFloor) {
  object("Ground", {0, -0.5f, 0}).addComponent<BoxCollider>(Vec3{50, 1, 50});
  GameObject& crate = object("Crate", {0, 3, 0});
  crate.addComponent<BoxCollider>();
  crate.addComponent<RigidBody>(5.0f);
  settle();
  steps(150);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsWorld, KinematicBodyFollowsItsObjectAndIgnoresGravity) {
  GameObject& lift = object("Lift", {0, 0, -5});
  lift.addComponent<BoxCollider>(Vec3{2, 2, 2});
  lift.addComponent<RigidBody>(1.0f, true);
  settle();
  steps(10);
  EXPECT_NEAR(lift.position().y, 0, 1e-5f);
  lift.setPosition({0, 0, -20});
  stepOnce();
  auto hit = physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 100);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 19, 1e-3f);
}

// A kinematic car held inside a solid box is let go: the solver alone moves it out, slowly with
// split impulse and fast without it.
struct PushCase {
  const char* name;
  bool splitImpulse;
  float minSpeed, maxSpeed;
};
void PrintTo(const PushCase& c, std::ostream* os) {
  *os << c.name;
}
struct PushOut : PhysicsWorld, ::testing::WithParamInterface<PushCase> {};

TEST_P(PushOut, ReleasedCarIsPushedOutOfTheSolid) {
  PhysicsSettings s = physics->settings();
  s.splitImpulse = GetParam().splitImpulse;
  physics->setSettings(s);

  GameObject& car = object("Car", {0, 0.5f, 0});
  car.addComponent<BoxCollider>(Vec3{2, 1, 4});
  auto& rb = car.addComponent<RigidBody>(1000.0f, true);
  rb.setUseGravity(false);
  GameObject& hold = object("HoldPoint", {0, 0.5f, 1.5f});
  auto& holdBox = hold.addComponent<BoxCollider>(Vec3{4, 3, 2});  // shallowest along z
  holdBox.setEnabled(false);
  settle();
  steps(5);
  EXPECT_EQ(car.position(), (Vec3{0, 0.5f, 0})) << "a kinematic body stays where it is put";

  rb.setKinematic(false);
  holdBox.setEnabled(true);
  steps(1);
  float peak = 0;
  for (int i = 0; i < 10; ++i) {
    stepOnce();
    peak = std::max(peak, rb.velocity().length());
  }
  EXPECT_LT(car.position().z, -0.01f) << "moved away from the hold point's box";
  EXPECT_GE(peak, GetParam().minSpeed);
  EXPECT_LE(peak, GetParam().maxSpeed);
}

INSTANTIATE_TEST_SUITE_P(Solver, PushOut,
                         ::testing::Values(PushCase{"SplitImpulse", true, 0.0f, 2.0f},
                                           PushCase{"Baumgarte", false, 3.0f, 100.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorld, DynamicBackToKinematicStopsAndFollows) {
  GameObject& car = object("Car", {0, 5, 0});
  car.addComponent<BoxCollider>();
  auto& rb = car.addComponent<RigidBody>(1.0f);
  settle();
  steps(10);
  const float y = car.position().y;
  ASSERT_LT(y, 5.0f);
  rb.setKinematic(true);
  steps(10);
  EXPECT_EQ(car.position().y, y);
  car.setPosition({3, 1, 0});
  rb.setKinematic(false);
  steps(1);
  EXPECT_NEAR(car.position().x, 3, 1e-4f);
  EXPECT_GT(rb.velocity().y, -0.25f) << "a released body starts at rest";
}

// A car's panels are part of its body: letting it go must not make it push itself away.
TEST_F(PhysicsWorld, ChildCollidersArePartOfTheBody) {
  GameObject& car = object("Car", {0, 0, 0});
  car.addComponent<BoxCollider>(Vec3{2, 1, 4});
  auto& rb = car.addComponent<RigidBody>(1000.0f, true);
  rb.setUseGravity(false);
  GameObject& panel = world.createObject("Panel", &car);
  panel.setLocalPosition({0, 0, 1});
  panel.addComponent<BoxCollider>(Vec3{2, 1, 2});
  settle();
  steps(2);
  rb.setKinematic(false);
  steps(20);
  EXPECT_LT(rb.velocity().length(), 1e-3f);
  EXPECT_LT(car.position().length(), 1e-3f);
  // The panel sticks out 1 unit beyond the car's own box along +z: a ray from there meets it.
  auto hit = physics::raycast(world, {0, 0, 5}, {0, 0, -1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->owner().name(), "Panel");
  EXPECT_NEAR(hit->distance, 3, 1e-3f);
}

// The throw: the car's own box is off for good, its inner box (a child) is what the world meets.
// Released inside the hold point's box it is pushed out, flies, and lands on the ground.
TEST_F(PhysicsWorld, ThrownCarFliesOnItsInnerColliderAndLands) {
  PhysicsSettings s = physics->settings();
  s.splitImpulse = false;
  physics->setSettings(s);
  object("Ground", {0, -0.5f, 0}).addComponent<BoxCollider>(Vec3{100, 1, 100});
  GameObject& car = object("Car", {0, 1, 0});
  car.addComponent<BoxCollider>(Vec3{4.5f, 1.5f, 2}).setEnabled(false);
  auto& rb = car.addComponent<RigidBody>(1000.0f, true);
  GameObject& inner = world.createObject("Collider", &car);
  inner.addComponent<BoxCollider>(Vec3{4.3f, 1.3f, 1.8f}).setCenter({0, 0.7f, 0});
  GameObject& hold = object("HoldPoint", {0, 1.7f, 1.5f});
  auto& holdBox = hold.addComponent<BoxCollider>(Vec3{5, 2, 2});
  holdBox.setEnabled(false);
  settle();
  steps(5);
  ASSERT_EQ(car.position(), (Vec3{0, 1, 0})) << "held: kinematic";

  rb.setKinematic(false);
  holdBox.setEnabled(true);
  float fastest = 0;
  for (int i = 0; i < 15; ++i) {  // the hold point's box is on for 0.3 s
    stepOnce();
    fastest = std::max(fastest, rb.velocity().length());
  }
  holdBox.setEnabled(false);
  steps(150);
  EXPECT_GT(fastest, 2.0f) << "pushed out hard enough to fly";
  EXPECT_LT(car.position().z, -1.0f) << "away from the hold point";
  // Resting on the inner box, whose bottom is 0.05 above the car's origin.
  EXPECT_NEAR(car.position().y, -0.05f, 0.1f);
}

TEST_F(PhysicsWorld, RequestedVelocityMovesADynamicBody) {
  GameObject& ball = object("Ball", {0, 0, 0});
  ball.addComponent<SphereCollider>();
  auto& rb = ball.addComponent<RigidBody>(1.0f);
  rb.setUseGravity(false);
  settle();
  rb.setVelocity({5, 0, 0});
  steps(50);
  EXPECT_NEAR(ball.position().x, 5, 0.01f);
}

// --- ray casts ---------------------------------------------------------------------------------

struct RayCase {
  const char* name;
  float faceDistance;  // where the obstacle's near face stands ahead of the ray
  bool hit;
};
void PrintTo(const RayCase& c, std::ostream* os) {
  *os << c.name;
}
struct RayAhead : PhysicsWorld, ::testing::WithParamInterface<RayCase> {};

TEST_P(RayAhead, FindsTheFirstSolidWithinTenUnits) {
  const RayCase& c = GetParam();
  GameObject& probe = object("Probe", {1, 2, 3});
  probe.setRotation(Quat::angleAxis(90, {0, 1, 0}));  // forward is now -x
  // A trigger nearer than the obstacle must not stop the ray.
  object("Mist", {1 - 5, 2, 3}).addComponent<SphereCollider>(1.0f, true);
  GameObject& wall = object("Wall", probe.position() + probe.forward() * (c.faceDistance + 0.5f));
  wall.addComponent<BoxCollider>();
  settle();
  auto hit = physics::raycast(world, probe.position(), probe.forward(), 10);
  ASSERT_EQ(hit.has_value(), c.hit);
  if (c.hit) {
    EXPECT_NEAR(hit->distance, c.faceDistance, 1e-3f);
    EXPECT_EQ(&hit->collider->owner(), &wall);
    EXPECT_NEAR(hit->normal.x, 1, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, RayAhead,
                         ::testing::Values(RayCase{"At9_9", 9.9f, true}, RayCase{"At10_1", 10.1f, false},
                                           RayCase{"Close", 0.5f, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorld, RayCastSeesTheSceneAsItIsNow) {
  GameObject& wall = object("Wall", {0, 0, -5});
  auto& box = wall.addComponent<BoxCollider>();
  auto& other = object("Post", {3, 0, -5}).addComponent<CapsuleCollider>();
  other.setLayer(kLayerGround);
  // No frame has run: colliders and moves made this frame count.
  ASSERT_TRUE(physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 10));
  wall.setPosition({0, 0, -30});
  EXPECT_FALSE(physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 10));
  wall.setPosition({0, 0, -5});
  box.setEnabled(false);
  EXPECT_FALSE(physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 10));
  // The mask picks layers.
  EXPECT_TRUE(physics::raycast(world, {3, 0, 0}, {0, 0, -1}, 10, kLayerGround));
  EXPECT_FALSE(physics::raycast(world, {3, 0, 0}, {0, 0, -1}, 10, kLayerDefault));
}

TEST_F(PhysicsWorld, RayCastHitsTheRightColliderOfACompoundBody) {
  GameObject& car = object("Car", {0, 0, -10});
  car.addComponent<BoxCollider>(Vec3{1, 1, 1});
  auto& roof = car.addComponent<SphereCollider>(0.5f);
  roof.setCenter({0, 2, 0});
  car.addComponent<RigidBody>(1.0f, true);
  settle();
  stepOnce();
  auto hit = physics::raycast(world, {0, 2, 0}, {0, 0, -1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &roof);
  EXPECT_NEAR(hit->distance, 9.5f, 1e-3f);
}

// Scale reaches the shapes: of a lone collider, and of a body's collider sitting off its origin.
struct ScaleCase {
  const char* name;
  bool body;
  Vec3 centre;
};
void PrintTo(const ScaleCase& c, std::ostream* os) {
  *os << c.name;
}
struct Scaled : PhysicsWorld, ::testing::WithParamInterface<ScaleCase> {};

TEST_P(Scaled, ObjectScaleGrowsTheCollider) {
  const ScaleCase& c = GetParam();
  GameObject& wall = object("Wall", Vec3{0, 0, -10} - c.centre);
  wall.addComponent<BoxCollider>().setCenter(c.centre);
  if (c.body) wall.addComponent<RigidBody>(1.0f, true);
  settle();
  stepOnce();
  auto before = physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 20);
  ASSERT_TRUE(before);
  EXPECT_NEAR(before->distance, 9.5f, 1e-3f);
  wall.setLocalScale({1, 1, 4});
  wall.setPosition({0, 0, -10});
  stepOnce();
  auto after = physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 20);
  ASSERT_TRUE(after);
  // Box middle at -10 + 4 * centre.z, half depth 2.
  EXPECT_NEAR(after->distance, 10 - 4 * c.centre.z - 2, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Owners, Scaled,
                         ::testing::Values(ScaleCase{"LoneCollider", false, {}},
                                           ScaleCase{"LoneColliderOffCentre", false, {0, 0, 0.5f}},
                                           ScaleCase{"Body", true, {}},
                                           ScaleCase{"BodyOffCentre", true, {0, 0, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A probe on an object with its own collider looks past it, as a ray from inside sees no surface.
TEST_F(PhysicsWorld, RayFromInsideAColliderSeesWhatIsAhead) {
  object("Self", {0, 0, 0}).addComponent<CapsuleCollider>();
  object("Crate", {0, 0, 0}).addComponent<BoxCollider>(Vec3{2, 2, 2});
  EXPECT_FALSE(physics::raycast(world, {0, 0.1f, 0}, {0, 0, -1}, 10));
  object("Wall", {0, 0, -6}).addComponent<BoxCollider>();
  auto hit = physics::raycast(world, {0, 0.1f, 0}, {0, 0, -1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->owner().name(), "Wall");
}

// A collider that moves with its object (no body) pushes a dynamic body out of its way.
TEST_F(PhysicsWorld, MovedColliderPushesADynamicBody) {
  object("Ground", {0, -0.5f, 0}).addComponent<BoxCollider>(Vec3{50, 1, 50});
  GameObject& crate = object("Crate", {0, 0.5f, 0});
  crate.addComponent<BoxCollider>();
  crate.addComponent<RigidBody>(1.0f);
  GameObject& pusher = object("Pusher", {-2, 1, 0});
  pusher.addComponent<BoxCollider>(Vec3{1, 2, 2});
  settle();
  steps(10);
  for (int i = 0; i < 50; ++i) {
    pusher.setPosition({-2 + 0.04f * static_cast<float>(i), 1, 0});  // 2 m/s
    stepOnce();
  }
  // The pusher's face ends at x = 0.46; the crate is shoved ahead of it.
  EXPECT_GT(crate.position().x, 0.9f);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.1f);
}

// --- the frozen clock --------------------------------------------------------------------------

TEST_F(PhysicsWorld, TimeScaleZeroFreezesPhysics) {
  GameObject& crate = object("Crate", {0, 10, 0});
  crate.addComponent<BoxCollider>(Vec3{1, 1, 1}, true);
  crate.addComponent<RigidBody>(1.0f);
  auto& rec = crate.addComponent<ContactRecorder>();
  object("Ghost", {0, 10, 0}).addComponent<BoxCollider>();
  settle();
  steps(5);
  const Vec3 at = crate.position();
  const auto stepsBefore = physics->stats().steps;
  const int contactsBefore = rec.stays;
  world.clock().setTimeScale(0);
  for (int i = 0; i < 120; ++i) world.frame(kDt);
  EXPECT_EQ(physics->stats().steps, stepsBefore);
  EXPECT_EQ(crate.position(), at);
  EXPECT_EQ(rec.stays, contactsBefore);
  world.clock().setTimeScale(1);
  steps(1);
  EXPECT_LT(crate.position().y, at.y);
}

// --- refused values ----------------------------------------------------------------------------

enum class Bad { Position, Scale, FarAway, BoxSize, SphereRadius, Centre };
struct BadCase {
  const char* name;
  Bad what;
  const char* logPart;
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}
struct Refused : PhysicsWorld, ::testing::WithParamInterface<BadCase> {};

// The bad value is refused with an error line; Bullet keeps the last good state.
TEST_P(Refused, NonFiniteValuesNeverReachBullet) {
  LogCapture logs;
  GameObject& wall = object("Wall", {0, 0, -5});
  auto& box = wall.addComponent<BoxCollider>();
  auto& ball = object("Ball", {3, 0, -5}).addComponent<SphereCollider>();
  settle();
  stepOnce();
  switch (GetParam().what) {
    case Bad::Position:
      wall.setPosition({kNaN, 0, -5});
      break;
    case Bad::Scale:
      wall.setLocalScale({1, kInf, 1});
      break;
    case Bad::FarAway:
      wall.setPosition({0, 0, -1e9f});
      break;
    case Bad::BoxSize:
      box.setSize({1, kNaN, 1});
      break;
    case Bad::SphereRadius:
      ball.setRadius(kInf);
      break;
    case Bad::Centre:
      box.setCenter({kInf, 0, 0});
      break;
  }
  steps(3);
  EXPECT_TRUE(logs.saw(GetParam().logPart)) << ::testing::PrintToString(logs.errors);
  EXPECT_LE(logs.errors.size(), 1u) << "one line, not one per step";
  auto hit = physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_TRUE(physics::raycast(world, {3, 0, 0}, {0, 0, -1}, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Values, Refused,
    ::testing::Values(BadCase{"Position", Bad::Position, "refused a non-finite or far-off transform on Wall"},
                      BadCase{"Scale", Bad::Scale, "refused a non-finite or far-off transform on Wall"},
                      BadCase{"FarAway", Bad::FarAway, "refused a non-finite or far-off transform on Wall"},
                      BadCase{"BoxSize", Bad::BoxSize, "refused a bad size"},
                      BadCase{"SphereRadius", Bad::SphereRadius, "refused a bad radius"},
                      BadCase{"Centre", Bad::Centre, "refused a non-finite centre"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorld, BadRaysAndSettingsAreRefused) {
  LogCapture logs;
  object("Wall", {0, 0, -5}).addComponent<BoxCollider>();
  EXPECT_FALSE(physics::raycast(world, {0, 0, 0}, {0, kNaN, -1}, 10));
  EXPECT_FALSE(physics::raycast(world, {kInf, 0, 0}, {0, 0, -1}, 10));
  EXPECT_FALSE(physics::raycast(world, {0, 0, 0}, {0, 0, -1}, kNaN));
  EXPECT_EQ(logs.errors.size(), 3u);
  // Quietly empty: no direction, no length. An endless ray is a long one.
  EXPECT_FALSE(physics::raycast(world, {0, 0, 0}, {0, 0, 0}, 10));
  EXPECT_FALSE(physics::raycast(world, {0, 0, 0}, {0, 0, -1}, 0));
  EXPECT_TRUE(physics::raycast(world, {0, 0, 0}, {0, 0, -1}, kInf));
  PhysicsSettings s;
  s.gravity = {0, kNaN, 0};
  physics->setSettings(s);
  EXPECT_EQ(physics->settings().gravity, (Vec3{0, -9.81f, 0}));
  EXPECT_EQ(logs.errors.size(), 4u);
}

// A body flung beyond the world's range is stopped instead of feeding Bullet garbage.
TEST_F(PhysicsWorld, RunawayBodyIsStopped) {
  LogCapture logs;
  GameObject& shot = object("Shot", {0, 0, 0});
  shot.addComponent<SphereCollider>();
  auto& rb = shot.addComponent<RigidBody>(1.0f);
  rb.setUseGravity(false);
  settle();
  rb.setVelocity({0, 0, 1e9f});
  steps(3);
  EXPECT_TRUE(logs.saw("left the world"));
  EXPECT_TRUE(shot.position().isFinite());
  EXPECT_LE(std::fabs(shot.position().z), 1e6f);
}

}  // namespace
}  // namespace rumble::testing
