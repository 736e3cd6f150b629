// The crowd update, phase by phase. Between two parallel phases nothing is written that the next one
// reads from another agent: positions move through two buffers during the collision passes, and new
// velocities wait in their own array until every agent has planned against the old ones.
#include "engine/nav/crowd.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace rumble {

namespace {

constexpr int kMaxPath = 256;
constexpr int kCrowdQueryNodes = 2048;
constexpr int kCheckLookahead = 10;
constexpr float kTargetReplanDelay = 1.0f;  // seconds
constexpr float kTopologyOptSeconds = 0.5f;
constexpr float kCollisionResolveFactor = 0.7f;
constexpr int kCollisionPasses = 4;  // even, so the last pass leaves positions in pos0_
constexpr std::size_t kChunk = 16;
// Light phases (a few arithmetic steps an agent) go to the pool only from this many agents.
constexpr std::size_t kPoolLightAgents = 256;
constexpr float kMinCell = 0.5f;
// A boxed-in agent (this many neighbours or more) on its way to a goal farther than its query range keeps
// its last sampled avoidance velocity while its neighbours are the same ones and its desired velocity
// moved less than kAvoidKeepSpeed, for at most kAvoidKeepFrames frames in a row; its own velocity keeps
// closing on the kept one at the agent's acceleration. In a dense crowd most agents qualify, and the sampling
// (which costs per neighbour) is most of their frame; agents with room around them sample every frame as
// before.
constexpr int kAvoidKeepNeighbours = 4;
// Crowds smaller than this (every street of the game's own) cost little and always sample, so a level's
// opponents move exactly as they did before keeping existed.
constexpr std::size_t kAvoidKeepMinCrowd = 64;
constexpr int kAvoidKeepFrames = 3;  // the default; see setAvoidanceKeepFrames
constexpr float kAvoidKeepSpeed = 0.05f;

bool steered(const CrowdAgent& ag) {
  return ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}

// Keeps the nearest `max` neighbours, nearest first.
template <class Item>
int addNeighbour(const Item& item, float dist, CrowdNeighbour* neis, int n, int max) {
  CrowdNeighbour* slot;
  if (n == 0) {
    slot = &neis[0];
  } else if (dist >= neis[n - 1].dist) {
    if (n >= max) return n;
    slot = &neis[n];
  } else {
    int i = 0;
    while (i < n && dist > neis[i].dist) ++i;
    const int moved = std::min(n - i, max - i - 1);
    if (moved > 0) std::memmove(&neis[i + 1], &neis[i], sizeof(CrowdNeighbour) * moved);
    slot = &neis[i];
  }
  slot->idx = item.idx;
  slot->dist = dist;
  dtVcopy(slot->pos, item.pos);
  slot->radius = item.radius;
  return std::min(n + 1, max);
}

void smoothSteerDirection(const CrowdAgent& ag, float* dir) {
  if (!ag.ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  const float* p0 = &ag.cornerVerts[0];
  const float* p1 = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
  float dir0[3], dir1[3];
  dtVsub(dir0, p0, ag.npos);
  dtVsub(dir1, p1, ag.npos);
  dir0[1] = 0;
  dir1[1] = 0;
  const float len0 = dtVlen(dir0);
  const float len1 = dtVlen(dir1);
  if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
  dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
  dir[1] = 0;
  dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
  dtVnormalize(dir);
}

void straightSteerDirection(const CrowdAgent& ag, float* dir) {
  if (!ag.ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  dtVsub(dir, &ag.cornerVerts[0], ag.npos);
  dir[1] = 0;
  dtVnormalize(dir);
}

// How far the path's end is, capped at `range` (the slow-down radius).
float distanceToGoal(const CrowdAgent& ag, float range) {
  if (!ag.ncorners) return range;
  if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)
    return std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), range);
  return range;
}

}  // namespace

