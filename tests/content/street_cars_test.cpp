// The cars of every street as the street files place them: liftable parked cars with all their parts,
// at rest under the game's physics, and traffic that drives its circuit and leaves wrecks that go away.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/car_parts.h"
#include "content/level_parts.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "game/level/car_lift.h"
#include "game/level/level_fixture.h"
#include "game/level/time_to_live.h"
#include "game/level/traffic.h"
#include "game/level/traffic_caution.h"
#include "game/level/weapon_damage.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace rumble::testing {
namespace {

class StreetCars : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    log::setStderr(false);
    NavMeshMovementTraffic::canMove = false;
    installPhysics(world);
    installNavigation(world);
    content::tuneThrowPhysics(world);
    content::buildStreet(world, std::string("streets/") + GetParam());
  }
  void TearDown() override { log::setStderr(true); }
  void run(double seconds) {
    for (long i = 0, n = std::lround(seconds / kFrame); i < n; ++i) world.frame(kFrame);
  }

  LogCapture log;  // from before the street is built
  World world;
};

TEST_P(StreetCars, ParkedCarsCarryEveryPartOfALiftableCar) {
  EXPECT_EQ(log.count("] E "), 0) << "the street file loads cleanly";
  const auto parked = world.findObjectsWithTag("LiftCar");
  ASSERT_GE(parked.size(), 2u);
  for (GameObject* car : parked) {
    SCOPED_TRACE(car->path());
    auto* own = car->getComponent<BoxCollider>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->enabled() && !own->isTrigger());
    auto* body = car->getComponent<RigidBody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic());
    ASSERT_NE(boxColliderOf(car->child(1)), nullptr);
    auto* thrown = car->getComponent<ThrowingCarModule>();
    ASSERT_NE(thrown, nullptr);
    BoxCollider* killer = boxColliderOf(thrown->enemyKiller.get());
    ASSERT_NE(killer, nullptr);
    EXPECT_TRUE(killer->isTrigger());
    EXPECT_FALSE(killer->enabled());
    ASSERT_TRUE(thrown->Fire);
    EXPECT_FALSE(thrown->Fire->activeSelf());
    ASSERT_NE(thrown->Fire->getComponent<ParticleEffect>(), nullptr);
    EXPECT_EQ(thrown->Fire->getComponent<ParticleEffect>()->kind, ParticleEffect::Kind::Fire);
    ASSERT_TRUE(thrown->explosion);
    EXPECT_EQ(thrown->explosion->clip, "explosion");
  }
}

// Ground distance from a point to the closed line through the waypoints.
float offRoute(Vec3 p, const GameObject& points) {
  float best = 1e9f;
  const std::size_t n = points.childCount();
  for (std::size_t i = 0; i < n; ++i) {
    Vec3 a = points.child(i)->position(), b = points.child((i + 1) % n)->position();
    a.y = b.y = p.y = 0;
    const Vec3 ab = b - a;
    const float t =
        ab.lengthSquared() > 0 ? std::clamp(dot(p - a, ab) / ab.lengthSquared(), 0.0f, 1.0f) : 0.0f;
    best = std::min(best, distance(p, a + ab * t));
  }
  return best;
}

