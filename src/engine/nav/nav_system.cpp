// Navigation: the mesh comes from the scene's NavSurface boxes, lazily, and our crowd (crowd.h) moves the
// agents on a pool of workers.
//
// Destinations change every frame (opponents chase the fighter, traffic feeds the next waypoint), so a new
// destination near the old one moves the end of the agent's path corridor along the mesh instead of
// planning a new path; a full plan happens only when that move is blocked or the destination jumps.
#include "engine/nav/nav_system.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "engine/nav/crowd.h"
#include "platform/log.h"

namespace rumble {

namespace {

constexpr int kQueryNodes = 2048;
constexpr int kMaxWorkers = 4;
// How far a destination may move from the corridor's end and still be followed by sliding that end.
constexpr float kRetargetReach = 3.0f;
// An unreachable destination (partial path) or a failed plan is planned again at most this often.
constexpr float kReplanSeconds = 0.5f;
constexpr float kTeleportEpsilonSq = 1e-8f;
// The sync and the write-back go on the pool from this many agents (below it, waking the workers costs more
// than it saves), in chunks of this many.
constexpr std::size_t kPoolAgents = 256;
constexpr std::size_t kPoolChunk = 32;

Vec3 vec(const float* v) {
  return {v[0], v[1], v[2]};
}
float flatDistSq(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return dx * dx + dz * dz;
}
float finiteOr(float v, float fallback, float lo) {
  return std::isfinite(v) ? std::max(v, lo) : fallback;
}

bool pathInFlight(unsigned char state) {
  return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace

struct NavSystem::Impl {
  struct AgentRecord {
    NavAgent* agent = nullptr;
    int idx = -1;    // crowd slot, -1 while not in the crowd
    Vec3 written{};  // where we last put the object; anything else moving it is a teleport
    std::uint32_t version = 0;
    bool wantMove = false;  // `requested` still has to reach the crowd
    Vec3 requested{};
    Vec3 target{};         // the requested destination on the mesh
    bool holding = false;  // within stopping distance: held still until the destination moves off
    float sinceReplan = 1e9f;
    bool warnedOffMesh = false;
    // Set on the pool: the agent joins or leaves the crowd this frame, which is done after, in order.
    bool deferred = false;
    // A plan asked for on the pool, handed to the crowd after, in order (plans are served in asking order).
    bool planAsked = false;
    dtPolyRef planRef = 0;
    float planPos[3]{};
  };

  // What a thread needs to place destinations on the mesh: its own mesh query, and the last point it
  // projected (most agents of a frame ask for the same point, the fighter). Lane 0 is the calling thread's.
  struct Lane {
    dtNavMeshQuery* query = nullptr;
    bool memoValid = false;
    int memoStage = 0;  // the search stage that found it: a search that stops early may not use a later one
    Vec3 memoIn{};
    float memoOut[3]{};
    dtPolyRef memoRef = 0;
  };

  NavBuildSettings settings;
  std::string cacheFolder;
  std::string shippedFolder;
  Stats stats;

  bool checkMesh = true;
  bool haveKey = false;
  std::uint64_t meshKey = 0;
  bool haveFailed = false;
  std::uint64_t failedKey = 0;

  JobPool pool{JobPool::defaultWorkers(kMaxWorkers)};
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  std::unique_ptr<Crowd> crowd;
  dtQueryFilter filter;
  float meshCentre[3]{}, meshHalf[3]{};

  std::vector<AgentRecord> records;
  // Agents per object; objects with more than one agent make the write-back run on this thread alone.
  std::unordered_map<const GameObject*, int> agentsOn;
  int sharedObjects = 0;
  // Transform changes counted by each worker during a write-back on the pool.
  struct alignas(64) WorkerTally {
    std::uint64_t changes = 0;
  };
  std::vector<WorkerTally> tallies;

  std::vector<Lane> lanes{1};

  ~Impl() {
    dropMesh();
    for (auto& r : records) NavAgentSync::setSlot(*r.agent, -1);
  }

  // --- mesh --------------------------------------------------------------------------------------

  void dropMesh() {
    for (auto& r : records) {
      r.idx = -1;
      r.holding = false;
    }
    crowd.reset();
    if (query) dtFreeNavMeshQuery(query);
    for (std::size_t i = 1; i < lanes.size(); ++i)
      if (lanes[i].query) dtFreeNavMeshQuery(lanes[i].query);
    lanes.assign(1, Lane{});
    if (mesh) dtFreeNavMesh(mesh);
    query = nullptr;
    mesh = nullptr;
    haveKey = false;
  }

  std::vector<NavBox> gatherSurfaces(World& world) {
    std::vector<NavBox> boxes;
    int bad = 0;
    for (auto* s : world.findObjectsOfType<NavSurface>()) {
      if (!s->isActiveAndEnabled()) continue;
      NavBox b{s->kind, s->gameObject().position(), s->size};
      if (!b.centre.isFinite() || !b.size.isFinite() || b.size.x < 0 || b.size.y < 0 || b.size.z < 0) {
        ++bad;
        continue;
      }
      boxes.push_back(b);
    }
    if (bad > 0)
      logWarning("navigation: left out " + std::to_string(bad) + " surfaces with a bad position or size");
    return boxes;
  }

  bool useBlob(const NavBlob& blob) {
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(blob.size()), DT_ALLOC_PERM));
    if (!data) return false;
    std::memcpy(data, blob.data(), blob.size());
    dtNavMesh* nm = dtAllocNavMesh();
    if (!nm || dtStatusFailed(nm->init(data, static_cast<int>(blob.size()), DT_TILE_FREE_DATA))) {
      dtFree(data);
      if (nm) dtFreeNavMesh(nm);
      return false;
    }
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    if (!q || dtStatusFailed(q->init(nm, kQueryNodes))) {
      if (q) dtFreeNavMeshQuery(q);
      dtFreeNavMesh(nm);
      return false;
    }
    mesh = nm;
    query = q;
    lanes.assign(1, Lane{});
    lanes[0].query = q;
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(mesh)->getTile(0);
    stats.polygons = tile && tile->header ? tile->header->polyCount : 0;
    if (tile && tile->header) {
      for (int i = 0; i < 3; ++i) {
        meshCentre[i] = 0.5f * (tile->header->bmin[i] + tile->header->bmax[i]);
        meshHalf[i] = 0.5f * (tile->header->bmax[i] - tile->header->bmin[i]);
      }
    }
    return true;
  }

