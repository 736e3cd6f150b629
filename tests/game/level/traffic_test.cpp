// Street traffic: the waypoint circuit, the strict switch distance, the height that counts, the
// destination that trails the waypoint by a frame, and a car with nowhere to go. The unit cases place the
// car by hand; the last one lets the navigation system drive it.
#include "game/level/traffic.h"

#include <gtest/gtest.h>

#include "engine/nav/nav_system.h"
#include "game/level/level_fixture.h"
#include "platform/nav.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

class Traffic : public ::testing::Test {
 protected:
  void SetUp() override { NavMeshMovementTraffic::canMove = false; }
  void TearDown() override { NavMeshMovementTraffic::canMove = false; }

  GameObject& point(const std::string& name, Vec3 at, GameObject* parent = nullptr) {
    GameObject& p = world.createObject(name, parent);
    p.setPosition(at);
    return p;
  }
  NavMeshMovementTraffic& car(Vec3 at, const std::vector<GameObject*>& route,
                              GameObject* movingPoints = nullptr) {
    GameObject& o = world.createObject("TrafficCar");
    o.setTag("Car");
    o.setPosition(at);
    o.addComponent<NavAgent>();
    auto& t = o.addComponent<NavMeshMovementTraffic>();
    for (GameObject* p : route) t.targertArray.emplace_back(p);
    t.MovingPoints = movingPoints;
    return t;
  }
  std::string heading(const NavMeshMovementTraffic& t) { return t.heading() ? t.heading()->name() : "none"; }

  World world;
};

// Each row puts the car somewhere and runs two frames: the test in the first, and the waypoint the car
// then heads for in the second.
struct Leg {
  Vec3 carAt;
  const char* next;
};

TEST_F(Traffic, DrivesACThenBackToAAndSwitchesOnlyWhenStrictlyCloser) {
  GameObject& a = point("A", {20, 0, 0});
  GameObject& b = point("B", {20, 0, 20});
  GameObject& c = point("C", {0, 0, 20});
  auto& t = car({0, 0, 0}, {&a, &b, &c});
  world.frame(kFrame);
  EXPECT_EQ(heading(t), "A");
  const Leg legs[] = {
      {{15, 0, 0}, "A"},                          // exactly 5 away: not yet reached
      {{15.01f, 0, 0}, "B"},                      // just inside
      {{20, 0, 15}, "B"},    {{20, 0, 14}, "B"},  // 6 away
      {{23, 0, 20}, "C"},                         // 3 away, from the side
      {{0, 0, 16}, "A"},                          // 4 away from C: round to A again
      {{20, 0, 4.9f}, "B"},
  };
  for (const Leg& leg : legs) {
    t.gameObject().setPosition(leg.carAt);
    world.frame(kFrame);
    world.frame(kFrame);  // the frame after the switch names the new waypoint
    EXPECT_EQ(heading(t), leg.next) << "car at " << leg.carAt.x << ", " << leg.carAt.z;
  }
}

TEST_F(Traffic, WaypointAboveTheRoadIsNeverReached) {
  GameObject& high = point("High", {10, 6, 0});
  GameObject& next = point("Next", {-10, 0, 0});
  auto& t = car({10, 0, 0}, {&high, &next});
  for (int i = 0; i < 120; ++i) world.frame(kFrame);
  EXPECT_EQ(heading(t), "High") << "6 units straight below is still 6 away";
}

TEST_F(Traffic, WaypointsCloserThanTheSwitchDistanceArePassedOnePerFrame) {
  GameObject& a = point("A", {1, 0, 0});
  GameObject& b = point("B", {0, 0, 1});
  GameObject& c = point("C", {-1, 0, 0});
  auto& t = car({0, 0, 0}, {&a, &b, &c});
  std::vector<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    world.frame(kFrame);
    seen.push_back(heading(t));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C", "A", "B"}));
}

