// The street-brawl workload (see /work/shared/bench-brawl.md): a fighter walking a loop through a street
// of buildings and parked cars while N opponents chase it on the navigation mesh and swing at it.
//
// It runs twice for each N: "rumble" on our engine (World, objects, components, physics and navigation
// systems) and "bare" as one plain loop straight over Bullet and Detour. Both start from the same spawn
// points and the same navigation mesh, so the difference is the cost of our layer.
//
//   bench_brawl [--n 10,100,300,1000] [--workers 1,2,4] [--only rumble|bare] [--frames 600] [--rounds 1]
//
// With --rounds K each N and worker count runs K times, the two runs taking turns to go first, and a
// summary follows: the medians of the rounds, our layer's share over the bare loop, and each N's cost an
// opponent against N=100's. Multi-threaded frames of a small crowd swing by a third from run to run (on a
// virtual machine the CPUs a run's threads meet on may sit near or far from one another, and that changes
// within minutes), so one round says little on its own.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/fnv.h"
#include "engine/core/job_pool.h"
#include "engine/nav/crowd.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/broadphase.h"
#include "engine/physics/physics_system.h"
#include "platform/log.h"
#include "platform/nav.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble::brawl {
namespace {

// --- the workload's numbers ---------------------------------------------------------------------

constexpr double kFrame = 1.0 / 60;
constexpr int kWarmup = 60;
constexpr std::uint64_t kSeed = 20240601;
constexpr float kFighterSpeed = 4.0f;
constexpr float kOpponentSpeed = 3.5f;
constexpr float kRadius = 0.4f, kHeight = 1.8f;
constexpr float kArmRadius = 1.0f;
constexpr float kAlertDistance = 15.0f;
constexpr float kReach = 1.5f;
constexpr float kCooldown = 1.0f;
constexpr float kTurn = 0.01f;
constexpr float kClearance = 0.5f;

struct StreetBox {
  float x, z, sx, sz, h;
};
constexpr StreetBox kBoxes[] = {
    {-82, -25, 16, 10, 12}, {-58, 24, 12, 12, 9},   {-32, 25, 16, 10, 15},    {18, -26, 16, 8, 10},
    {58, 26, 16, 8, 14},    {88, -24, 16, 12, 11},  {-48, -3, 4.5f, 2, 1.5f}, {-18, 3, 4.5f, 2, 1.5f},
    {6, -3, 4.5f, 2, 1.5f}, {32, 3, 4.5f, 2, 1.5f}, {72, -15, 4.5f, 2, 1.5f}, {-82, 15, 4.5f, 2, 1.5f},
};

struct Attack {
  Vec3 offset;
  float live;
};
constexpr Attack kAttacks[3] = {
    {{0.3f, 1.4f, -0.9f}, 0.2f}, {{0.7f, 1.4f, -0.6f}, 0.3f}, {{0, 0.6f, -1.1f}, 0.4f}};

// The fighter's closed loop (-24,-8) -> (24,-8) -> (24,8) -> (-24,8), at 4 units a second.
Vec3 fighterAt(double t) {
  constexpr float kLong = 48, kShort = 16, kLoop = 2 * (kLong + kShort);
  float s = std::fmod(static_cast<float>(t) * kFighterSpeed, kLoop);
  if (s < kLong) return {-24 + s, 0, -8};
  s -= kLong;
  if (s < kShort) return {24, 0, -8 + s};
  s -= kShort;
  if (s < kLong) return {24 - s, 0, 8};
  s -= kLong;
  return {-24, 0, 8 - s};
}

struct Spawn {
  Vec3 position;
  float headingDeg;
};

std::vector<Spawn> spawnPoints(int n) {
  std::mt19937_64 rng(kSeed);
  std::uniform_real_distribution<float> x(-100 + kClearance, 100 - kClearance),
      z(-30 + kClearance, 30 - kClearance), heading(0, 360);
  const Vec3 start = fighterAt(0);
  std::vector<Spawn> out;
  while (static_cast<int>(out.size()) < n) {
    Vec3 p{x(rng), 0, z(rng)};
    float h = heading(rng);
    bool free = distance(p, start) >= 4;
    for (auto& b : kBoxes)
      if (std::fabs(p.x - b.x) < b.sx / 2 + kClearance && std::fabs(p.z - b.z) < b.sz / 2 + kClearance)
        free = false;
    for (auto& o : out)
      if (free && (o.position - p).lengthSquared() < 1.2f * 1.2f) free = false;
    if (free) out.push_back({p, h});
  }
  return out;
}

NavBuildSettings streetSettings() {
  NavBuildSettings s;
  s.agentRadius = kClearance;
  s.agentHeight = kHeight;
  return s;
}

std::vector<NavBox> streetNavBoxes() {
  std::vector<NavBox> boxes{{NavSurface::Kind::Ground, {0, -0.5f, 0}, {200, 1, 60}}};
  for (auto& b : kBoxes)
    boxes.push_back({NavSurface::Kind::Obstacle, {b.x, b.h / 2, b.z}, {b.sx, b.h, b.sz}});
  return boxes;
}

// --- measuring ----------------------------------------------------------------------------------

struct Result {
  std::vector<double> frameMs;
  std::vector<double> cpuMs;  // CPU time of the whole process over the same frames, helpers included
  long hits = 0;
  std::uint64_t state = 0;  // digest of where every opponent stands after the last frame
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size();
  return m % 2 ? v[m / 2] : 0.5 * (v[m / 2 - 1] + v[m / 2]);
}

// Returns the median frame time.
double report(const char* name, int n, int workers, Result r) {
  double total = 0;
  for (double v : r.frameMs) total += v;
  std::sort(r.frameMs.begin(), r.frameMs.end());
  const std::size_t m = r.frameMs.size();
  const double p95 = r.frameMs[std::min(m - 1, static_cast<std::size_t>(std::ceil(0.95 * m)) - 1)];
  // cpu_ms is not preempted by other processes: on a busy machine a long frame is cut into by them more
  // often than a short one, which the wall-clock median hides for small N and not for large N.
  const double mid = median(r.frameMs);
  std::printf(
      "%s N=%d workers=%d frames=%zu ms_per_frame=%.4f p95_ms=%.4f total_s=%.4f hits=%ld cpu_ms=%.4f "
      "state=%016llx\n",
      name, n, workers, m, mid, p95, total / 1000, r.hits, median(r.cpuMs),
      static_cast<unsigned long long>(r.state));
  std::fflush(stdout);
  return mid;
}

double cpuNowMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times each frame from its start to the start of the next. Kept out of line so that a profiler can count
// the measured frames alone (valgrind --collect-atstart=no --toggle-collect='*timeFrames*').
template <class Step>
[[gnu::noinline]] void timeFrames(int frames, Step step, Result& r) {
  using Clock = std::chrono::steady_clock;
  r.frameMs.reserve(frames);
  r.cpuMs.reserve(frames);
  auto last = Clock::now();
  double lastCpu = cpuNowMs();
  for (int i = 0; i < frames; ++i) {
    step();
    const auto now = Clock::now();
    const double cpu = cpuNowMs();
    r.frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
    r.cpuMs.push_back(cpu - lastCpu);
    last = now;
    lastCpu = cpu;
  }
}

// --- rumble: the workload on our engine --------------------------------------------------------

long gHits = 0;

// Counts the fighter's capsule entering a live arm volume.
class ArmHits : public Component {
  RUMBLE_COMPONENT(ArmHits)
 public:
  void onTriggerEnter(Collider& other) override {
    if (other.gameObject().compareTag("Player")) ++gHits;
  }
};

class BrawlOpponent : public Component {
  RUMBLE_COMPONENT(BrawlOpponent)
 public:
  static void reflect(Reflect<BrawlOpponent>& r) {
    r.op("EnableAttack", &BrawlOpponent::EnableAttack);
    r.op("ArmOff", &BrawlOpponent::ArmOff);
  }
  bool isAlert = false;
  bool attackReady = true;