  void refreshMesh(World& world) {
    checkMesh = false;
    std::vector<NavBox> boxes = gatherSurfaces(world);
    if (boxes.empty()) {  // nothing marked: nothing to build, and agents stand
      dropMesh();
      return;
    }
    const std::uint64_t key = navCacheKey(boxes, settings);
    if (mesh && haveKey && key == meshKey) return;
    if (haveFailed && key == failedKey) {  // already reported once
      dropMesh();
      return;
    }
    dropMesh();

    NavMeshCache& cache = NavMeshCache::process();
    NavMeshCache::Found found = cache.find(key, cacheFolder, shippedFolder);
    if (found.data && useBlob(*found.data)) {
      const char* where = "memory cache";
      if (found.source == NavMeshCache::Source::Memory) {
        ++stats.memoryCacheLoads;
      } else if (found.source == NavMeshCache::Source::Shipped) {
        ++stats.shippedLoads;
        where = "shipped meshes";
      } else {
        ++stats.diskCacheLoads;
        where = "disk cache";
      }
      logInfo("navigation: mesh of " + std::to_string(stats.polygons) + " polygons loaded from the " + where);
    } else {
      if (found.data) logWarning("navigation: a cached mesh would not load; building it again");
      NavBuildResult built = buildNavMesh(boxes, settings);
      if (!built.data || !useBlob(*built.data)) {
        ++stats.failedBuilds;
        haveFailed = true;
        failedKey = key;
        logError("navigation: the mesh build failed: " +
                 (built.error.empty() ? std::string("Detour refused the built data") : built.error));
        return;
      }
      ++stats.builds;
      stats.lastBuildMs = built.milliseconds;
      char ms[32];
      std::snprintf(ms, sizeof ms, "%.1f", built.milliseconds);
      logInfo("navigation: mesh of " + std::to_string(built.polygons) + " polygons built from " +
              std::to_string(boxes.size()) + " surfaces in " + ms + " ms");
      cache.store(key, built.data, cacheFolder);
    }
    haveKey = true;
    meshKey = key;
  }

