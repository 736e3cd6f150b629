// Agents on a built mesh: walking round obstacles, stopping, switching on and off, pausing.
#include <cmath>

#include "nav_fixture.h"

namespace rumble::testing {
namespace {

using Kind = NavSurface::Kind;

TEST_F(NavTest, AgentWalksRoundAWallToItsDestination) {
  ground();
  obstacle({0, 0, 0}, {1, 2, 12});  // a wall across the direct line, x in [-0.5, 0.5], z in [-6, 6]
  NavAgent& a = agent({-5, 0, 0});
  a.setDestination({5, 0, 0});

  float widest = 0;
  bool facedMotion = false;
  for (int i = 0; i < 60 * 12; ++i) {
    world.frame(1.0 / 60);
    Vec3 p = a.gameObject().position();
    // The mesh keeps 0.5 clear of the wall, so the agent's body (radius 0.4) never touches it.
    const float gapX = std::max(std::fabs(p.x) - 0.5f, 0.0f), gapZ = std::max(std::fabs(p.z) - 6.0f, 0.0f);
    EXPECT_GE(std::sqrt(gapX * gapX + gapZ * gapZ), 0.4f) << "touching the wall at " << p.x << "," << p.z;
    widest = std::max(widest, std::fabs(p.z));
    Vec3 v = a.velocity();
    if (Vec3{v.x, 0, v.z}.length() > 2.0f &&
        dot(a.gameObject().forward(), Vec3{v.x, 0, v.z}.normalized()) > 0.95f)
      facedMotion = true;
  }
  EXPECT_GT(widest, 6.0f);
  EXPECT_LT(flat(a.gameObject().position(), {5, 0, 0}), 0.3f);
  EXPECT_NEAR(a.gameObject().position().y, 0.0f, 0.25f);
  EXPECT_LT(a.remainingDistance(), 0.3f);
  EXPECT_TRUE(facedMotion);
  EXPECT_EQ(nav->stats().builds, 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(NavTest, ChasedTargetThatSlidesBehindAWallIsStillReached) {
  // The destination moves a little every frame, as an opponent's chase of the fighter does, and passes
  // behind a wall, where sliding the path's end is blocked and a new plan is needed.
  ground();
  obstacle({0, 0, 0}, {1, 2, 8});
  NavAgent& a = agent({-6, 0, -8});
  Vec3 target{-6, 0, 0};
  for (int i = 0; i < 60 * 8; ++i) {
    if (target.x < 6) target.x += 2.0f / 60;
    a.setDestination(target);
    world.frame(1.0 / 60);
  }
  EXPECT_LT(flat(a.gameObject().position(), target), 0.5f);
}

TEST_F(NavTest, StoppedAgentHaltsAndANewDestinationMovesItAgain) {
  ground();
  NavAgent& a = agent({-8, 0, 0});
  a.setDestination({8, 0, 0});
  run(1.0);
  const Vec3 at = a.gameObject().position();
  ASSERT_GT(at.x, -7.0f);
  a.stop();
  run(2.0);
  EXPECT_LT(distance(a.gameObject().position(), at), 0.02f);
  EXPECT_EQ(a.velocity(), Vec3{});
  EXPECT_TRUE(a.isStopped());

  a.setDestination({8, 0, 0});
  run(6.0);
  EXPECT_LT(flat(a.gameObject().position(), {8, 0, 0}), 0.3f);
}

TEST_F(NavTest, StoppingDistanceHaltsShortOfTheDestination) {
  ground();
  NavAgent& a = agent({-10, 0, 0});
  a.stoppingDistance = 2.0f;
  a.setDestination({8, 0, 0});
  run(8.0);
  const float d = flat(a.gameObject().position(), {8, 0, 0});
  EXPECT_GT(d, 1.5f);
  EXPECT_LT(d, 2.3f);
  // A destination that stays within reach keeps it standing; one that moves off starts it again.
  const Vec3 held = a.gameObject().position();
  a.setDestination({7.5f, 0, 0});
  run(1.0);
  EXPECT_LT(distance(a.gameObject().position(), held), 0.05f);
  a.setDestination({8, 0, 10});
  run(6.0);
  EXPECT_LT(flat(a.gameObject().position(), {8, 0, 10}), 2.3f);
}

struct OffMeshCase {
  const char* name;
  Vec3 destination;
  Vec3 expected;  // nearest point of the mesh, worked out from the boxes and the 0.5 clearance
};
void PrintTo(const OffMeshCase& c, std::ostream* os) {
  *os << c.name;
}

class NavOffMesh : public NavTest, public ::testing::WithParamInterface<OffMeshCase> {};

TEST_P(NavOffMesh, DestinationOffTheMeshGoesToTheNearestPoint) {
  ground(10);                      // walkable x, z in [-9.5, 9.5] once the edge clearance is kept
  obstacle({0, 0, 3}, {4, 3, 2});  // a parked van: blocked x in [-2.5, 2.5], z in [1.5, 4.5]
  NavAgent& a = agent({0, 0, -6});
  a.setDestination(GetParam().destination);
  run(10.0);
  const Vec3 end = a.gameObject().position();
  auto nearest = nav->nearestPoint(GetParam().destination);
  ASSERT_TRUE(nearest.has_value());
  EXPECT_LT(flat(end, *nearest), 0.25f) << "ended at " << end.x << "," << end.z;
  // The mesh's edge lies within a cell or two of the ideal clearance line.
  EXPECT_LT(flat(*nearest, GetParam().expected), 0.6f) << "nearest " << nearest->x << "," << nearest->z;
}

INSTANTIATE_TEST_SUITE_P(Cases, NavOffMesh,
                         ::testing::Values(OffMeshCase{"InsideAnObstacle", {0, 0, 2.2f}, {0, 0, 1.5f}},
                                           OffMeshCase{"PastTheGroundsEdge", {30, 0, -3}, {9.5f, 0, -3}},
                                           OffMeshCase{"HighAboveTheGround", {-4, 25, -4}, {-4, 0, -4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTest, DestinationOnAnotherIslandGoesToTheNearestReachablePoint) {
  surface(Kind::Ground, {-5, -0.5f, 0}, {10, 1, 10});  // walkable x up to -0.5
  surface(Kind::Ground, {6, -0.5f, 0}, {8, 1, 10});    // across a 2 m gap
  NavAgent& a = agent({-8, 0, 2});
  for (int i = 0; i < 60 * 6; ++i) {
    a.setDestination({6, 0, 0});  // asked every frame, as a chase does
    world.frame(1.0 / 60);
  }
  EXPECT_LT(flat(a.gameObject().position(), {-0.5f, 0, 0}), 0.6f);
}

struct SwitchCase {
  const char* name;
  void (*off)(NavAgent&);
  void (*on)(NavAgent&);
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

class NavSwitch : public NavTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(NavSwitch, DisabledAgentStandsAndEnabledOneWalks) {
  ground();
  NavAgent& a = agent({-8, 0, 0});
  GetParam().off(a);
  a.setDestination({8, 0, 0});
  run(2.0);
  EXPECT_EQ(a.gameObject().position(), (Vec3{-8, 0, 0}));
  EXPECT_EQ(a.velocity(), Vec3{});

  GetParam().on(a);
  run(6.0);
  EXPECT_LT(flat(a.gameObject().position(), {8, 0, 0}), 0.3f);

  // Switched off mid-walk, it stays where it was.
  a.setDestination({-8, 0, 0});
  run(1.0);
  GetParam().off(a);
  const Vec3 at = a.gameObject().position();
  run(2.0);
  EXPECT_EQ(a.gameObject().position(), at);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavSwitch,
                         ::testing::Values(SwitchCase{"Component", [](NavAgent& a) { a.setEnabled(false); },
                                                      [](NavAgent& a) { a.setEnabled(true); }},
                                           SwitchCase{"Object",
                                                      [](NavAgent& a) { a.gameObject().setActive(false); },
                                                      [](NavAgent& a) { a.gameObject().setActive(true); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavTest, TimeScaleZeroFreezesAgents) {
  ground();
  NavAgent& a = agent({-8, 0, 0});
  a.setDestination({8, 0, 8});
  run(1.0);
  const Vec3 at = a.gameObject().position();
  const Quat facing = a.gameObject().rotation();
  world.clock().setTimeScale(0);
  a.setDestination({8, 0, -8});  // a request during the pause waits for time to run again
  run(3.0);
  EXPECT_EQ(a.gameObject().position(), at);
  EXPECT_EQ(a.gameObject().rotation(), facing);
  world.clock().setTimeScale(1);
  run(8.0);
  EXPECT_LT(flat(a.gameObject().position(), {8, 0, -8}), 0.3f);
}

TEST_F(NavTest, MovedByHandTheAgentWalksOnFromTheNewPlace) {
  ground();
  NavAgent& a = agent({-8, 0, -8});
  a.setDestination({8, 0, 8});
  run(1.0);
  a.gameObject().setPosition({8, 0, -8});
  world.frame(1.0 / 60);
  EXPECT_LT(flat(a.gameObject().position(), {8, 0, -8}), 0.2f);
  run(5.0);
  EXPECT_LT(flat(a.gameObject().position(), {8, 0, 8}), 0.3f);
}

TEST_F(NavTest, AnAgentFarOffTheMeshStandsUntilMovedOntoIt) {
  // The walker's destination, far off the ground, is found by the widest search; the stray stands on
  // that very point in the same frame and must not join the crowd by it.
  ground();
  const Vec3 far{60, 0, 0};
  NavAgent& walker = agent({-5, 0, 0});
  walker.setDestination(far);
  NavAgent& stray = agent(far, "Stray");
  stray.setDestination({0, 0, 0});
  run(1.0);
  EXPECT_EQ(stray.gameObject().position(), far);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Stray"), std::string::npos) << warnings[0];

  stray.gameObject().setPosition({5, 0, 5});
  run(4.0);
  EXPECT_LT(flat(stray.gameObject().position(), {0, 0, 0}), 0.3f);
  EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(NavTest, ManyAgentsReachTheirGoalsWhenOneIsRemovedOnTheWay) {
  ground();
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 5; ++i) {
    agents.push_back(&agent({-10, 0, -8.0f + 4 * i}, "Walker" + std::to_string(i)));
    agents.back()->setDestination({10, 0, -8.0f + 4 * i});
  }
  run(1.0);
  world.destroy(agents[1]->gameObject());
  world.frame(1.0 / 60);
  agents.erase(agents.begin() + 1);
  run(8.0);
  for (auto* a : agents)
    EXPECT_LT(flat(a->gameObject().position(), a->destination()), 0.4f) << a->gameObject().name();
}

TEST_F(NavTest, AgentsJoiningPastTheCrowdsSizeKeepEveryoneWalking) {
  ground(40);
  std::vector<NavAgent*> agents;
  auto add = [&](int i) {
    const float z = -35.0f + static_cast<float>(i);
    agents.push_back(&agent({-30, 0, z}, "Walker" + std::to_string(i)));
    agents.back()->setDestination({30, 0, z});
  };
  for (int i = 0; i < 10; ++i) add(i);
  run(2.0);
  for (int i = 10; i < 70; ++i) add(i);  // the crowd has to grow under the first ten
  run(25.0);
  int arrived = 0;
  for (auto* a : agents) arrived += flat(a->gameObject().position(), a->destination()) < 0.5f;
  EXPECT_EQ(arrived, 70);
}

TEST_F(NavTest, SpeedAndTurningFollowTheAgentsSettings) {
  ground();
  NavAgent& turning = agent({-10, 0, -5}, "Turning");
  NavAgent& fixed = agent({-10, 0, 5}, "Fixed");
  fixed.updateRotation = false;
  for (NavAgent* a : {&turning, &fixed}) {
    a->speed = 1.0f;
    a->setDestination({10, 0, a->gameObject().position().z});
  }
  run(2.0);
  EXPECT_NEAR(turning.velocity().length(), 1.0f, 0.05f);
  EXPECT_GT(dot(turning.gameObject().forward(), {1, 0, 0}), 0.99f);
  EXPECT_EQ(fixed.gameObject().rotation(), Quat{});

  turning.speed = 3.0f;
  turning.settingsChanged();
  run(1.0);
  EXPECT_NEAR(turning.velocity().length(), 3.0f, 0.1f);

  // A chaser sets its destination every frame; a speed written in between, with no settingsChanged, goes
  // with the next one.
  turning.speed = 2.0f;
  for (int i = 0; i < 60; ++i) {
    turning.setDestination({10, 0, -5});
    world.frame(1.0 / 60);
  }
  EXPECT_NEAR(turning.velocity().length(), 2.0f, 0.1f);
}

TEST_F(NavTest, AgentWithoutSurfacesStandsUntilGroundIsMarked) {
  NavAgent& a = agent({-5, 0, 0});
  a.setDestination({5, 0, 0});
  run(1.0);
  EXPECT_EQ(a.gameObject().position(), (Vec3{-5, 0, 0}));
  EXPECT_FALSE(nav->hasMesh());
  EXPECT_EQ(nav->stats().builds, 0);
  EXPECT_TRUE(errors.empty());

  ground();  // content marked late still counts
  run(5.0);
  EXPECT_LT(flat(a.gameObject().position(), {5, 0, 0}), 0.3f);
  EXPECT_EQ(nav->stats().builds, 1);  // and frames with the same surfaces build nothing more
}

// A scene whose agents are still switched off (opponents before the briefing ends) has its mesh by the
// end of its load, so setting off later costs play no build; a scene without agents builds nothing.
TEST_F(NavTest, AScenesMeshIsBuiltWhileItLoads) {
  world.registerScene("Street", [this](World&) {
    ground();
    agent({-5, 0, 0}).setEnabled(false);
  });
  world.registerScene("Menu", [this](World&) { ground(); });
  ASSERT_TRUE(world.loadSceneNow("Menu"));
  EXPECT_EQ(nav->stats().builds, 0);
  ASSERT_TRUE(world.loadSceneNow("Street"));
  EXPECT_TRUE(nav->hasMesh());
  EXPECT_EQ(nav->stats().builds, 1);
  NavAgent* a = world.findObjectOfType<NavAgent>();
  ASSERT_NE(a, nullptr);
  a->setEnabled(true);
  a->setDestination({5, 0, 0});
  run(5.0);
  EXPECT_LT(flat(a->gameObject().position(), {5, 0, 0}), 0.3f);
  EXPECT_EQ(nav->stats().builds, 1);
}

struct FailedBuildCase {
  const char* name;
  void (*mark)(NavTest&);
};
void PrintTo(const FailedBuildCase& c, std::ostream* os) {
  *os << c.name;
}

class NavFailedBuild : public NavTest, public ::testing::WithParamInterface<FailedBuildCase> {};

TEST_P(NavFailedBuild, LogsOneErrorAndAgentsStandStill) {
  GetParam().mark(*this);
  NavAgent& a = agent({0.1f, 0, 0.1f});
  a.setDestination({5, 0, 5});
  run(3.0);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("navigation: the mesh build failed"), std::string::npos) << errors[0];
  EXPECT_EQ(a.gameObject().position(), (Vec3{0.1f, 0, 0.1f}));
  EXPECT_EQ(a.velocity(), Vec3{});
  EXPECT_FALSE(nav->hasMesh());
  EXPECT_EQ(nav->stats().failedBuilds, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavFailedBuild,
    ::testing::Values(FailedBuildCase{"NoGround",
                                      [](NavTest& t) {
                                        t.obstacle({0, 0, 0}, {10, 2, 10});
                                      }},
                      FailedBuildCase{"GroundTooSmallForTheClearance",
                                      [](NavTest& t) {
                                        t.surface(Kind::Ground, {0, -0.5f, 0}, {0.8f, 1, 0.8f});
                                      }},
                      FailedBuildCase{"GroundTooLargeToBuild",
                                      [](NavTest& t) {
                                        t.surface(Kind::Ground, {0, -0.5f, 0}, {1e6f, 1, 1e6f});
                                      }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rumble::testing
