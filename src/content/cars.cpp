// The street's cars: parked cars the fighter can throw, traffic on its circuits, the wrecks traffic
// leaves, and the fighter's lifter.
#include <algorithm>
#include <cmath>

#include "content/car_parts.h"
#include "content/shapes.h"
#include "engine/physics/physics_system.h"
#include "game/level/car_lift.h"
#include "game/level/spinners.h"
#include "game/level/time_to_live.h"
#include "game/level/traffic.h"
#include "game/level/traffic_caution.h"
#include "platform/audio.h"
#include "platform/nav.h"
#include "platform/render.h"
#include "platform/world.h"

namespace rumble::content {
namespace {

const Color kGlass{0.55f, 0.7f, 0.8f, 1};
const Color kTyre{0.08f, 0.08f, 0.08f, 1};

// A car's look along `length` (local x for parked cars, local z for traffic): body, cabin, wheels and lights.
// Returns the wheels so that traffic can spin them.
std::vector<GameObject*> carLook(GameObject& look, Color color, bool alongZ) {
  auto axis = [alongZ](float along, float y, float across) {
    return alongZ ? Vec3{across, y, -along} : Vec3{along, y, across};
  };
  auto size = [alongZ](float along, float y, float across) {
    return alongZ ? Vec3{across, y, along} : Vec3{along, y, across};
  };
  mesh(look, MeshShape::Box, size(4.4f, 0.7f, 1.9f), color, {0, 0.55f, 0});
  part(look, "Cabin", MeshShape::Box, size(2.4f, 0.6f, 1.7f), kGlass, axis(-0.2f, 1.2f, 0))
      .getComponent<MeshRenderer>()
      ->emissive = 0.1f;
  std::vector<GameObject*> wheels;
  for (float a : {-1.4f, 1.4f})
    for (float c : {-0.95f, 0.95f}) {
      GameObject& w = part(look, "Wheel", MeshShape::Wheel, {0.25f, 0.7f, 0.7f}, kTyre, axis(a, 0.35f, c));
      // The wheel's axle is its own x: across the car.
      if (!alongZ) w.setLocalRotation(Quat::angleAxis(90, {0, 1, 0}));
      wheels.push_back(&w);
    }
  for (float c : {-0.6f, 0.6f}) {
    part(look, "Headlight", MeshShape::Box, size(0.05f, 0.15f, 0.3f), {1, 0.95f, 0.7f, 1},
         axis(2.21f, 0.7f, c))
        .getComponent<MeshRenderer>()
        ->emissive = 1;
    part(look, "Taillight", MeshShape::Box, size(0.05f, 0.15f, 0.3f), {0.9f, 0.1f, 0.1f, 1},
         axis(-2.21f, 0.7f, c))
        .getComponent<MeshRenderer>()
        ->emissive = 0.6f;
  }
  return wheels;
}

BoxCollider& box(GameObject& o, Vec3 size, Vec3 centre, unsigned layer, unsigned mask, bool trigger = false) {
  auto& c = o.addComponent<BoxCollider>(size, trigger);
  c.setCenter(centre);
  c.setLayer(layer, mask);
  return c;
}

GameObject& fireAndGlow(GameObject& parent, const char* name, Vec3 at, float radius) {
  GameObject& fire = parent.world().createObject(name, &parent);
  fire.setLocalPosition(at);
  fire.addComponent<ParticleEffect>(ParticleEffect::Kind::Fire, radius);
  auto& glow = fire.addComponent<Light>();
  glow.kind = Light::Kind::Point;
  glow.color = {1, 0.55f, 0.2f, 1};
  glow.range = 8;
  return fire;
}

}  // namespace

// --- parked cars -----------------------------------------------------------------------------

GameObject& liftableCar(GameObject& parent, const std::string& name, Vec3 localAt, float heading,
                        Color color) {
  World& w = parent.world();
  GameObject& car = w.createObject(name, &parent);
  car.setLocalPosition(localAt);
  car.setLocalRotation(Quat::angleAxis(heading, {0, 1, 0}));
  car.setTag("LiftCar");
  // The car's own box: the lifter sees it, and it goes for good at the lift.
  box(car, {4.5f, 1.5f, 2.0f}, {0, 0.75f, 0}, kLayerVehicle, kLayerAll);
  car.addComponent<RigidBody>(1000.0f);

  GameObject& look = w.createObject("Body", &car);
  carLook(look, color, false);
  GameObject& inner = w.createObject("Collider", &car);
  box(inner, {4.3f, 1.3f, 1.8f}, {0, 0.7f, 0}, kLayerVehicle, kInnerMask);

  // Reaches below and around the car, so that a car thrown from overhead catches the opponents in front.
  // The car hears its contacts too: the volume is a part of the car's body.
  GameObject& killer = w.createObject("EnemyKiller", &car);
  box(killer, {5.6f, 3.0f, 3.2f}, {0, 0.3f, 0}, kLayerHitVolume, kLayerCharacter, true).setEnabled(false);
  GameObject& fire = fireAndGlow(car, "Fire", {0, 1.4f, 0}, 1.2f);
  fire.setActive(false);

  auto& thrown = car.addComponent<ThrowingCarModule>();
  thrown.Fire = &fire;
  thrown.enemyKiller = &killer;
  thrown.explosion = &w.createObject("ExplosionSound", &car).addComponent<AudioSource>("explosion");
  return car;
}

// --- the fighter's lifter --------------------------------------------------------------------

void addCarLifter(GameObject& fighter) {
  World& w = fighter.world();
  // Just in front of the fighter, reaching past the arm's length it keeps from a car it walks up to.
  GameObject& reach = w.createObject("CarLifter", &fighter);
  reach.setLocalPosition({0, 0.75f, -1.3f});
  box(reach, {2.4f, 1.5f, 2.4f}, {}, kLayerHitVolume, kLayerVehicle, true);
  auto& lifter = reach.addComponent<CarLift>();

  GameObject& carry = w.createObject("LiftCarParent", &fighter);
  carry.setLocalPosition({0, 2.2f, 0});
  lifter.liftCarParent = &carry;

  // The car is held with its length along the fighter's forward, nose a little up. The hold box sits
  // behind the car's tail and overlaps it by kThrowOverlap, less than in any other direction, so the
  // push of the release goes along the car, forward and a little up; it only ever meets cars.
  GameObject& hold = w.createObject("CarHoldPoint", &fighter);
  hold.setLocalPosition({0, kHoldHeight, 0});
  hold.setLocalRotation(Quat::angleAxis(90, {0, 1, 0}) * Quat::angleAxis(kThrowPitch, {0, 0, 1}));
  box(hold, {2.0f, 2.0f, 2.6f}, {-2.15f + kThrowOverlap - 1.0f, 1.0f, 0}, kLayerDefault, kLayerVehicle)
      .setEnabled(false);
  lifter.carTransform = &hold;
}

// --- traffic ---------------------------------------------------------------------------------

Template wreckTemplate() {
  return {"CarWreck", [](World& w) -> GameObject& {
            GameObject& wreck = w.createObject("CarWreck");
            const Color burnt{0.12f, 0.11f, 0.1f, 1};
            mesh(wreck, MeshShape::Box, {1.9f, 0.6f, 4.4f}, burnt, {0, 0.5f, 0});
            part(wreck, "Shell", MeshShape::Box, {1.6f, 0.5f, 2.2f}, darker(burnt, 0.7f), {0, 1.05f, 0.2f});
            fireAndGlow(wreck, "Fire", {0, 1.1f, 0}, 0.9f);
            GameObject& smoke = w.createObject("Smoke", &wreck);
            smoke.setLocalPosition({0, 2.2f, 0});
            smoke.addComponent<ParticleEffect>(ParticleEffect::Kind::Smoke, 1.4f).count = 30;
            wreck.addComponent<TimeToLive>(8.0f);
            return wreck;
          }};
}

std::vector<Vec3> waypoints(const std::vector<Vec3>& corners) {
  // The agent is handed last frame's waypoint carried along by the car, so while the car turns its
  // destination swings about it by the distance to the waypoint times the turn: waypoints no further
  // apart than this keep that swing under a metre and the car in its lane.
  constexpr float kLeg = 15;
  std::vector<Vec3> out;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
    const int pieces = std::max(1, static_cast<int>(std::ceil(distance(a, b) / kLeg)));
    for (int k = 0; k < pieces; ++k)
      out.push_back(lerp(a, b, static_cast<float>(k) / static_cast<float>(pieces)));
  }
  return out;
}