  void start() override {
    fighter_ = world().findWithTag("Player");
    agent_ = getComponent<NavAgent>();
    arm_ = gameObject().findChild("Arm");
    armVolume_ = arm_->getComponent<SphereCollider>();
  }

  void update() override {
    GameObject& self = gameObject();
    const Vec3 p = fighter_->position(), e = self.position();
    const float dx = p.x - e.x, dy = p.y - e.y, dz = p.z - e.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < kAlertDistance) isAlert = true;
    self.setRotation(slerp(self.rotation(), Quat::lookRotation({dx, 0, dz}), kTurn));
    agent_->setDestination(p);
    if (std::sqrt(dx * dx + dz * dz) <= kReach && attackReady) {
      attackReady = false;
      invoke("EnableAttack", kCooldown);
      const Attack& a = kAttacks[world().random().rangeInt(0, 2)];
      arm_->setLocalPosition(a.offset);
      armVolume_->setEnabled(true);
      invoke("ArmOff", a.live);
    }
  }

  void EnableAttack() { attackReady = true; }
  void ArmOff() { armVolume_->setEnabled(false); }

 private:
  GameObject* fighter_ = nullptr;
  NavAgent* agent_ = nullptr;
  GameObject* arm_ = nullptr;
  SphereCollider* armVolume_ = nullptr;
};

