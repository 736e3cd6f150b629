// The crowd gives the same agents the same places whatever the number of threads that move it: replays
// and scenarios depend on it. A dense chase round obstacles exercises every phase (plans, neighbours,
// avoidance, collisions, stopping, agents leaving mid-run, switched off and on, moved by hand or halted). The
// agents' objects are written back on the workers too, so the trace also holds their turns and the world's
// count of transform changes.
#include <bit>
#include <cstdint>
#include <vector>

#include "nav_fixture.h"

namespace rumble::testing {
namespace {

struct Trace {
  std::vector<std::uint32_t> bits;  // every agent's position, velocity and rotation, every 10 frames
  bool operator==(const Trace&) const = default;
};

Trace chase(int workers) {
  NavMeshCache::process().clearMemory();
  World world;
  installNavigation(world);
  auto* nav = world.system<NavSystem>();
  nav->setWorkers(workers);
  EXPECT_EQ(nav->workers(), workers);
  auto box = [&](NavSurface::Kind kind, Vec3 centre, Vec3 size) {
    world.createObject("Box").setPosition(centre);
    world.roots().back()->addComponent<NavSurface>(kind, size);
  };
  box(NavSurface::Kind::Ground, {0, -0.5f, 0}, {60, 1, 40});
  box(NavSurface::Kind::Obstacle, {-6, 1, 2}, {3, 2, 8});
  box(NavSurface::Kind::Obstacle, {8, 1, -4}, {6, 2, 2});
  std::vector<NavAgent*> agents;
  // Enough agents that the navigation system syncs and writes them back on the pool.
  for (int i = 0; i < 300; ++i) {
    GameObject& o = world.createObject("Agent" + std::to_string(i));
    o.setPosition(
        {-25.0f + static_cast<float>(i % 20) * 2.5f, 0, -15.0f + static_cast<float>(i / 20) * 2.0f});
    if (i % 4 == 0) world.createObject("Arm", &o).setLocalPosition({0.3f, 1.4f, -0.9f});
    auto& a = o.addComponent<NavAgent>();
    a.speed = 3 + static_cast<float>(i % 4) * 0.5f;
    a.stoppingDistance = i % 3 == 0 ? 1.0f : 0.0f;
    agents.push_back(&a);
  }
  Trace t;
  for (int f = 0; f < 480; ++f) {
    // The target circles the middle, so paths slide, replan and the crowd packs round it.
    const float angle = static_cast<float>(f) * 0.01f;
    const Vec3 target{10 * std::cos(angle), 0, 8 * std::sin(angle)};
    for (std::size_t i = 0; i < agents.size(); ++i)
      if (agents[i] && (i % 7 != 0 || f < 200) && (i % 17 != 8 || f < 380)) agents[i]->setDestination(target);
    if (f == 240)
      for (std::size_t i = 5; i < agents.size(); i += 11) {
        world.destroy(agents[i]->gameObject());
        agents[i] = nullptr;
      }
    // Joining and leaving the crowd mid-run, among agents that keep walking.
    for (std::size_t i = 3; i < agents.size(); i += 13) {
      if (!agents[i]) continue;
      if (f == 300) agents[i]->gameObject().setActive(false);
      if (f == 330) agents[i]->gameObject().setActive(true);
      if (f == 360) agents[i]->gameObject().setPosition({-20.0f + static_cast<float>(i) * 0.2f, 0, 12});
    }
    if (f == 380)
      for (std::size_t i = 8; i < agents.size(); i += 17)
        if (agents[i]) agents[i]->stop();
    world.frame(1.0 / 60);
    if (f % 10 != 9) continue;
    for (auto* a : agents) {
      if (!a) continue;
      const Vec3 p = a->gameObject().position(), v = a->velocity();
      const Quat q = a->gameObject().rotation();
      for (float x : {p.x, p.y, p.z, v.x, v.z, q.w, q.x, q.y, q.z})
        t.bits.push_back(std::bit_cast<std::uint32_t>(x));
    }
    const std::uint64_t changes = world.transformChanges();
    t.bits.push_back(static_cast<std::uint32_t>(changes));
    t.bits.push_back(static_cast<std::uint32_t>(changes >> 32));
  }
  return t;
}

TEST(NavWorkers, OneTwoAndEightWorkersMoveTheCrowdBitForBit) {
  log::setStderr(false);
  const Trace one = chase(1);
  ASSERT_FALSE(one.bits.empty());
  EXPECT_TRUE(chase(2) == one);
  EXPECT_TRUE(chase(8) == one);
  log::setStderr(true);
}

}  // namespace
}  // namespace rumble::testing