Crowd::Crowd(const dtNavMesh* mesh, JobPool& pool) : mesh_(mesh), pool_(pool), keepFrames_(kAvoidKeepFrames) {
  // Detour's crowd defaults, but a coarser adaptive sampling leaning more on the current velocity: what the
  // game's streets use.
  avoidance_.velBias = 0.5f;
  avoidance_.weightDesVel = 2.0f;
  avoidance_.weightCurVel = 0.75f;
  avoidance_.weightSide = 0.75f;
  avoidance_.weightToi = 2.5f;
  avoidance_.horizTime = 2.5f;
  avoidance_.gridSize = 33;
  avoidance_.adaptiveDivs = 5;
  avoidance_.adaptiveRings = 2;
  avoidance_.adaptiveDepth = 2;
  ok_ = mesh_ != nullptr;
  ensureWorkers();
}

Crowd::~Crowd() {
  for (auto& w : workers_) {
    dtFreeNavMeshQuery(w.query);
    dtFreeObstacleAvoidanceQuery(w.avoid);
  }
}

void Crowd::ensureWorkers() {
  while (ok_ && static_cast<int>(workers_.size()) < pool_.workers()) {
    Worker w;
    w.query = dtAllocNavMeshQuery();
    w.avoid = dtAllocObstacleAvoidanceQuery();
    w.path.resize(kMaxPath);
    const bool good = w.query && w.avoid && dtStatusSucceed(w.query->init(mesh_, kCrowdQueryNodes)) &&
                      w.avoid->init(CrowdAgent::kMaxNeighbours, 8);
    if (!good) {
      dtFreeNavMeshQuery(w.query);
      dtFreeObstacleAvoidanceQuery(w.avoid);
      ok_ = !workers_.empty();
      return;
    }
    workers_.push_back(std::move(w));
  }
}

// --- agents --------------------------------------------------------------------------------------

int Crowd::addAgent(const float* pos, const dtCrowdAgentParams& params) {
  if (!ok_) return -1;
  const float r = std::max(params.radius, 0.6f);
  const float half[3] = {r * 2, r * 1.5f, r * 2};
  float nearest[3];
  dtPolyRef ref = 0;
  dtVcopy(nearest, pos);
  if (dtStatusFailed(query()->findNearestPoly(pos, half, &filter_, &ref, nearest)) || !ref) return -1;

  int idx;
  if (!free_.empty()) {
    std::pop_heap(free_.begin(), free_.end(), std::greater<int>());
    idx = free_.back();
    free_.pop_back();
  } else {
    idx = static_cast<int>(agents_.size());
    agents_.push_back(std::make_unique<CrowdAgent>());
    if (!agents_.back()->corridor.init(kMaxPath)) {
      agents_.pop_back();
      return -1;
    }
  }
  CrowdAgent& ag = *agents_[idx];
  ag.params = params;
  ag.corridor.reset(ref, nearest);
  ag.boundary.reset();
  ag.partial = false;
  ag.topologyOptTime = 0;
  ag.targetReplanTime = 0;
  ag.nneis = 0;
  ag.avoidance = {};
  dtVset(ag.dvel, 0, 0, 0);
  dtVset(ag.nvel, 0, 0, 0);
  dtVset(ag.vel, 0, 0, 0);
  dtVset(ag.disp, 0, 0, 0);
  dtVcopy(ag.npos, nearest);
  ag.desiredSpeed = 0;
  ag.ncorners = 0;
  ag.walking = true;
  ag.targetState = DT_CROWDAGENT_TARGET_NONE;
  ag.targetRef = 0;
  dtVset(ag.targetPos, 0, 0, 0);
  ag.targetReplan = false;
  ag.active = true;
  activeDirty_ = true;
  return idx;
}

void Crowd::removeAgent(int idx) {
  if (idx < 0 || idx >= agentCount() || !agents_[idx]->active) return;
  agents_[idx]->active = false;
  activeDirty_ = true;
  // Lowest free index first, so that the same sequence of adds gives the same indices.
  free_.push_back(idx);
  std::push_heap(free_.begin(), free_.end(), std::greater<int>());
}

CrowdAgent* Crowd::editableAgent(int idx) {
  return idx >= 0 && idx < agentCount() && agents_[idx]->active ? agents_[idx].get() : nullptr;
}
const CrowdAgent* Crowd::agent(int idx) const {
  return idx >= 0 && idx < agentCount() && agents_[idx]->active ? agents_[idx].get() : nullptr;
}

void Crowd::updateAgentParameters(int idx, const dtCrowdAgentParams& params) {
  if (CrowdAgent* ag = editableAgent(idx)) ag->params = params;
}