Result runRumble(int n, int frames, int workers) {
  gHits = 0;
  WorldConfig config;
  config.seed = kSeed;
  config.physicsStepPerFrame = true;
  World world(config);
  installPhysics(world);
  installNavigation(world);
  world.system<NavSystem>()->setSettings(streetSettings());
  world.system<NavSystem>()->setWorkers(workers);
  const std::vector<Spawn> spawns = spawnPoints(n);
  std::vector<GameObject*> opponents;

  world.registerScene("Street", [&](World& w) {
    GameObject& ground = w.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>(Vec3{200, 1, 60}).setLayer(kLayerGround);
    ground.addComponent<NavSurface>(NavSurface::Kind::Ground, Vec3{200, 1, 60});
    for (auto& b : kBoxes) {
      GameObject& o = w.createObject(b.h > 2 ? "Building" : "ParkedCar");
      o.setPosition({b.x, b.h / 2, b.z});
      o.addComponent<BoxCollider>(Vec3{b.sx, b.h, b.sz});
      o.addComponent<NavSurface>(NavSurface::Kind::Obstacle, Vec3{b.sx, b.h, b.sz});
    }
    GameObject& fighter = w.createObject("Fighter");
    fighter.setTag("Player");
    fighter.setPosition(fighterAt(0));
    auto& body = fighter.addComponent<CapsuleCollider>(kRadius, kHeight);
    body.setCenter({0, kHeight / 2, 0});
    body.setLayer(kLayerCharacter);

    for (int i = 0; i < n; ++i) {
      GameObject& o = w.createObject("Opponent");
      opponents.push_back(&o);
      o.setTag("Enemy");
      o.setPosition(spawns[i].position);
      o.setRotation(Quat::angleAxis(spawns[i].headingDeg, {0, 1, 0}));
      auto& capsule = o.addComponent<CapsuleCollider>(kRadius, kHeight);
      capsule.setCenter({0, kHeight / 2, 0});
      capsule.setLayer(kLayerDefault, kLayerAll & ~kLayerHitVolume);
      auto& agent = o.addComponent<NavAgent>();
      agent.speed = kOpponentSpeed;
      agent.radius = kRadius;
      agent.height = kHeight;
      agent.updateRotation = false;  // the behaviour turns the opponent itself
      GameObject& arm = w.createObject("Arm", &o);
      auto& volume = arm.addComponent<SphereCollider>(kArmRadius, true);
      volume.setLayer(kLayerHitVolume, kLayerCharacter);
      volume.setEnabled(false);
      arm.addComponent<ArmHits>();
      o.addComponent<BrawlOpponent>();
    }
  });
  world.loadSceneNow("Street");
  GameObject* fighter = world.find("Fighter");

  int frame = 0;
  auto step = [&] {
    fighter->setPosition(fighterAt(frame * kFrame));
    world.frame(kFrame);
    ++frame;
  };
  for (int i = 0; i < kWarmup; ++i) step();
  gHits = 0;
  Result r;
  timeFrames(frames, step, r);
  r.hits = gHits;
  // Where every opponent stands, bit for bit and in spawn order: two runs that moved them alike print the
  // same digest.
  Fnv1a d;
  for (GameObject* o : opponents) d.v3(o->position());
  r.state = d.h;
  return r;
}

// --- bare: the same work as one loop straight over Bullet and Detour ----------------------------

constexpr int kGroupStatic = 1, kGroupFighter = 2, kGroupOpponent = 4, kGroupArm = 8;

// Pairs worth a narrow phase: one side a trigger, or one side not static/kinematic (none here).
struct BareFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    if ((a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE)
      return true;
    return !a->isStaticOrKinematicObject() || !b->isStaticOrKinematicObject();
  }
};

struct BareOpponent {
  btCollisionObject body;
  btCollisionObject arm;
  int agent = -1;
  Quat rotation;
  bool alert = false;
  bool attackReady = true;
  std::int64_t attackReadyAt = 0;  // game time in microseconds
  std::int64_t armOffAt = -1;      // < 0: the arm is off
  Vec3 armOffset{};
};

