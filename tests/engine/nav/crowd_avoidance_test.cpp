// A boxed-in agent of a large crowd may keep its last avoidance velocity for a few frames instead of
// sampling again. That must not show: a dense crowd keeps its speeds, acceleration, spacing and progress,
// and a crowd of a level's size moves exactly as when every agent samples every frame.
#include <DetourCommon.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/job_pool.h"
#include "engine/nav/crowd.h"
#include "engine/nav/nav_mesh.h"

namespace rumble::testing {
namespace {

class CrowdAvoidance : public ::testing::Test {
 protected:
  void SetUp() override {
    const NavBuildResult built = buildNavMesh({{NavSurface::Kind::Ground, {0, -0.5f, 0}, {80, 1, 80}},
                                               {NavSurface::Kind::Obstacle, {0, 1, 8}, {6, 2, 2}}},
                                              NavBuildSettings{});
    ASSERT_TRUE(built.data) << built.error;
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(built.data->size()), DT_ALLOC_PERM));
    std::memcpy(data, built.data->data(), built.data->size());
    mesh_ = dtAllocNavMesh();
    ASSERT_TRUE(dtStatusSucceed(mesh_->init(data, static_cast<int>(built.data->size()), DT_TILE_FREE_DATA)));
  }
  void TearDown() override { dtFreeNavMesh(mesh_); }

  static dtCrowdAgentParams params() {
    dtCrowdAgentParams p{};
    p.radius = 0.4f;
    p.height = 1.8f;
    p.maxAcceleration = 8;
    p.maxSpeed = 3.5f;
    p.collisionQueryRange = 0.4f * 12;
    p.pathOptimizationRange = 0.4f * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.separationWeight = 2;
    return p;
  }

  struct Run {
    std::vector<std::uint32_t> bits;  // every agent's position and velocity, every frame
    long kept = 0, agentFrames = 0;
    float maxSpeed = 0, maxSpeedChange = 0;
    float meanToTarget = 0, closestPair = 1e9f;
  };

  // `starts` chase a target that walks across the street past the obstacle, then stands while they pack
  // round it.
  Run run(const std::vector<Vec3>& starts, int keepFrames, int frames) {
    JobPool pool(1);
    Crowd crowd(mesh_, pool);
    crowd.setAvoidanceKeepFrames(keepFrames);
    std::vector<int> ids;
    for (Vec3 s : starts) {
      const float p[3] = {s.x, s.y, s.z};
      ids.push_back(crowd.addAgent(p, params()));
      EXPECT_GE(ids.back(), 0);
    }
    Run r;
    const float dt = 1.0f / 60;
    float target[3]{};
    for (int f = 0; f < frames; ++f) {
      target[0] = -20 + 40.0f * std::min(static_cast<float>(f) / 400.0f, 1.0f);
      target[2] = 12;
      if (f % 30 == 0) {
        const float half[3] = {2, 4, 2};
        dtPolyRef ref = 0;
        float snapped[3];
        crowd.query()->findNearestPoly(target, half, &crowd.filter(), &ref, snapped);
        for (int id : ids) crowd.requestMoveTarget(id, ref, snapped);
      }
      std::vector<float> before;
      for (int id : ids) before.insert(before.end(), crowd.agent(id)->vel, crowd.agent(id)->vel + 3);
      crowd.update(dt);
      for (std::size_t k = 0; k < ids.size(); ++k) {
        const CrowdAgent& ag = *crowd.agent(ids[k]);
        r.maxSpeed = std::max(r.maxSpeed, dtVlen(ag.vel));
        r.maxSpeedChange = std::max(r.maxSpeedChange, dtVdist(ag.vel, &before[k * 3]));
        r.kept += ag.avoidance.age > 0;
        ++r.agentFrames;
        for (float x : {ag.npos[0], ag.npos[1], ag.npos[2], ag.vel[0], ag.vel[2]})
          r.bits.push_back(std::bit_cast<std::uint32_t>(x));
      }
    }
    for (std::size_t a = 0; a < ids.size(); ++a) {
      const float* p = crowd.agent(ids[a])->npos;
      r.meanToTarget += dtVdist2D(p, target) / static_cast<float>(ids.size());
      for (std::size_t b = a + 1; b < ids.size(); ++b)
        r.closestPair = std::min(r.closestPair, dtVdist2D(p, crowd.agent(ids[b])->npos));
    }
    return r;
  }

  dtNavMesh* mesh_ = nullptr;
};

TEST_F(CrowdAvoidance, ADenseCrowdThatKeepsItsAvoidanceMovesAsOneThatSamplesEveryFrame) {
  std::vector<Vec3> starts;
  for (int i = 0; i < 120; ++i)
    starts.push_back(
        {-15.0f + static_cast<float>(i % 12) * 1.1f, 0, -14.0f + static_cast<float>(i / 12) * 1.1f});
  const int frames = 720;
  const Run sampled = run(starts, 0, frames);
  const Run kept = run(starts, 3, frames);

  EXPECT_EQ(sampled.kept, 0);
  EXPECT_GT(kept.kept, kept.agentFrames / 4) << "a packed crowd should mostly keep its avoidance";
  const float speed = params().maxSpeed, step = params().maxAcceleration / 60;
  for (const Run* r : {&sampled, &kept}) {
    EXPECT_LE(r->maxSpeed, speed * 1.001f);
    EXPECT_LE(r->maxSpeedChange, step * 1.001f);
  }
  // Packed as tightly round the target, and no closer to each other.
  EXPECT_NEAR(kept.meanToTarget, sampled.meanToTarget, 0.05f * sampled.meanToTarget);
  EXPECT_GT(kept.closestPair, 0.95f * sampled.closestPair);
}

TEST_F(CrowdAvoidance, ACrowdOfALevelsSizeSamplesEveryFrameAsBefore) {
  // Forty packed agents, more than any street fields: as tight as the big crowd, but never kept.
  std::vector<Vec3> starts;
  for (int i = 0; i < 40; ++i)
    starts.push_back(
        {-15.0f + static_cast<float>(i % 8) * 1.1f, 0, -14.0f + static_cast<float>(i / 8) * 1.1f});
  const Run sampled = run(starts, 0, 300);
  const Run kept = run(starts, 3, 300);
  EXPECT_EQ(kept.kept, 0);
  EXPECT_TRUE(kept.bits == sampled.bits);
}

}  // namespace
}  // namespace rumble::testing