void Crowd::requestMoveTarget(int idx, dtPolyRef ref, const float* pos) {
  CrowdAgent* ag = editableAgent(idx);
  if (!ag) return;
  ag->targetRef = ref;
  dtVcopy(ag->targetPos, pos);
  ag->targetReplan = false;
  ag->targetState = ref ? DT_CROWDAGENT_TARGET_REQUESTING : DT_CROWDAGENT_TARGET_FAILED;
  ag->requestOrder = nextRequest_++;
}

void Crowd::requestMoveVelocity(int idx, const float* vel) {
  CrowdAgent* ag = editableAgent(idx);
  if (!ag) return;
  ag->targetRef = 0;
  dtVcopy(ag->targetPos, vel);
  ag->targetReplan = false;
  ag->targetState = DT_CROWDAGENT_TARGET_VELOCITY;
}

void Crowd::resetMoveTarget(int idx) {
  CrowdAgent* ag = editableAgent(idx);
  if (!ag) return;
  ag->targetRef = 0;
  dtVset(ag->targetPos, 0, 0, 0);
  dtVset(ag->dvel, 0, 0, 0);
  ag->targetReplan = false;
  ag->targetState = DT_CROWDAGENT_TARGET_NONE;
}

// --- the update ----------------------------------------------------------------------------------

template <class F>
void Crowd::forActive(bool light, F&& f) {
  // A light phase of a small crowd takes less than handing it to the workers and waiting for them: it runs
  // on this thread in one go.
  const std::size_t chunk = light && active_.size() < kPoolLightAgents ? active_.size() : kChunk;
  pool_.parallelFor(active_.size(), chunk, [&](std::size_t b, std::size_t e, int w) {
    for (std::size_t k = b; k < e; ++k) f(active_[k], workers_[w]);
  });
}

void Crowd::update(float dt) {
  if (!ok_) return;
  ensureWorkers();
  if (activeDirty_) {
    active_.clear();
    for (int i = 0; i < agentCount(); ++i)
      if (agents_[i]->active) active_.push_back(i);
    activeDirty_ = false;
  }
  if (active_.empty()) return;
  pos0_.resize(agents_.size() * 3);
  pos1_.resize(agents_.size() * 3);
  steer_.resize(agents_.size() * 6);
  collide_.resize(agents_.size());
  snap_.resize(agents_.size());

  // Paths still valid? Agents whose path ends short of a target they could now reach plan again. Each
  // agent also leaves what the serial steps below need in its snapshot, so that those walk a packed
  // array instead of every agent.
  forActive(true, [&](int i, Worker&) {
    CrowdAgent& ag = *agents_[i];
    checkPathValidity(ag, dt);
    Snapshot& s = snap_[i];
    s.replan = ag.targetReplan && ag.targetState == DT_CROWDAGENT_TARGET_VALID;
    if (s.replan) ag.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    s.walking = ag.walking;
    s.plan = ag.walking && ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING;
    // Topology is optimised for one agent a frame: the one that has waited longest.
    s.topology = ag.walking && steered(ag) && (ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO);
    if (s.topology) ag.topologyOptTime += dt;
    s.topologyTime = ag.topologyOptTime;
    dtVcopy(s.pos, ag.npos);
    s.radius = ag.params.radius;
    s.halfHeight = ag.params.height / 2;
  });
  planning_.clear();
  int topology = -1;
  for (int i : active_) {
    const Snapshot& s = snap_[i];
    if (s.replan) agents_[i]->requestOrder = nextRequest_++;
    if (s.plan) planning_.push_back(i);
    if (s.topology && s.topologyTime >= kTopologyOptSeconds &&
        (topology < 0 || s.topologyTime > snap_[topology].topologyTime))
      topology = i;
  }
  if (static_cast<int>(planning_.size()) > kPlansPerFrame) {
    std::stable_sort(planning_.begin(), planning_.end(),
                     [&](int a, int b) { return agents_[a]->requestOrder < agents_[b]->requestOrder; });
    planning_.resize(kPlansPerFrame);
  }
  pool_.parallelFor(planning_.size(), 4, [&](std::size_t b, std::size_t e, int w) {
    for (std::size_t k = b; k < e; ++k) plan(*agents_[planning_[k]], workers_[w]);
  });

  if (topology >= 0) {
    CrowdAgent& ag = *agents_[topology];
    ag.corridor.optimizePathTopology(workers_[0].query, &filter_);
    ag.topologyOptTime = 0;
  }
  buildGrid();

  forActive(false, [&](int i, Worker& w) {
    senseAndSteer(i, w);
    const CrowdAgent& ag = *agents_[i];
    dtVcopy(&steer_[static_cast<std::size_t>(i) * 6], ag.vel);
    dtVcopy(&steer_[static_cast<std::size_t>(i) * 6 + 3], ag.dvel);
  });
  keepAllowed_ = active_.size() >= kAvoidKeepMinCrowd;
  forActive(false, [&](int i, Worker& w) { planVelocity(i, w, dt); });

  for (int pass = 0; pass < kCollisionPasses; ++pass) {
    const std::vector<float>& from = pass % 2 ? pos1_ : pos0_;
    std::vector<float>& to = pass % 2 ? pos0_ : pos1_;
    const bool last = pass == kCollisionPasses - 1;
    // The last pass also moves each agent along its corridor, which is not light.
    forActive(!last, [&](int i, Worker& w) {
      resolveCollisions(i, from, to);
      if (!last) return;
      CrowdAgent& ag = *agents_[i];
      dtVcopy(ag.vel, ag.nvel);  // every agent has planned against the old ones
      // Back onto the mesh along the corridor.
      if (!ag.walking) return;
      ag.corridor.movePosition(&to[i * 3], w.query, &filter_);
      dtVcopy(ag.npos, ag.corridor.getPos());
      if (!steered(ag)) {
        ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
        ag.partial = false;
      }
    });
  }
}