btTransform at(Vec3 p, Quat q = {}) {
  return btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
}

Result runBare(int n, int frames, int workers) {
  // Bullet.
  btDefaultCollisionConfiguration collisionConfig;
  btCollisionDispatcher dispatcher(&collisionConfig);
  SplitBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld physics(&dispatcher, &broadphase, &solver, &collisionConfig);
  BareFilter filter;
  physics.getPairCache()->setOverlapFilterCallback(&filter);
  physics.setGravity({0, -9.81f, 0});

  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> statics;
  auto addStatic = [&](Vec3 centre, Vec3 size) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(size.x / 2, size.y / 2, size.z / 2)));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(at(centre));
    physics.addCollisionObject(o.get(), kGroupStatic, kGroupFighter | kGroupOpponent);
    statics.push_back(std::move(o));
  };
  addStatic({0, -0.5f, 0}, {200, 1, 60});
  for (auto& b : kBoxes) addStatic({b.x, b.h / 2, b.z}, {b.sx, b.h, b.sz});

  btCapsuleShape capsule(kRadius, kHeight - 2 * kRadius);
  btSphereShape armShape(kArmRadius);
  const Vec3 capsuleCentre{0, kHeight / 2, 0};
  auto kinematic = [](btCollisionObject& o, btCollisionShape* shape, int extraFlags) {
    o.setCollisionShape(shape);
    o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT | extraFlags);
    o.forceActivationState(DISABLE_DEACTIVATION);
  };
  btCollisionObject fighterBody;
  kinematic(fighterBody, &capsule, 0);
  fighterBody.setWorldTransform(at(fighterAt(0) + capsuleCentre));
  physics.addCollisionObject(&fighterBody, kGroupFighter, kGroupStatic | kGroupArm);

  // Detour, on the same mesh as the engine run.
  NavBuildResult built = buildNavMesh(streetNavBoxes(), streetSettings());
  if (!built.data) {
    std::fprintf(stderr, "bare: mesh build failed: %s\n", built.error.c_str());
    std::exit(1);
  }
  auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(built.data->size()), DT_ALLOC_PERM));
  std::memcpy(data, built.data->data(), built.data->size());
  dtNavMesh* mesh = dtAllocNavMesh();
  mesh->init(data, static_cast<int>(built.data->size()), DT_TILE_FREE_DATA);
  dtNavMeshQuery* query = dtAllocNavMeshQuery();
  query->init(mesh, 2048);
  JobPool pool(workers);
  Crowd crowd(mesh, pool);
  const dtQueryFilter* navFilter = &crowd.filter();
  dtCrowdAgentParams params{};
  params.radius = kRadius;
  params.height = kHeight;
  params.maxAcceleration = 8;
  params.maxSpeed = kOpponentSpeed;
  params.collisionQueryRange = kRadius * 12;
  params.pathOptimizationRange = kRadius * 30;
  params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                       DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
  params.separationWeight = 2;
  const float near[3] = {2, 4, 2};

  std::mt19937_64 rng(kSeed);
  std::uniform_int_distribution<int> pick(0, 2);
  const std::vector<Spawn> spawns = spawnPoints(n);
  std::vector<BareOpponent> opp(n);
  for (int i = 0; i < n; ++i) {
    BareOpponent& o = opp[i];
    o.rotation = Quat::angleAxis(spawns[i].headingDeg, {0, 1, 0});
    kinematic(o.body, &capsule, 0);
    o.body.setWorldTransform(at(spawns[i].position + capsuleCentre, o.rotation));
    physics.addCollisionObject(&o.body, kGroupOpponent, kGroupStatic);
    kinematic(o.arm, &armShape, btCollisionObject::CF_NO_CONTACT_RESPONSE);
    float p[3] = {spawns[i].position.x, spawns[i].position.y, spawns[i].position.z}, snapped[3];
    dtPolyRef ref = 0;
    query->findNearestPoly(p, near, navFilter, &ref, snapped);
    o.agent = crowd.addAgent(ref ? snapped : p, params);
  }

  std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> touching, now;
  long hits = 0;
  int frame = 0;
  Vec3 lastTarget{1e9f, 0, 0};
  float target[3];
  dtPolyRef targetRef = 0;

  // Game time in whole microseconds, as the engine's clock keeps it, so both runs take the same steps.
  auto micros = [](int f) { return static_cast<std::int64_t>(std::llround(f * 1e6 / 60)); };
  auto step = [&] {
    const std::int64_t t = micros(frame + 1);  // the time once this frame's step is taken
    const float dt = static_cast<float>(static_cast<double>(t - micros(frame)) / 1e6);
    const Vec3 fighter = fighterAt(frame * kFrame);
    fighterBody.setWorldTransform(at(fighter + capsuleCentre));

    // Physics: one step, then trigger enters by comparing this step's overlaps with the last one's.
    physics.stepSimulation(dt, 0, dt);
    now.clear();
    for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
      const btPersistentManifold* man = dispatcher.getManifoldByIndexInternal(m);
      for (int c = 0; c < man->getNumContacts(); ++c)
        if (man->getContactPoint(c).getDistance() < 0) {
          now.emplace_back(man->getBody0(), man->getBody1());
          break;
        }
    }
    std::sort(now.begin(), now.end());
    for (auto& pair : now)
      if (!std::binary_search(touching.begin(), touching.end(), pair) &&
          (pair.first == &fighterBody || pair.second == &fighterBody))
        ++hits;
    touching.swap(now);

    // Behaviour.
    if (!(fighter == lastTarget)) {
      const float fp[3] = {fighter.x, fighter.y, fighter.z};
      query->findNearestPoly(fp, near, navFilter, &targetRef, target);
      lastTarget = fighter;
    }
    for (auto& o : opp) {
      CrowdAgent* ag = crowd.editableAgent(o.agent);
      const Vec3 e{ag->npos[0], ag->npos[1], ag->npos[2]};
      const float dx = fighter.x - e.x, dy = fighter.y - e.y, dz = fighter.z - e.z;
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < kAlertDistance) o.alert = true;
      o.rotation = slerp(o.rotation, Quat::lookRotation({dx, 0, dz}), kTurn);
      // Destination: slide the corridor's end when it can follow, plan again when it cannot.
      if (targetRef) {
        bool slid = false;
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
            dtVdist2DSqr(target, ag->targetPos) <= 9 &&
            ag->corridor.moveTargetPosition(target, query, navFilter) &&
            dtVdist2DSqr(ag->corridor.getTarget(), target) < 1e-6f) {
          ag->targetRef = ag->corridor.getLastPoly();
          dtVcopy(ag->targetPos, target);
          slid = true;
        }
        const bool inFlight = ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING;
        if (!slid && !inFlight) crowd.requestMoveTarget(o.agent, targetRef, target);
      }
      if (std::sqrt(dx * dx + dz * dz) <= kReach && o.attackReady) {
        o.attackReady = false;
        o.attackReadyAt = t + static_cast<std::int64_t>(kCooldown * 1e6);
        const Attack& a = kAttacks[pick(rng)];
        o.armOffset = a.offset;
        if (o.armOffAt < 0) physics.addCollisionObject(&o.arm, kGroupArm, kGroupFighter);
        o.armOffAt = t + std::llround(a.live * 1e6);
      }
    }
    // Timers, after the behaviour as the engine runs them: cool-downs end, arms whose time is up go off.
    for (auto& o : opp) {
      if (!o.attackReady && t >= o.attackReadyAt) o.attackReady = true;
      if (o.armOffAt >= 0 && t >= o.armOffAt) {
        physics.removeCollisionObject(&o.arm);
        o.armOffAt = -1;
      }
    }

    // Navigation moves the opponents; their volumes follow.
    crowd.update(dt);
    for (auto& o : opp) {
      const CrowdAgent* ag = crowd.agent(o.agent);
      const Vec3 e{ag->npos[0], ag->npos[1], ag->npos[2]};
      o.body.setWorldTransform(at(e + capsuleCentre, o.rotation));
      if (o.armOffAt >= 0) o.arm.setWorldTransform(at(e + o.rotation.rotate(o.armOffset), o.rotation));
    }
    ++frame;
  };
  for (int i = 0; i < kWarmup; ++i) step();
  hits = 0;
  Result r;
  timeFrames(frames, step, r);
  r.hits = hits;
  Fnv1a d;
  for (auto& o : opp) {
    const float* p = crowd.agent(o.agent)->npos;
    d.v3(Vec3{p[0], p[1], p[2]});
  }
  r.state = d.h;

  for (auto& o : opp) {
    if (o.armOffAt >= 0) physics.removeCollisionObject(&o.arm);
    physics.removeCollisionObject(&o.body);
  }
  physics.removeCollisionObject(&fighterBody);
  for (auto& s : statics) physics.removeCollisionObject(s.get());
  dtFreeNavMeshQuery(query);
  dtFreeNavMesh(mesh);
  return r;
}