  // --- crowd -------------------------------------------------------------------------------------

  void ensureCrowd() {
    if (crowd) return;
    crowd = std::make_unique<Crowd>(mesh, pool);
    if (!crowd->ok()) {
      logError("navigation: could not make a crowd on the mesh");
      crowd.reset();
      return;
    }
    filter = crowd->filter();
  }

  static dtCrowdAgentParams paramsFor(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = finiteOr(a.radius, 0.4f, 0.0f);
    p.height = finiteOr(a.height, 1.8f, 0.01f);
    p.maxAcceleration = finiteOr(a.acceleration, 8.0f, 0.0f);
    p.maxSpeed = finiteOr(a.speed, 3.5f, 0.0f);
    p.collisionQueryRange = std::max(p.radius, 0.1f) * 12.0f;
    p.pathOptimizationRange = std::max(p.radius, 0.1f) * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.separationWeight = 2.0f;
    return p;
  }

  // The nearest point of the mesh, searching wider until the whole mesh is covered (`nearOnly` stops early).
  // The answer depends only on `in` and `nearOnly`, whichever lane's memo it comes from.
  bool project(Vec3 in, dtPolyRef& ref, float* out, bool nearOnly = false) {
    return project(lanes[0], in, ref, out, nearOnly);
  }
  bool project(Lane& lane, Vec3 in, dtPolyRef& ref, float* out, bool nearOnly = false) {
    if (lane.memoValid && in == lane.memoIn && (!nearOnly || lane.memoStage < 2)) {
      ref = lane.memoRef;
      dtVcopy(out, lane.memoOut);
      return true;
    }
    const float p[3] = {in.x, in.y, in.z};
    float whole[3];
    for (int i = 0; i < 3; ++i) whole[i] = std::fabs(p[i] - meshCentre[i]) + meshHalf[i] + 1.0f;
    const float stages[3][3] = {{2, 4, 2}, {16, 32, 16}, {whole[0], whole[1], whole[2]}};
    for (int s = 0; s < (nearOnly ? 2 : 3); ++s) {
      ref = 0;
      if (dtStatusSucceed(lane.query->findNearestPoly(p, stages[s], &filter, &ref, out)) && ref) {
        lane.memoValid = true;
        lane.memoStage = s;
        lane.memoIn = in;
        lane.memoRef = ref;
        dtVcopy(lane.memoOut, out);
        return true;
      }
    }
    return false;
  }

  bool addToCrowd(AgentRecord& r) {
    NavAgent& a = *r.agent;
    GameObject& o = a.gameObject();
    dtPolyRef ref = 0;
    float p[3];
    if (!project(o.position(), ref, p, true)) {
      if (!r.warnedOffMesh)
        logWarning("navigation: the agent on " + o.name() + " is too far from the mesh to move");
      r.warnedOffMesh = true;
      r.written = o.position();
      r.version = o.transformVersion();
      return false;
    }
    dtCrowdAgentParams params = paramsFor(a);
    r.idx = crowd->addAgent(p, params);
    if (r.idx < 0) return false;
    r.warnedOffMesh = false;
    r.holding = false;
    r.sinceReplan = 1e9f;
    r.written = vec(p);
    r.version = o.transformVersion();
    r.wantMove = a.hasDestination() && !a.isStopped();
    r.requested = a.destination();
    return true;
  }

  void removeFromCrowd(AgentRecord& r) {
    if (r.idx >= 0 && crowd) crowd->removeAgent(r.idx);
    r.idx = -1;
    r.holding = false;
  }