void Crowd::checkPathValidity(CrowdAgent& ag, float dt) {
  if (!ag.walking) return;
  ag.targetReplanTime += dt;
  if (!steered(ag) || ag.targetState == DT_CROWDAGENT_TARGET_FAILED) return;
  // The mesh does not change under a crowd (a new mesh makes a new crowd), so polygons stay valid; what
  // can go stale is a path that stopped short of its target.
  if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.targetReplanTime > kTargetReplanDelay &&
      ag.corridor.getPathCount() < kCheckLookahead && ag.corridor.getLastPoly() != ag.targetRef)
    ag.targetReplan = true;
}

void Crowd::plan(CrowdAgent& ag, Worker& w) {
  const dtPolyRef start = ag.corridor.getFirstPoly();
  int n = 0;
  const dtStatus status =
      w.query->findPath(start, ag.targetRef, ag.npos, ag.targetPos, &filter_, w.path.data(), &n, kMaxPath);
  ag.targetReplan = false;
  ag.targetReplanTime = 0;
  if (dtStatusFailed(status) || n == 0) {
    ag.corridor.reset(start, ag.npos);
    ag.partial = false;
    ag.targetState = DT_CROWDAGENT_TARGET_FAILED;
    return;
  }
  ag.partial = (status & DT_PARTIAL_RESULT) != 0 || w.path[n - 1] != ag.targetRef;
  float end[3];
  dtVcopy(end, ag.targetPos);
  if (ag.partial) w.query->closestPointOnPoly(w.path[n - 1], ag.targetPos, end, nullptr);
  ag.corridor.setCorridor(end, w.path.data(), n);
  ag.boundary.reset();
  ag.targetState = DT_CROWDAGENT_TARGET_VALID;
}