// --- the summary over rounds --------------------------------------------------------------------

// One N and worker count over every round: the median frame time of each round, ours and the bare loop's.
struct Summary {
  int n, workers;
  std::vector<double> ours, bare;
};

std::string signedPercent(double ratio) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%+.1f%%", (ratio - 1) * 100);
  return buf;
}

void printSummaries(const std::vector<Summary>& all, int rounds) {
  std::printf("# over %d rounds: medians in ms a frame; layer = the median of the rounds' ours over bare\n",
              rounds);
  for (const Summary& s : all) {
    std::printf("summary N=%d workers=%d", s.n, s.workers);
    if (!s.ours.empty()) std::printf(" rumble_ms=%.4f", median(s.ours));
    if (!s.bare.empty()) std::printf(" bare_ms=%.4f", median(s.bare));
    if (!s.ours.empty() && s.ours.size() == s.bare.size()) {
      // Round by round, as the two runs of a round met the machine alike: the share of the medians would
      // compare ours in one pool mode with the bare loop in another.
      std::vector<double> shares;
      for (std::size_t k = 0; k < s.ours.size(); ++k) shares.push_back(s.ours[k] / s.bare[k]);
      std::printf(" layer=%s rounds=", signedPercent(median(shares)).c_str());
      for (std::size_t k = 0; k < shares.size(); ++k)
        std::printf("%s%s", k ? "," : "", signedPercent(shares[k]).c_str());
    }
    std::printf("\n");
  }
  // What an opponent costs as the street fills up, against N=100 on the same workers.
  for (const Summary& s : all) {
    if (s.n == 100) continue;
    for (const Summary& base : all) {
      if (base.n != 100 || base.workers != s.workers) continue;
      std::printf("per_opponent N=%d/N=100 workers=%d", s.n, s.workers);
      auto ratio = [&](const std::vector<double>& at, const std::vector<double>& at100) {
        return median(at) / s.n / (median(at100) / base.n);
      };
      if (!s.ours.empty()) std::printf(" rumble=%.2fx", ratio(s.ours, base.ours));
      if (!s.bare.empty()) std::printf(" bare=%.2fx", ratio(s.bare, base.bare));
      std::printf("\n");
    }
  }
  std::fflush(stdout);
}

}  // namespace
}  // namespace rumble::brawl