TEST_F(Traffic, MovingPointsReplaceTheSetListAndTheSetListServesWithoutThem) {
  GameObject& route = world.createObject("MovingPoints");
  point("P0", {1, 0, 0}, &route);
  point("P1", {0, 0, 1}, &route);
  GameObject& stray = point("Stray", {50, 0, 50});
  auto& withParent = car({0, 0, 0}, {&stray}, &route);
  auto& withList = car({100, 0, 0}, {&stray});
  world.frame(kFrame);
  ASSERT_EQ(withParent.targertArray.size(), 2u);
  EXPECT_EQ(withParent.targertArray[0]->name(), "P0");
  EXPECT_EQ(withParent.targertArray[1]->name(), "P1");
  ASSERT_EQ(withList.targertArray.size(), 1u);
  EXPECT_EQ(heading(withList), "Stray");
}

TEST_F(Traffic, DestinationIsLastFramesWaypointCarriedAlongByTheCar) {
  GameObject& a = point("A", {30, 0, 0});
  auto& t = car({0, 0, 0}, {&a});
  NavAgent& agent = *t.gameObject().getComponent<NavAgent>();
  world.frame(kFrame);
  GameObject* reference = t.gameObject().findChild("ReferenceMovingPoint");
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(agent.destination(), (Vec3{0, 0, 0})) << "the first frame hands over the new point at the origin";
  EXPECT_TRUE(NavMeshMovementTraffic::canMove);

  // The car drives 2 along x and turns a quarter: the point it carries goes with it.
  t.gameObject().setPosition({2, 0, 0});
  t.gameObject().setRotation(Quat::angleAxis(90, {0, 1, 0}));
  world.frame(kFrame);
  const Vec3 carried = Vec3{2, 0, 0} + Quat::angleAxis(90, {0, 1, 0}).rotate({30, 0, 0});
  EXPECT_LT(distance(agent.destination(), carried), 1e-3f);
  EXPECT_LT(distance(reference->position(), a.position()), 1e-4f);
}

TEST_F(Traffic, CarWithNoWaypointsStandsStillWithOneWarning) {
  LogCapture log;
  GameObject& empty = world.createObject("MovingPoints");
  auto& bare = car({3, 0, 3}, {}, &empty);
  for (int i = 0; i < 30; ++i) world.frame(kFrame);
  EXPECT_EQ(log.count("W traffic car TrafficCar has no waypoints; it stands still"), 1);
  EXPECT_EQ(heading(bare), "none");
  NavAgent& agent = *bare.gameObject().getComponent<NavAgent>();
  EXPECT_FALSE(agent.hasDestination());
  EXPECT_EQ(bare.gameObject().position(), (Vec3{3, 0, 3}));
}

// On a real navigation mesh the agent follows the trailing destination round the whole circuit.
TEST_F(Traffic, DrivesTheCircuitOnTheNavigationMesh) {
  installNavigation(world);
  GameObject& ground = world.createObject("Ground");
  ground.setPosition({0, -0.5f, 0});
  ground.addComponent<NavSurface>(NavSurface::Kind::Ground, Vec3{80, 1, 80});
  GameObject& route = world.createObject("MovingPoints");
  const Vec3 corners[] = {{20, 0, -20}, {20, 0, 20}, {-20, 0, 20}, {-20, 0, -20}};
  for (int i = 0; i < 4; ++i) point("W" + std::to_string(i), corners[i], &route);
  auto& t = car({-20, 0, -20}, {}, &route);
  NavAgent& agent = *t.gameObject().getComponent<NavAgent>();
  agent.speed = 8;
  agent.acceleration = 12;
  agent.radius = 1.2f;
  std::vector<int> order;
  for (int f = 0; f < 60 * 40; ++f) {
    world.frame(kFrame);
    if (order.empty() || order.back() != t.currentIndex()) order.push_back(t.currentIndex());
  }
  // Twice round in 40 s at 8 m/s (160 m a lap).
  ASSERT_GE(order.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(order[i], static_cast<int>(i % 4)) << "leg " << i;
}

}  // namespace
}  // namespace rumble::testing