void Crowd::buildGrid() {
  float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
  float maxRadius = 0;
  int walking = 0;
  for (int i : active_) {
    const Snapshot& s = snap_[i];
    if (!s.walking) continue;
    ++walking;
    lo[0] = std::min(lo[0], s.pos[0]);
    lo[1] = std::min(lo[1], s.pos[2]);
    hi[0] = std::max(hi[0], s.pos[0]);
    hi[1] = std::max(hi[1], s.pos[2]);
    maxRadius = std::max(maxRadius, s.radius);
  }
  if (walking == 0) {
    gridW_ = gridH_ = 0;
    return;
  }
  // Cells about an agent wide, so a dense crowd finds its nearest few in the first rings; agents spread
  // over a large area get coarser cells rather than a huge grid.
  cell_ = std::max(kMinCell, 2 * maxRadius);
  const double limit = 4.0 * walking + 4096;
  for (;;) {
    const double w = std::floor((hi[0] - lo[0]) / cell_) + 1, h = std::floor((hi[1] - lo[1]) / cell_) + 1;
    if (w * h <= limit) break;
    cell_ *= static_cast<float>(std::sqrt(w * h / limit)) * 1.01f;
  }
  gridMin_[0] = lo[0];
  gridMin_[1] = lo[1];
  gridW_ = static_cast<int>((hi[0] - lo[0]) / cell_) + 1;
  gridH_ = static_cast<int>((hi[1] - lo[1]) / cell_) + 1;
  const int cells = gridW_ * gridH_;
  cellStart_.assign(static_cast<std::size_t>(cells) + 1, 0);
  for (int i : active_) {
    Snapshot& s = snap_[i];
    if (!s.walking) continue;
    const int cx = std::clamp(static_cast<int>((s.pos[0] - gridMin_[0]) / cell_), 0, gridW_ - 1);
    const int cz = std::clamp(static_cast<int>((s.pos[2] - gridMin_[1]) / cell_), 0, gridH_ - 1);
    s.cell = cz * gridW_ + cx;
    ++cellStart_[s.cell + 1];
  }
  for (int c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
  cellItems_.resize(static_cast<std::size_t>(walking));
  fill_.assign(cellStart_.begin(), cellStart_.end() - 1);
  for (int i : active_) {
    const Snapshot& s = snap_[i];
    if (s.walking) cellItems_[fill_[s.cell]++] = {{s.pos[0], s.pos[1], s.pos[2]}, s.halfHeight, s.radius, i};
  }
}

void Crowd::findNeighbours(int i) {
  CrowdAgent& ag = *agents_[i];
  ag.nneis = 0;
  if (gridW_ == 0) return;
  const float range = ag.params.collisionQueryRange;
  const float range2 = range * range;
  const float px = ag.npos[0], pz = ag.npos[2];
  const float halfHeight = ag.params.height / 2;
  const int cx = std::clamp(static_cast<int>((px - gridMin_[0]) / cell_), 0, gridW_ - 1);
  const int cz = std::clamp(static_cast<int>((pz - gridMin_[1]) / cell_), 0, gridH_ - 1);
  // Cells of a row are consecutive in cellItems_, so a run of cells is one range of items.
  auto visitRun = [&](int z, int x0, int x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, gridW_ - 1);
    if (x0 > x1) return;
    const int end = cellStart_[z * gridW_ + x1 + 1];
    for (int k = cellStart_[z * gridW_ + x0]; k < end; ++k) {
      const GridItem& other = cellItems_[k];
      if (other.idx == i) continue;
      if (std::fabs(ag.npos[1] - other.pos[1]) >= halfHeight + other.halfHeight) continue;
      const float dx = ag.npos[0] - other.pos[0], dz = ag.npos[2] - other.pos[2];
      const float d2 = dx * dx + dz * dz;
      if (d2 > range2) continue;
      ag.nneis = addNeighbour(other, d2, ag.neis, ag.nneis, CrowdAgent::kMaxNeighbours);
    }
  };
  // Growing squares of cells around the agent, each visiting only what the last one did not; stop once
  // nothing outside the square can be nearer than the nearest found (a dense crowd stops early, a
  // sparse one looks over its whole range).
  const int full = static_cast<int>(std::ceil(range / cell_));
  int prev = -1;
  for (int r : {1, 3, full}) {
    r = std::min(r, full);
    if (r <= prev) continue;
    for (int z = std::max(cz - r, 0); z <= std::min(cz + r, gridH_ - 1); ++z) {
      if (prev >= 0 && z >= cz - prev && z <= cz + prev) {
        visitRun(z, cx - r, cx - prev - 1);
        visitRun(z, cx + prev + 1, cx + r);
      } else {
        visitRun(z, cx - r, cx + r);
      }
    }
    prev = r;
    const float edge =
        std::min(std::min(px - (gridMin_[0] + (cx - r) * cell_), gridMin_[0] + (cx + r + 1) * cell_ - px),
                 std::min(pz - (gridMin_[1] + (cz - r) * cell_), gridMin_[1] + (cz + r + 1) * cell_ - pz));
    if (edge >= range) return;
    if (ag.nneis == CrowdAgent::kMaxNeighbours && ag.neis[ag.nneis - 1].dist <= edge * edge) return;
  }
}