  // `onPool`: the plan request is left in the record for the crowd to take after, in order.
  void applyDestination(AgentRecord& r, Lane& lane, bool onPool) {
    CrowdAgent* ag = crowd->editableAgent(r.idx);
    dtPolyRef ref = 0;
    float p[3];
    if (!project(lane, r.requested, ref, p)) {
      r.wantMove = false;
      return;
    }
    r.target = vec(p);
    if (r.holding) {
      // A hold that began early to brake into the stopping distance keeps braking while the destination
      // stays inside that braking room, as a chaser that sets it again every frame does.
      const float speed = std::sqrt(ag->vel[0] * ag->vel[0] + ag->vel[2] * ag->vel[2]);
      const float braking =
          ag->params.maxAcceleration > 0 ? speed * speed / (2 * ag->params.maxAcceleration) : 0;
      const float stop = r.agent->stoppingDistance + braking;
      if (flatDistSq(ag->npos, p) <= stop * stop) {
        r.wantMove = false;
        return;
      }
      r.holding = false;
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
      if (!ag->partial && flatDistSq(p, ag->targetPos) <= kRetargetReach * kRetargetReach &&
          ag->corridor.moveTargetPosition(p, lane.query, &filter) &&
          flatDistSq(ag->corridor.getTarget(), p) < 1e-6f) {
        ag->targetRef = ag->corridor.getLastPoly();
        dtVcopy(ag->targetPos, p);
        r.wantMove = false;
        return;
      }
      if (ag->partial && r.sinceReplan < kReplanSeconds) return;  // try again a little later
    } else if (pathInFlight(ag->targetState)) {
      return;  // let the plan in flight land, then slide its end to the newest destination
    } else if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED && r.sinceReplan < kReplanSeconds) {
      return;
    }
    if (onPool) {
      r.planAsked = true;
      r.planRef = ref;
      dtVcopy(r.planPos, p);
    } else {
      crowd->requestMoveTarget(r.idx, ref, p);
    }
    r.sinceReplan = 0;
    r.wantMove = false;
  }

  // On the pool: an agent that joins or leaves the crowd is only marked, and synced after with the rest
  // of the crowd's shared changes, in order.
  void sync(AgentRecord& r, float dt, Lane& lane, bool onPool) {
    NavAgent& a = *r.agent;
    GameObject& o = a.gameObject();
    const bool movedByHand = r.idx >= 0 && o.transformVersion() != r.version &&
                             (o.position() - r.written).lengthSquared() > kTeleportEpsilonSq;
    // An agent that stood off the mesh tries again once something moves it.
    const bool joining =
        movedByHand || (r.idx < 0 && !(r.warnedOffMesh && o.transformVersion() == r.version));
    if (onPool && (!a.isActiveAndEnabled() || joining)) {
      r.deferred = true;
      return;
    }
    if (!a.isActiveAndEnabled()) {
      removeFromCrowd(r);
      return;
    }
    if (movedByHand)
      removeFromCrowd(r);
    else if (r.idx >= 0)
      r.version = o.transformVersion();
    bool fresh = false;
    if (r.idx < 0) {
      if (!joining || !addToCrowd(r)) return;
      fresh = true;
    }
    if (NavAgentSync::takeDirty(a) || fresh) {
      dtCrowdAgentParams params = paramsFor(a);
      crowd->updateAgentParameters(r.idx, params);
      if (a.isStopped()) {
        crowd->resetMoveTarget(r.idx);
        CrowdAgent* ag = crowd->editableAgent(r.idx);
        dtVset(ag->vel, 0, 0, 0);
        dtVset(ag->dvel, 0, 0, 0);
        dtVset(ag->nvel, 0, 0, 0);
        r.wantMove = false;
        r.holding = false;
      } else if (a.hasDestination()) {
        r.wantMove = true;
        r.requested = a.destination();
      }
    }
    if (r.wantMove) applyDestination(r, lane, onPool);
    r.sinceReplan += dt;
  }

  void ensureLanes() {
    const std::size_t want = static_cast<std::size_t>(pool.workers());
    while (lanes.size() < want) {
      Lane lane;
      lane.query = dtAllocNavMeshQuery();
      if (!lane.query || dtStatusFailed(lane.query->init(mesh, kQueryNodes))) {
        if (lane.query) dtFreeNavMeshQuery(lane.query);
        return;  // fewer lanes: the sync stays on this thread
      }
      lanes.push_back(lane);
    }
  }