TEST_P(StreetCars, TrafficDrivesWholeLapsInItsLaneWhileParkedCarsStayPut) {
  const auto traffic = world.findObjectsWithTag("Car");
  ASSERT_GE(traffic.size(), 2u);
  std::vector<std::pair<GameObject*, Vec3>> parked;
  for (GameObject* car : world.findObjectsWithTag("LiftCar")) parked.emplace_back(car, car->position());
  std::vector<int> switches(traffic.size(), 0), index(traffic.size(), 0);
  std::vector<float> worst(traffic.size(), 0);
  for (int f = 0; f < 60 * 75; ++f) {
    world.frame(kFrame);
    for (std::size_t i = 0; i < traffic.size(); ++i) {
      auto* t = traffic[i]->getComponent<NavMeshMovementTraffic>();
      switches[i] += t->currentIndex() != index[i];
      index[i] = t->currentIndex();
      worst[i] = std::max(worst[i], offRoute(traffic[i]->position(), *t->MovingPoints));
    }
  }
  for (std::size_t i = 0; i < traffic.size(); ++i) {
    SCOPED_TRACE(traffic[i]->path());
    auto* t = traffic[i]->getComponent<NavMeshMovementTraffic>();
    ASSERT_GE(t->MovingPoints->childCount(), 4u);
    EXPECT_GE(switches[i], static_cast<int>(t->MovingPoints->childCount())) << "one whole lap in 75 s";
    EXPECT_LT(worst[i], 2.5f) << "kept to its lane";
  }
  for (auto& [car, at] : parked) EXPECT_LT(distance(car->position(), at), 0.05f) << car->path();
  EXPECT_EQ(log.count("left the world"), 0);
}

// A fighter standing in a lane: every car that comes brakes and waits short of him (or goes round), and
// drives on once he steps off the road.
TEST_P(StreetCars, TrafficNeverDrivesThroughAStandingFighter) {
  const auto traffic = world.findObjectsWithTag("Car");
  ASSERT_FALSE(traffic.empty());
  run(1);
  // On the first car's route, 25 m ahead of it.
  GameObject* car = traffic[0];
  const GameObject& points = *car->getComponent<NavMeshMovementTraffic>()->MovingPoints;
  Vec3 stand = car->position();
  for (std::size_t i = 0, walked = 0; i < points.childCount() && walked < 25; ++i) {
    const Vec3 next = points.child(i)->position();
    walked += static_cast<std::size_t>(distance(stand, next));
    stand = next;
  }
  stand.y = 0;
  GameObject& fighter = world.createObject("Fighter");
  fighter.setTag("Player");
  fighter.setPosition(stand);
  fighter.addComponent<CapsuleCollider>(0.4f, 1.8f).setCenter({0, 0.9f, 0});
  int through = 0, stopped = 0;
  for (int f = 0; f < 60 * 30; ++f) {
    world.frame(kFrame);
    for (GameObject* c : traffic) {
      // The fighter in the car's own space: its body is 4.4 long and 1.9 wide, his capsule 0.4 round.
      const Vec3 local = c->rotation().conjugate().rotate(fighter.position() - c->position());
      through += std::fabs(local.z) < 2.2f + 0.4f && std::fabs(local.x) < 0.95f + 0.4f;
    }
    auto* caution = car->getComponent<TrafficCaution>();
    stopped += caution && caution->allowed() == 0;
  }
  EXPECT_EQ(through, 0) << "frames of a car body through the fighter";
  EXPECT_GT(stopped, 60) << "the first car came and waited for him";
  // Off the road: the waiting car drives on.
  fighter.setPosition(stand + Vec3{0, 0, 40});
  const Vec3 waited = car->position();
  run(3);
  EXPECT_GT(distance(car->position(), waited), 5.0f);
}

TEST_P(StreetCars, WreckedTrafficLeavesAWreckThatBurnsOut) {
  GameObject* car = world.findWithTag("Car");
  ASSERT_NE(car, nullptr);
  run(0.5);
  const Vec3 at = car->position();
  const Ref<GameObject> gone = car;
  wreckCar(*car, nullptr);
  world.frame(kFrame);
  EXPECT_FALSE(gone);
  GameObject* wreck = world.find("CarWreck");
  ASSERT_NE(wreck, nullptr);
  EXPECT_LT(distance(wreck->position(), at), 1e-3f);
  ASSERT_NE(wreck->getComponent<TimeToLive>(), nullptr);
  run(wreck->getComponent<TimeToLive>()->LifeTime + 0.1);
  EXPECT_EQ(world.find("CarWreck"), nullptr);
}

// A traffic entry that cannot be driven is a load error naming the entry; the level goes on without it.
struct BadTraffic {
  const char* name;
  const char* entry;
  const char* error;
};
void PrintTo(const BadTraffic& b, std::ostream* os) {
  *os << b.name;
}
class BadTrafficEntry : public LevelFixture, public ::testing::WithParamInterface<BadTraffic> {};

