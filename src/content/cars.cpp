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

const Color kGlass{0.16f, 0.22f, 0.28f, 1};
const Color kTyre{0.08f, 0.08f, 0.08f, 1};
const Color kTrim{0.12f, 0.12f, 0.13f, 1};
const Color kChrome{0.72f, 0.74f, 0.76f, 1};

// How each body style is built along the car (metres, x forward from the middle): its length, the
// body's height, where the glasshouse starts and ends, and how tall it is.
struct BodyPlan {
  float length, bodyHigh, cabinFrom, cabinTo, cabinHigh;
};
BodyPlan planOf(CarStyle s) {
  switch (s) {
    case CarStyle::Hatchback:
      return {4.0f, 0.62f, -1.85f, 0.75f, 0.62f};
    case CarStyle::Van:
      return {4.6f, 1.35f, 0.9f, 1.75f, 0.55f};
    case CarStyle::Pickup:
      return {4.6f, 0.62f, -0.2f, 1.2f, 0.62f};
    case CarStyle::Sedan:
    case CarStyle::Taxi:
      break;
  }
  return {4.4f, 0.6f, -1.3f, 1.0f, 0.58f};
}

// A car's look along `length` (local x for parked cars, local z for traffic): body, glasshouse with a
// roof and pillars, bumpers, grille and plates, wheels with hubs, and lights. Returns the wheels so that
// traffic can spin them.
std::vector<GameObject*> carLook(GameObject& look, Color color, bool alongZ, CarStyle style) {
  auto axis = [alongZ](float along, float y, float across) {
    return alongZ ? Vec3{across, y, -along} : Vec3{along, y, across};
  };
  auto size = [alongZ](float along, float y, float across) {
    return alongZ ? Vec3{across, y, along} : Vec3{along, y, across};
  };
  auto add = [&](const char* name, MeshShape shape, Vec3 sz, Color c, Vec3 at) -> MeshRenderer& {
    return *part(look, name, shape, sz, c, at).getComponent<MeshRenderer>();
  };
  const BodyPlan p = planOf(style);
  const float half = p.length / 2, bodyLow = 0.3f, bodyTop = bodyLow + p.bodyHigh, width = 1.9f;
  mesh(look, MeshShape::Box, size(p.length, p.bodyHigh, width), color, {0, bodyLow + p.bodyHigh / 2, 0});
  // The glasshouse: dark glass under a roof in the body colour, split by the middle pillars.
  const float cabinLen = p.cabinTo - p.cabinFrom, cabinMid = (p.cabinFrom + p.cabinTo) / 2;
  const float glassTop = bodyTop + p.cabinHigh;
  add("Cabin", MeshShape::Box, size(cabinLen, p.cabinHigh, width - 0.2f), kGlass,
      axis(cabinMid, bodyTop + p.cabinHigh / 2 - 0.04f, 0))
      .emissive = 0.08f;
  add("Roof", MeshShape::Box, size(cabinLen - 0.35f, 0.08f, width - 0.24f), color,
      axis(cabinMid - 0.05f, glassTop, 0));
  if (style != CarStyle::Van)
    add("Pillar", MeshShape::Box, size(0.16f, p.cabinHigh, width - 0.17f), color,
        axis(cabinMid - cabinLen * 0.08f, bodyTop + p.cabinHigh / 2 - 0.04f, 0));
  if (style == CarStyle::Van) {
    // Side windows behind the cab and a roof rack.
    add("SideWindows", MeshShape::Box, size(1.6f, 0.42f, width + 0.02f), kGlass,
        axis(-0.3f, bodyTop - 0.3f, 0));
    add("Rack", MeshShape::Box, size(2.2f, 0.06f, width - 0.3f), kTrim, axis(-0.6f, bodyTop + 0.05f, 0));
  }
  if (style == CarStyle::Pickup) {
    // The open bed: its floor and sides behind the cab.
    const float bedFrom = -half + 0.1f, bedTo = p.cabinFrom - 0.1f;
    add("Bed", MeshShape::Box, size(bedTo - bedFrom, 0.06f, width - 0.3f), kTrim,
        axis((bedFrom + bedTo) / 2, bodyTop + 0.01f, 0));
    for (float c : {-1.0f, 1.0f})
      add("BedSide", MeshShape::Box, size(bedTo - bedFrom, 0.3f, 0.08f), color,
          axis((bedFrom + bedTo) / 2, bodyTop + 0.15f, c * (width / 2 - 0.04f)));
  }
  if (style == CarStyle::Taxi) {
    add("TaxiSign", MeshShape::Box, size(0.5f, 0.18f, 0.3f), {1, 0.85f, 0.2f, 1},
        axis(cabinMid, glassTop + 0.13f, 0))
        .emissive = 0.9f;
    add("Checks", MeshShape::Box, size(p.length - 0.6f, 0.1f, width + 0.02f), kTrim,
        axis(0, bodyTop - 0.12f, 0));
  }
  // Bumpers, grille and number plates.
  for (float end : {-1.0f, 1.0f}) {
    add("Bumper", MeshShape::Box, size(0.16f, 0.22f, width + 0.04f), kTrim,
        axis(end * (half + 0.04f), 0.42f, 0));
    add("Plate", MeshShape::Box, size(0.03f, 0.12f, 0.42f), {0.92f, 0.92f, 0.88f, 1},
        axis(end * (half + 0.13f), 0.45f, 0));
  }
  add("Grille", MeshShape::Box, size(0.04f, 0.18f, 0.8f), kTrim, axis(half + 0.01f, bodyLow + 0.3f, 0));
  for (float c : {-1.0f, 1.0f})
    add("Mirror", MeshShape::Box, size(0.12f, 0.1f, 0.16f), color,
        axis(p.cabinTo - 0.15f, bodyTop + 0.08f, c * (width / 2 + 0.07f)));
  std::vector<GameObject*> wheels;
  const float axle = half - 0.85f;
  for (float a : {-axle, axle})
    for (float c : {-0.88f, 0.88f}) {
      GameObject& w = part(look, "Wheel", MeshShape::Wheel, {0.26f, 0.7f, 0.7f}, kTyre, axis(a, 0.35f, c));
      // The hub, a little proud of the tyre on both sides; it turns with it.
      part(w, "Hub", MeshShape::Wheel, {0.28f, 0.38f, 0.38f}, kChrome, {});
      // The wheel's axle is its own x: across the car.
      if (!alongZ) w.setLocalRotation(Quat::angleAxis(90, {0, 1, 0}));
      wheels.push_back(&w);
    }
  for (float c : {-0.62f, 0.62f}) {
    add("Headlight", MeshShape::Box, size(0.05f, 0.14f, 0.34f), {1, 0.95f, 0.75f, 1},
        axis(half + 0.01f, bodyLow + 0.36f, c))
        .emissive = 1;
    add("Taillight", MeshShape::Box, size(0.05f, 0.16f, 0.3f), {0.9f, 0.1f, 0.1f, 1},
        axis(-half - 0.01f, bodyLow + 0.4f, c))
        .emissive = 0.7f;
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

// Traffic's mix when the street names none.
constexpr CarStyle kTrafficStyles[] = {CarStyle::Sedan, CarStyle::Taxi,  CarStyle::Hatchback,
                                       CarStyle::Van,   CarStyle::Sedan, CarStyle::Pickup};

}  // namespace

// --- parked cars -----------------------------------------------------------------------------

GameObject& liftableCar(GameObject& parent, const std::string& name, Vec3 localAt, float heading, Color color,
                        CarStyle style) {
  World& w = parent.world();
  GameObject& car = w.createObject(name, &parent);
  car.setLocalPosition(localAt);
  car.setLocalRotation(Quat::angleAxis(heading, {0, 1, 0}));
  car.setTag("LiftCar");
  // The car's own box: the lifter sees it, and it goes for good at the lift.
  box(car, {4.5f, 1.5f, 2.0f}, {0, 0.75f, 0}, kLayerVehicle, kLayerAll);
  car.addComponent<RigidBody>(1000.0f);

  GameObject& look = w.createObject("Body", &car);
  carLook(look, color, false, style);
  GameObject& inner = w.createObject("Collider", &car);
  box(inner, {4.3f, 1.3f, 1.8f}, {0, 0.7f, 0}, kLayerVehicle, kInnerMask);

  // Reaches below and around the car, so that a car thrown from overhead catches the opponents in front.
  // The car hears its contacts too: the volume is a part of the car's body.
  GameObject& killer = w.createObject("EnemyKiller", &car);
  box(killer, {5.6f, 3.0f, 3.2f}, {0, 0.3f, 0}, kLayerHitVolume, kLayerCharacter, true).setEnabled(false);
  GameObject& fire = fireAndGlow(car, "Fire", {0, 1.4f, 0}, 1.2f);
  // Smoke climbs off the flames once the thrown car burns, as off a wreck in the traffic.
  GameObject& smoke = w.createObject("Smoke", &fire);
  smoke.setLocalPosition({0, 1.0f, 0});
  smoke.addComponent<ParticleEffect>(ParticleEffect::Kind::Smoke, 1.3f).count = 26;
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
  return {
      "CarWreck", [](World& w) -> GameObject& {
        GameObject& wreck = w.createObject("CarWreck");
        const Color burnt{0.12f, 0.11f, 0.1f, 1};
        mesh(wreck, MeshShape::Box, {1.9f, 0.6f, 4.4f}, burnt, {0, 0.5f, 0});
        part(wreck, "Shell", MeshShape::Box, {1.6f, 0.5f, 2.2f}, darker(burnt, 0.7f), {0, 1.05f, 0.2f});
        for (float a : {-1.35f, 1.35f})
          for (float c : {-0.85f, 0.85f})
            part(wreck, "Rim", MeshShape::Wheel, {0.2f, 0.5f, 0.5f}, {0.2f, 0.17f, 0.15f, 1}, {c, 0.22f, a});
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
    const CarStyle style = plan.styles.empty()
                               ? kTrafficStyles[static_cast<std::size_t>(k) % std::size(kTrafficStyles)]
                               : plan.styles[static_cast<std::size_t>(k) % plan.styles.size()];
    for (GameObject* wheel : carLook(look, color, true, style))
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