std::vector<int> numbers(const std::string& list) {
  std::vector<int> out;
  for (std::size_t p = 0; p < list.size();) {
    std::size_t q = list.find(',', p);
    out.push_back(std::atoi(list.substr(p, q - p).c_str()));
    p = q == std::string::npos ? list.size() : q + 1;
  }
  return out;
}

int main(int argc, char** argv) {
  using namespace rumble::brawl;
  std::vector<int> ns{10, 100, 300, 1000};
  std::vector<int> workers{1, 2, 4};
  std::string only;
  int frames = 600;
  int rounds = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--n") {
      ns = numbers(value);
    } else if (flag == "--workers") {
      workers = numbers(value);
    } else if (flag == "--only") {
      only = value;
    } else if (flag == "--frames") {
      frames = std::max(1, std::atoi(value.c_str()));
    } else if (flag == "--rounds") {
      rounds = std::max(1, std::atoi(value.c_str()));
    } else {
      std::fprintf(stderr, "bench_brawl: unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  rumble::log::setStderr(false);
  const bool ours = only.empty() || only == "rumble", bare = only.empty() || only == "bare";
  std::vector<Summary> summaries;
  for (int n : ns) {
    if (n <= 0) continue;
    for (int w : workers) {
      if (w <= 0) continue;
      Summary s{n, w, {}, {}};
      for (int round = 0; round < rounds; ++round) {
        // Taking turns to go first, so neither run always meets the machine as the other left it.
        const bool oursFirst = round % 2 == 0;
        if (bare && !oursFirst) s.bare.push_back(report("bare", n, w, runBare(n, frames, w)));
        if (ours) s.ours.push_back(report("rumble", n, w, runRumble(n, frames, w)));
        if (bare && oursFirst) s.bare.push_back(report("bare", n, w, runBare(n, frames, w)));
      }
      summaries.push_back(std::move(s));
    }
  }
  if (rounds > 1) printSummaries(summaries, rounds);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_rss_mb=%.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