// The follow camera stands behind a fighter at the barrier, past the street's ends and sides: ground is
// seen under it and under all it shows there, a few centimetres below the street's own, while the ground
// the fight stands on (its collider) keeps to the street, and the end barriers do not hide the fight.
TEST_P(StreetCars, TheSeenGroundRunsOnPastTheBarriersButTheFightsGroundStops) {
  const BoxCollider* ground = nullptr;
  for (BoxCollider* c : world.findObjectsOfType<BoxCollider>())
    if (c->layer() & kLayerGround) ground = c;
  ASSERT_TRUE(ground);
  const float hx = ground->size().x / 2, hz = ground->size().z / 2;
  auto seen = [&](float x, float z) {
    for (MeshRenderer* m : world.findObjectsOfType<MeshRenderer>()) {
      const Vec3 at = m->gameObject().position() + m->offset;
      if (std::abs(x - at.x) <= m->size.x / 2 && std::abs(z - at.z) <= m->size.z / 2 &&
          std::abs(at.y + m->size.y / 2) < 0.06f)
        return true;
    }
    return false;
  };
  for (float past : {1.0f, 12.0f, 30.0f}) {
    SCOPED_TRACE(past);
    for (Vec3 p : {Vec3{-hx - past, 0, 0}, Vec3{hx + past, 0, hz - 1}, Vec3{0, 0, -hz - past},
                   Vec3{-hx - past, 0, hz + past}})
      EXPECT_TRUE(seen(p.x, p.z)) << "nothing under " << p.x << ", " << p.z;
  }
  // Past the ends the camera looks back over the barrier, so it is drawn there as a low plinth with posts,
  // not a wall that would hide the fighters' legs; it still stops walkers at its full height.
  int ends = 0;
  for (MeshRenderer* m : world.findObjectsOfType<MeshRenderer>()) {
    if (m->gameObject().name() != "Barrier" || std::abs(m->gameObject().position().x) < hx) continue;
    ++ends;
    const float top = m->offset.y + m->size.y / 2;
    EXPECT_TRUE(top <= 0.4f || std::max(m->size.x, m->size.z) <= 0.2f)
        << "a wall " << top << " m high at x = " << m->gameObject().position().x;
  }
  EXPECT_GT(ends, 2);
  for (BoxCollider* c : world.findObjectsOfType<BoxCollider>()) {
    if (c->gameObject().name() == "Barrier") {
      EXPECT_GE(c->size().y, 1.2f);
    }
  }
  // The fight's ground is the street's: nothing to stand on a step past its end.
  run(kFrame);
  EXPECT_FALSE(physics::raycast(world, {-hx - 1, 1, 0}, {0, -1, 0}, 3, kLayerGround | kLayerDefault));
  EXPECT_TRUE(physics::raycast(world, {-hx + 1, 1, 0}, {0, -1, 0}, 3, kLayerGround | kLayerDefault));
}