  // Every agent's requests reach the crowd. On the pool each agent touches only its own record, component
  // and crowd agent; joining and leaving the crowd and asking for plans (served in asking order) are done
  // after, walking the agents in order, so the crowd sees the same changes in the same order as when one
  // thread syncs them all.
  void syncAll(float dt) {
    const int workers = pool.workers();
    if (workers >= 2 && records.size() >= kPoolAgents) ensureLanes();
    if (workers < 2 || records.size() < kPoolAgents || lanes.size() < static_cast<std::size_t>(workers)) {
      for (auto& r : records) sync(r, dt, lanes[0], false);
      return;
    }
    pool.parallelFor(records.size(), kPoolChunk, [&](std::size_t begin, std::size_t end, int worker) {
      Lane& lane = lanes[static_cast<std::size_t>(worker)];
      for (std::size_t i = begin; i < end; ++i) sync(records[i], dt, lane, true);
    });
    for (auto& r : records) {
      if (r.deferred) {
        r.deferred = false;
        sync(r, dt, lanes[0], false);
      } else if (r.planAsked) {
        r.planAsked = false;
        crowd->requestMoveTarget(r.idx, r.planRef, r.planPos);
      }
    }
  }

  static void turnToward(GameObject& o, Vec3 velocity, float maxDegrees) {
    const Vec3 flat{velocity.x, 0, velocity.z};
    if (flat.lengthSquared() < 1e-4f || maxDegrees <= 0) return;
    const Quat want = Quat::lookRotation(flat);
    const Quat now = o.rotation();
    const float angle = angleBetween(now, want);
    if (angle < 1e-3f) return;
    o.setRotation(angle <= maxDegrees ? want : slerp(now, want, maxDegrees / angle));
  }

  float remainingFor(const CrowdAgent* ag, const AgentRecord& r) const {
    if (r.holding) return distance(vec(ag->npos), r.target);
    if (pathInFlight(ag->targetState)) return distance(vec(ag->npos), vec(ag->targetPos));
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
    float sum = 0;
    const float* from = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
      sum += dtVdist(from, &ag->cornerVerts[i * 3]);
      from = &ag->cornerVerts[i * 3];
    }
    const bool reachesEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachesEnd) sum += dtVdist(from, ag->targetPos);
    return sum;
  }

  void writeBack(AgentRecord& r, float dt) {
    NavAgent& a = *r.agent;
    if (r.idx < 0) {
      NavAgentSync::report(a, {}, 0);
      return;
    }
    const CrowdAgent* ag = crowd->agent(r.idx);
    const Vec3 np = vec(ag->npos);
    const Vec3 v = vec(ag->vel);
    GameObject& o = a.gameObject();
    if (dt > 0) {
      if (!(o.position() == np)) o.setPosition(np);
      if (a.updateRotation) turnToward(o, v, a.angularSpeed * dt);
      r.written = np;
      r.version = o.transformVersion();
    }
    const float remaining = remainingFor(ag, r);
    NavAgentSync::report(a, v, remaining);
    const float stop = a.stoppingDistance;
    // Brake early enough that the agent comes to rest at the stopping distance, not past it.
    const float speedNow = std::sqrt(v.x * v.x + v.z * v.z);
    const float braking =
        ag->params.maxAcceleration > 0 ? speedNow * speedNow / (2 * ag->params.maxAcceleration) : 0;
    if (stop > 0 && !r.holding && !r.wantMove && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        !ag->partial && remaining <= stop + braking) {
      const float still[3] = {0, 0, 0};
      crowd->requestMoveVelocity(r.idx, still);
      r.holding = true;
    }
  }

  // Each agent writes only its own record, crowd agent, component and object (with the object's children),
  // so the agents can be written back side by side when no two share an object and none hangs under
  // another object (whose transform another agent might be moving). Transform changes are counted per
  // worker and added to the world's count after; the sum is the same whichever worker took which agent.
  void writeBackAll(World& world, float dt, bool separate) {
    const int workers = pool.workers();
    if (!separate || workers < 2 || records.size() < kPoolAgents) {
      for (auto& r : records) writeBack(r, dt);
      return;
    }
    tallies.assign(static_cast<std::size_t>(workers), WorkerTally{});
    pool.parallelFor(records.size(), kPoolChunk, [&](std::size_t begin, std::size_t end, int worker) {
      TransformTally tally;
      for (std::size_t i = begin; i < end; ++i) writeBack(records[i], dt);
      tallies[static_cast<std::size_t>(worker)].changes += tally.count();
    });
    std::uint64_t changes = 0;
    for (const auto& t : tallies) changes += t.changes;
    world.countTransformChanges(changes);
  }

  void lateStep(World& world, float dt) {
    if (records.empty()) return;
    int active = 0;
    bool separate = sharedObjects == 0;
    for (auto& r : records) {
      if (r.agent->isActiveAndEnabled()) ++active;
      if (r.agent->gameObject().parent()) separate = false;
    }
    if (active > 0 && checkMesh) refreshMesh(world);
    if (!mesh) {
      for (auto& r : records) NavAgentSync::report(*r.agent, {}, 0);
      return;
    }
    ensureCrowd();
    if (!crowd) return;
    syncAll(dt);
    if (dt > 0) crowd->update(dt);
    writeBackAll(world, dt, separate);
  }
};