GameObject& trafficCircuit(GameObject& street, const std::string& name, const TrafficPlan& plan) {
  World& w = street.world();
  GameObject& circuit = w.createObject(name, &street);
  const std::vector<Vec3> route = waypoints(plan.route);
  const std::size_t n = route.size();
  std::vector<float> along(n + 1, 0);  // distance along the circuit at each waypoint
  for (std::size_t i = 0; i < n; ++i) along[i + 1] = along[i] + distance(route[i], route[(i + 1) % n]);
  const float lap = along[n];
  const float roll =
      -5.73f * plan.speed / 0.35f;  // degrees per second / 10, rolling forward on 0.35 m wheels

  for (int k = 0; k < plan.cars && n > 0; ++k) {
    // Spread along the circuit; each car's list starts at the waypoint ahead of it.
    const float at = lap * static_cast<float>(k) / static_cast<float>(plan.cars);
    std::size_t seg = 0;
    while (seg + 1 < n && along[seg + 1] <= at) ++seg;
    const Vec3 from = route[seg], to = route[(seg + 1) % n];
    const float span = along[seg + 1] - along[seg];
    const Vec3 start = span > 0 ? lerp(from, to, (at - along[seg]) / span) : from;

    GameObject& points = w.createObject("MovingPoints" + std::to_string(k), &circuit);
    for (std::size_t i = 0; i < n; ++i) {
      GameObject& p = w.createObject("Waypoint" + std::to_string(i), &points);
      p.setLocalPosition(route[(seg + 1 + i) % n]);
    }

    // Straight under the street, not under the circuit: the engine works out a world transform through
    // every parent each time it is asked, and a car's is asked for many times a frame.
    GameObject& car = w.createObject(name + "Car" + std::to_string(k), &street);
    car.setTag("Car");
    car.setLocalPosition(start);
    const Vec3 dir = to - from;
    if (dir.lengthSquared() > 1e-6f) car.setLocalRotation(Quat::lookRotation(dir.normalized()));
    box(car, {1.9f, 1.4f, 4.4f}, {0, 0.7f, 0}, kLayerVehicle, kLayerAll);
    const Color color =
        plan.colors.empty() ? Color{0.75f, 0.2f, 0.15f, 1} : plan.colors[k % plan.colors.size()];
    GameObject& look = w.createObject("Body", &car);
    for (GameObject* wheel : carLook(look, color, true))
      wheel->addComponent<RotationHelper>().multiplier = roll;

    auto& agent = car.addComponent<NavAgent>();
    agent.speed = plan.speed;
    agent.acceleration = 6;
    agent.radius = 1.3f;
    agent.height = 1.5f;
    agent.angularSpeed = 200;
    auto& traffic = car.addComponent<NavMeshMovementTraffic>();
    traffic.MovingPoints = &points;
    traffic.DestructionTemplate = wreckTemplate();
    // After the traffic behaviour, so each frame's caution has the last word on the agent's speed.
    auto& caution = car.addComponent<TrafficCaution>();
    caution.horn = &w.createObject("Horn", &car).addComponent<AudioSource>("car_horn");
  }
  return circuit;
}

void tuneThrowPhysics(World& world) {
  PhysicsSystem* physics = physicsSystem(world);
  if (!physics) return;
  PhysicsSettings s = physics->settings();
  s.splitImpulse = false;
  physics->setSettings(s);
}

}  // namespace rumble::content