void Crowd::senseAndSteer(int i, Worker& w) {
  CrowdAgent& ag = *agents_[i];
  if (!ag.walking) return;
  // Walls near the agent, refreshed once it has walked a quarter of its query range.
  const float updateThr = ag.params.collisionQueryRange * 0.25f;
  if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > updateThr * updateThr ||
      !ag.boundary.isValid(w.query, &filter_)) {
    ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, ag.params.collisionQueryRange, w.query, &filter_);
    ag.avoidance.boundaryMoved = true;
  }
  findNeighbours(i);

  if (steered(ag)) {
    ag.ncorners = ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys,
                                          CrowdAgent::kMaxCorners, w.query, &filter_);
    // A shortcut to the corner after next when it is in plain sight.
    if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && ag.ncorners > 0) {
      const float* target = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
      ag.corridor.optimizePathVisibility(target, ag.params.pathOptimizationRange, w.query, &filter_);
    }
  } else {
    ag.ncorners = 0;
  }

  if (ag.targetState == DT_CROWDAGENT_TARGET_NONE) return;
  float dvel[3] = {0, 0, 0};
  if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
    dtVcopy(dvel, ag.targetPos);
    ag.desiredSpeed = dtVlen(ag.targetPos);
  } else {
    if (ag.params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)
      smoothSteerDirection(ag, dvel);
    else
      straightSteerDirection(ag, dvel);
    // Slow down over the last two radii of the path.
    const float slowDownRadius = ag.params.radius * 2;
    const float speedScale = slowDownRadius > 0 ? distanceToGoal(ag, slowDownRadius) / slowDownRadius : 1;
    ag.desiredSpeed = ag.params.maxSpeed;
    dtVscale(dvel, dvel, ag.desiredSpeed * speedScale);
  }

  if ((ag.params.updateFlags & DT_CROWD_SEPARATION) && ag.params.collisionQueryRange > 0) {
    const float separationDist = ag.params.collisionQueryRange;
    const float invSeparationDist = 1.0f / separationDist;
    float weight = 0;
    float disp[3] = {0, 0, 0};
    for (int j = 0; j < ag.nneis; ++j) {
      float diff[3];
      dtVsub(diff, ag.npos, ag.neis[j].pos);
      diff[1] = 0;
      const float distSqr = dtVlenSqr(diff);
      if (distSqr < 0.00001f || distSqr > separationDist * separationDist) continue;
      const float dist = std::sqrt(distSqr);
      const float wgt = ag.params.separationWeight * (1.0f - dtSqr(dist * invSeparationDist));
      dtVmad(disp, disp, diff, wgt / dist);
      weight += 1.0f;
    }
    if (weight > 0.0001f) {
      dtVmad(dvel, dvel, disp, 1.0f / weight);
      const float speedSqr = dtVlenSqr(dvel);
      const float desiredSqr = dtSqr(ag.desiredSpeed);
      if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
    }
  }
  dtVcopy(ag.dvel, dvel);
}

namespace {

void sortedNeighbours(const CrowdAgent& ag, int* out) {
  for (int j = 0; j < ag.nneis; ++j) out[j] = ag.neis[j].idx;
  std::sort(out, out + ag.nneis);
}

}  // namespace

bool Crowd::keepAvoidance(CrowdAgent& ag) const {
  CrowdAgent::Avoidance& a = ag.avoidance;
  if (!keepAllowed_ || ag.nneis < kAvoidKeepNeighbours || a.nneis != ag.nneis || a.age >= keepFrames_ ||
      a.boundaryMoved || dtVdist2DSqr(a.dvel, ag.dvel) > kAvoidKeepSpeed * kAvoidKeepSpeed)
    return false;
  // Near its goal an agent weaves round the others for a place (opponents round the fighter): it always
  // samples there. Keeping is for the packed crowd still on its way.
  const float near = ag.params.collisionQueryRange;
  if (!steered(ag) || dtVdist2DSqr(ag.npos, ag.targetPos) <= near * near) return false;
  int neis[CrowdAgent::kMaxNeighbours];
  sortedNeighbours(ag, neis);
  if (!std::equal(neis, neis + ag.nneis, a.neis)) return false;
  ++a.age;
  dtVcopy(ag.nvel, a.vel);
  return true;
}