// --- the system --------------------------------------------------------------------------------

NavSystem::NavSystem(NavBuildSettings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = settings;
}
NavSystem::~NavSystem() = default;

void NavSystem::lateStep(World& world, float deltaSeconds) {
  impl_->lateStep(world, deltaSeconds);
}

void NavSystem::sceneLoaded(World& world) {
  impl_->checkMesh = true;
  bool agents = false;
  for (auto* a : world.findObjectsOfType<NavAgent>()) {
    agents = true;
    if (NavAgentSync::slot(*a) < 0) agentChanged(*a);
  }
  // A scene with agents gets its mesh now, while it loads, rather than with a stall in play the first
  // time an agent sets off (opponents wake when the briefing ends).
  if (agents) impl_->refreshMesh(world);
}

void NavSystem::agentChanged(NavAgent& agent) {
  auto& recs = impl_->records;
  if (NavAgentSync::slot(agent) >= 0) return;  // known; its dirty flag carries the change
  NavAgentSync::setSlot(agent, static_cast<int>(recs.size()));
  Impl::AgentRecord r;
  r.agent = &agent;
  recs.push_back(r);
  if (++impl_->agentsOn[&agent.gameObject()] == 2) ++impl_->sharedObjects;
}

void NavSystem::agentRemoved(NavAgent& agent) {
  auto& recs = impl_->records;
  const int slot = NavAgentSync::slot(agent);
  if (slot < 0 || slot >= static_cast<int>(recs.size()) || recs[slot].agent != &agent) return;
  impl_->removeFromCrowd(recs[slot]);
  recs[slot] = recs.back();
  NavAgentSync::setSlot(*recs[slot].agent, slot);
  recs.pop_back();
  NavAgentSync::setSlot(agent, -1);
  auto on = impl_->agentsOn.find(&agent.gameObject());
  if (on != impl_->agentsOn.end()) {
    if (on->second-- == 2) --impl_->sharedObjects;
    if (on->second == 0) impl_->agentsOn.erase(on);
  }
}

void NavSystem::surfacesChanged() {
  impl_->checkMesh = true;
}

void NavSystem::setWorkers(int workers) {
  impl_->pool.resize(workers);
}
int NavSystem::workers() const {
  return impl_->pool.workers();
}

void NavSystem::setCacheFolder(std::string folder) {
  impl_->cacheFolder = std::move(folder);
}
void NavSystem::setShippedFolder(std::string folder) {
  impl_->shippedFolder = std::move(folder);
}
const NavBuildSettings& NavSystem::settings() const {
  return impl_->settings;
}
void NavSystem::setSettings(const NavBuildSettings& settings) {
  impl_->settings = settings;
  impl_->checkMesh = true;
}
const NavSystem::Stats& NavSystem::stats() const {
  return impl_->stats;
}
bool NavSystem::hasMesh() const {
  return impl_->mesh != nullptr;
}

std::optional<Vec3> NavSystem::nearestPoint(Vec3 p) {
  if (!impl_->query) return std::nullopt;
  dtPolyRef ref = 0;
  float out[3];
  if (!impl_->project(p, ref, out)) return std::nullopt;
  return vec(out);
}

void installNavigation(World& world) {
  if (world.system<NavSystem>()) return;
  auto sys = std::make_unique<NavSystem>();
  NavSystem& ref = *sys;
  world.addSystem(std::move(sys));
  for (auto* a : world.findObjectsOfType<NavAgent>())
    if (NavAgentSync::slot(*a) < 0) ref.agentChanged(*a);
}

}  // namespace rumble
