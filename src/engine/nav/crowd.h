#pragma once
// Our crowd: Detour's agent model (path corridor, local boundary, sampled obstacle avoidance, separation,
// collision resolution), with its per-agent phases spread over a job pool.
//
// Each phase reads what the phase before it left and writes only the agent it works on, so the result is
// the same, bit for bit, whatever the number of workers. Paths are planned in full as they are asked for
// (each worker has its own mesh query), rather than queued over later frames.
#include <DetourCrowd.h>
#include <DetourLocalBoundary.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>
#include <DetourPathCorridor.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/job_pool.h"

namespace rumble {

// A neighbour as the grid saw it this update, so the phases that follow read no other agent for it.
struct CrowdNeighbour {
  int idx;
  float dist;  // squared, on the ground plane
  float pos[3];
  float radius;
};

struct alignas(64) CrowdAgent {
  static constexpr int kMaxNeighbours = 6;
  static constexpr int kMaxCorners = 4;

  // What the navigation system reads and writes of each agent every frame on the calling thread, after
  // other cores moved it: together at the front (three cache lines), so that thread fetches those lines
  // of an agent and not lines from all over it.
  float npos[3]{};
  float vel[3]{};
  unsigned char targetState = DT_CROWDAGENT_TARGET_NONE;
  bool active = false;
  bool walking = false;  // on the mesh; false when no polygon could be found for it
  bool partial = false;  // the path ends short of the target
  int ncorners = 0;
  float targetPos[3]{};
  dtPolyRef targetRef = 0;
  float cornerVerts[kMaxCorners * 3]{};
  unsigned char cornerFlags[kMaxCorners]{};
  dtCrowdAgentParams params{};
  dtPathCorridor corridor;
  bool targetReplan = false;
  std::uint64_t requestOrder = 0;  // plans beyond a frame's budget go first come, first served

  // What only the crowd's own phases use.
  dtLocalBoundary boundary;
  float topologyOptTime = 0;
  float targetReplanTime = 0;
  CrowdNeighbour neis[kMaxNeighbours];
  int nneis = 0;
  float desiredSpeed = 0;
  float disp[3]{};
  float dvel[3]{};
  float nvel[3]{};
  dtPolyRef cornerPolys[kMaxCorners]{};

  // The last sampled avoidance: what it chose and what it was chosen against. A boxed-in agent whose
  // surroundings have not changed keeps it for a few frames instead of sampling again.
  struct Avoidance {
    float vel[3]{};              // the chosen velocity, before the acceleration limit
    float dvel[3]{};             // the desired velocity it was sampled for
    int neis[kMaxNeighbours]{};  // the neighbours it avoided, sorted
    int nneis = -1;              // -1: nothing to keep
    int age = 0;                 // frames it has been kept
    bool boundaryMoved = false;  // walls were gathered again since
  } avoidance;
};

class Crowd {
 public:
  // Plans are made as they are asked for, up to this many a frame; the rest wait for the next one.
  static constexpr int kPlansPerFrame = 256;

  Crowd(const dtNavMesh* mesh, JobPool& pool);
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;
  bool ok() const { return ok_; }

  // Returns the agent's index, or -1 when the position is not near the mesh.
  int addAgent(const float* pos, const dtCrowdAgentParams& params);
  void removeAgent(int idx);
  void updateAgentParameters(int idx, const dtCrowdAgentParams& params);
  void requestMoveTarget(int idx, dtPolyRef ref, const float* pos);
  void requestMoveVelocity(int idx, const float* vel);
  void resetMoveTarget(int idx);

  CrowdAgent* editableAgent(int idx);
  const CrowdAgent* agent(int idx) const;
  int agentCount() const { return static_cast<int>(agents_.size()); }

  // How many frames in a row a boxed-in agent of a large crowd may keep its last sampled avoidance while its
  // neighbours and desired velocity stay the same (0: every agent samples every frame).
  void setAvoidanceKeepFrames(int frames) { keepFrames_ = std::max(frames, 0); }
  int avoidanceKeepFrames() const { return keepFrames_; }
  const dtQueryFilter& filter() const { return filter_; }
  // For the calling thread between updates (destination slides, nearest points).
  dtNavMeshQuery* query() { return workers_.empty() ? nullptr : workers_[0].query; }

  void update(float dt);

 private:
  struct Worker {
    dtNavMeshQuery* query = nullptr;
    dtObstacleAvoidanceQuery* avoid = nullptr;
    std::vector<dtPolyRef> path;
  };

  void ensureWorkers();
  void checkPathValidity(CrowdAgent& ag, float dt);
  void plan(CrowdAgent& ag, Worker& w);
  void senseAndSteer(int i, Worker& w);
  void planVelocity(int i, Worker& w, float dt);
  bool keepAvoidance(CrowdAgent& ag) const;
  static void rememberAvoidance(CrowdAgent& ag);
  void resolveCollisions(int i, const std::vector<float>& from, std::vector<float>& to) const;
  void buildGrid();
  void findNeighbours(int i);
  template <class F>
  void forActive(bool light, F&& f);

  const dtNavMesh* mesh_;
  JobPool& pool_;
  bool ok_ = false;
  dtQueryFilter filter_;
  dtObstacleAvoidanceParams avoidance_{};
  int keepFrames_;
  bool keepAllowed_ = false;  // this update's crowd is large enough to keep avoidance at all
  std::vector<Worker> workers_;
  std::vector<std::unique_ptr<CrowdAgent>> agents_;
  std::vector<int> free_;
  std::vector<int> active_;  // indices of active agents, in index order
  bool activeDirty_ = true;
  std::vector<int> planning_;
  std::uint64_t nextRequest_ = 0;

  // Proximity grid: agents sorted by cell, rebuilt every update over the box the agents span.
  float cell_ = 1.2f;
  float gridMin_[2]{};
  int gridW_ = 0, gridH_ = 0;
  std::vector<int> cellStart_;  // gridW_ * gridH_ + 1 offsets into cellItems_
  struct GridItem {
    float pos[3];
    float halfHeight, radius;
    int idx;
  };
  std::vector<GridItem> cellItems_;  // packed copies, so a query reads no agent
  // Every agent's velocity and desired velocity once it has steered (6 floats an agent), for the
  // avoidance of its neighbours: a packed array rather than the scattered agents.
  std::vector<float> steer_;
  std::vector<float> pos0_, pos1_;  // positions between the collision passes
  // What the serial steps of an update need of each agent, left by the agent's own job.
  struct Snapshot {
    float pos[3];
    float radius, halfHeight;
    float topologyTime;
    int cell;
    bool walking, plan, replan, topology;
  };
  std::vector<Snapshot> snap_;
  // What the collision passes need of an agent, in one cache line, left by its velocity planning.
  struct alignas(64) Collider {
    int nneis;  // -1: not on the mesh
    float radius;
    float dvel[2];  // x and z
    int neis[CrowdAgent::kMaxNeighbours];
    float neiRadius[CrowdAgent::kMaxNeighbours];
  };
  std::vector<Collider> collide_;
  std::vector<int> fill_;
};

}  // namespace rumble