TEST_P(BadTrafficEntry, FallsBackToABareStreetWithOneErrorLine) {
  writeFile("streets/test.json",
            std::string(R"({"type": "Street", "ground": {"size": [60, 30]}, "objects": [)") +
                GetParam().entry + "]}");
  log::setStderr(false);
  LogCapture log;
  GameObject& street = content::buildStreet(world, "streets/test");
  log::setStderr(true);
  EXPECT_EQ(log.count("] E "), 1);
  EXPECT_EQ(log.count(GetParam().error), 1);
  EXPECT_EQ(log.count("bare street"), 1);
  EXPECT_EQ(street.findChild("Traffic"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Streets, BadTrafficEntry,
    ::testing::Values(
        BadTraffic{"OnePoint", R"({"class": "traffic", "route": [[0, 0]]})", "at least two"},
        BadTraffic{"NoRoute", R"({"class": "traffic", "cars": 2})", "missing"},
        BadTraffic{"BadPoint", R"({"class": "traffic", "route": [[0, 0], [5]]})", "expected [x, z]"},
        BadTraffic{"HalfACar", R"({"class": "traffic", "route": [[0, 0], [9, 0]], "cars": 1.5})",
                   "whole number"},
        BadTraffic{"StoppedCars", R"({"class": "traffic", "route": [[0, 0], [9, 0]], "speed": 0})",
                   "greater than 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// The street's looks and furniture read their keys as strictly as traffic does.
INSTANTIATE_TEST_SUITE_P(
    LooksAndFurniture, BadTrafficEntry,
    ::testing::Values(
        BadTraffic{"UnknownBuildingStyle",
                   R"({"class": "building", "at": [0, 0], "size": [8, 6], "height": 9, "style": "castle"})",
                   "objects[0].style: unknown style 'castle' (one of offices, shops, warehouse, townhouse)"},
        BadTraffic{"CarStyleNotAName", R"({"class": "parkedCar", "at": [0, 0], "style": 3})",
                   "objects[0].style"},
        BadTraffic{"BillboardUnderground",
                   R"({"class": "billboard", "at": [0, 0], "size": [6, 3], "elevation": 0})",
                   "from 0.5 to 60 m"},
        BadTraffic{"LampReachingTooFar", R"({"class": "streetLight", "at": [0, 0], "reach": 90})",
                   "at most 40 m"},
        BadTraffic{"BenchWithASize", R"({"class": "bench", "at": [0, 0], "size": [3, 1]})", "unknown key"}),
    [](const auto& info) { return std::string(info.param.name); });

// Any width the file accepts gives a barrier that stands where it should, even one narrower than the
// spacing of its posts.
class NarrowStreet : public LevelFixture {};
TEST_F(NarrowStreet, EndBarriersStandWhereTheStreetIs) {
  writeFile("streets/test.json", R"({"type": "Street", "ground": {"size": [60, 2]}, "objects": []})");
  content::buildStreet(world, "streets/test");
  int parts = 0;
  for (MeshRenderer* m : world.findObjectsOfType<MeshRenderer>()) {
    if (m->gameObject().name() != "Barrier") continue;
    ++parts;
    const Vec3 at = m->gameObject().position() + m->offset;
    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
        << "a barrier part at " << at.x << ", " << at.y << ", " << at.z;
  }
  EXPECT_GT(parts, 4);
}

// Every body style is drawn over the same boxes, so a thrown van flies as a thrown saloon does; each has
// its glass, its four wheels and a hub on each.
TEST(CarStyles, ShareTheBoxesAndCarryWheelsWithHubs) {
  World world;
  installPhysics(world);
  GameObject& street = world.createObject("Street");
  for (content::CarStyle style :
       {content::CarStyle::Sedan, content::CarStyle::Hatchback, content::CarStyle::Van,
        content::CarStyle::Taxi, content::CarStyle::Pickup}) {
    SCOPED_TRACE(static_cast<int>(style));
    GameObject& car = content::liftableCar(street, "ParkedCar", {0, 0, 0}, 0, {0.5f, 0.2f, 0.2f, 1}, style);
    auto* own = car.getComponent<BoxCollider>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->size(), (Vec3{4.5f, 1.5f, 2.0f}));
    ASSERT_NE(boxColliderOf(car.child(1)), nullptr);
    EXPECT_EQ(boxColliderOf(car.child(1))->size(), (Vec3{4.3f, 1.3f, 1.8f}));
    GameObject* body = car.child(0);
    ASSERT_NE(body->findChild("Cabin"), nullptr);
    int wheels = 0;
    for (std::size_t i = 0; i < body->childCount(); ++i)
      if (GameObject* w = body->child(i); w->name() == "Wheel") {
        ++wheels;
        EXPECT_NE(w->findChild("Hub"), nullptr);
      }
    EXPECT_EQ(wheels, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(Streets, StreetCars, ::testing::Values("downtown", "harbour", "market", "oldtown"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace rumble::testing