void Crowd::rememberAvoidance(CrowdAgent& ag) {
  CrowdAgent::Avoidance& a = ag.avoidance;
  dtVcopy(a.vel, ag.nvel);
  dtVcopy(a.dvel, ag.dvel);
  a.nneis = ag.nneis;
  sortedNeighbours(ag, a.neis);
  a.age = 0;
  a.boundaryMoved = false;
}

void Crowd::planVelocity(int i, Worker& w, float dt) {
  CrowdAgent& ag = *agents_[i];
  float* next = &pos0_[i * 3];
  dtVcopy(next, ag.npos);
  Collider& c = collide_[i];
  c.nneis = ag.walking ? ag.nneis : -1;
  c.radius = ag.params.radius;
  c.dvel[0] = ag.dvel[0];
  c.dvel[1] = ag.dvel[2];
  for (int j = 0; j < ag.nneis; ++j) {
    c.neis[j] = ag.neis[j].idx;
    c.neiRadius[j] = ag.neis[j].radius;
  }
  if (!ag.walking) {
    dtVcopy(ag.nvel, ag.vel);
    return;
  }
  if (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) {
    if (!keepAvoidance(ag)) {
      w.avoid->reset();
      for (int j = 0; j < ag.nneis; ++j) {
        const CrowdNeighbour& nei = ag.neis[j];
        const float* steer = &steer_[static_cast<std::size_t>(nei.idx) * 6];
        w.avoid->addCircle(nei.pos, nei.radius, steer, steer + 3);
      }
      for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
        const float* s = ag.boundary.getSegment(j);
        if (dtTriArea2D(ag.npos, s, s + 3) < 0.0f) continue;
        w.avoid->addSegment(s, s + 3);
      }
      w.avoid->sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel,
                                      &avoidance_, nullptr);
      rememberAvoidance(ag);
    }
  } else {
    dtVcopy(ag.nvel, ag.dvel);
  }
  // Acceleration is limited; the new velocity waits in nvel until every agent has planned.
  const float maxDelta = ag.params.maxAcceleration * dt;
  float dv[3];
  dtVsub(dv, ag.nvel, ag.vel);
  const float ds = dtVlen(dv);
  if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
  dtVadd(ag.nvel, ag.vel, dv);
  if (dtVlen(ag.nvel) > 0.0001f)
    dtVmad(next, ag.npos, ag.nvel, dt);
  else
    dtVset(ag.nvel, 0, 0, 0);
}

void Crowd::resolveCollisions(int i, const std::vector<float>& from, std::vector<float>& to) const {
  const Collider& c = collide_[i];
  const float* p = &from[i * 3];
  float* out = &to[i * 3];
  dtVcopy(out, p);
  if (c.nneis < 0) return;
  float disp[3] = {0, 0, 0};
  float weight = 0;
  for (int j = 0; j < c.nneis; ++j) {
    const int k = c.neis[j];
    float diff[3];
    dtVsub(diff, p, &from[k * 3]);
    diff[1] = 0;
    float dist = dtVlenSqr(diff);
    const float reach = c.radius + c.neiRadius[j];
    if (dist > reach * reach) continue;
    dist = std::sqrt(dist);
    float pen = reach - dist;
    if (dist < 0.0001f) {
      // On top of each other: part in opposite directions.
      if (i > k)
        dtVset(diff, -c.dvel[1], 0, c.dvel[0]);
      else
        dtVset(diff, c.dvel[1], 0, -c.dvel[0]);
      pen = 0.01f;
    } else {
      pen = (1.0f / dist) * (pen * 0.5f) * kCollisionResolveFactor;
    }
    dtVmad(disp, disp, diff, pen);
    weight += 1.0f;
  }
  if (weight > 0.0001f) dtVscale(disp, disp, 1.0f / weight);
  dtVadd(out, p, disp);
}

}  // namespace rumble
