/*
 * Each test gets its own World with navigation installed and starts with the process-wide mesh
 * cache emptied, so no mesh carries over from the test before. A log sink sorts error and warning
 * lines into two vectors for the test to check. Tests place surfaces and agents, then step the
 * world with run. The sink captures the fixture, so TearDown must remove it, and a derived fixture
 * that overrides SetUp or TearDown must call the base one.
 */
#pragma once
// A small street for navigation tests: boxes marked as ground or obstacles, agents on objects, and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/nav/nav_system.h"
#include "platform/log.h"
#include "platform/nav.h"
#include "platform/world.h"

namespace rumble::testing {

class NavTest : public ::testing::Test {
 public:
  void SetUp() override {
    NavMeshCache::process().clearMemory();
    log::setStderr(false);
    sink_ = log::addSink([this](LogLevel level, const std::string& line) {
      if (level == LogLevel::Error) errors.push_back(line);
      if (level == LogLevel::Warning) warnings.push_back(line);
    });
    installNavigation(world);
    nav = world.system<NavSystem>();
  }
  void TearDown() override {
    log::removeSink(sink_);
    log::setStderr(true);
  }

  GameObject& surface(NavSurface::Kind kind, Vec3 centre, Vec3 size) {
    GameObject& o = world.createObject(kind == NavSurface::Kind::Ground ? "Ground" : "Obstacle");
    o.setPosition(centre);
    o.addComponent<NavSurface>(kind, size);
    return o;
  }
  // A flat street: top at y = 0, x and z from -half to half.
  GameObject& ground(float half = 15) {
    return surface(NavSurface::Kind::Ground, {0, -0.5f, 0}, {2 * half, 1, 2 * half});
  }
  // Takes the point under the box: a foot at y = 0 and a height of 3 put the centre at 1.5.
  GameObject& obstacle(Vec3 footCentre, Vec3 size) {
    return surface(NavSurface::Kind::Obstacle, footCentre + Vec3{0, size.y / 2, 0}, size);
  }
  NavAgent& agent(Vec3 at, std::string name = "Walker") {
    GameObject& o = world.createObject(std::move(name));
    o.setPosition(at);
    return o.addComponent<NavAgent>();
  }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product just under 60 still gives 60.
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < frames; ++i) world.frame(1.0 / 60);
  }
  static float flat(Vec3 a, Vec3 b) { return distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z}); }

  World world;
  NavSystem* nav = nullptr;
  std::vector<std::string> errors, warnings;

 private:
  int sink_ = 0;
};

}  // namespace rumble::testing
