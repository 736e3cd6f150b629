// Streets from data: "streets/<name>" lists the ground and the objects standing on it. Each object names
// its class, and each class reads its own keys; an unknown key or class is a load error naming the file
// and the entry, and the level is then fought on a bare fallback street.
#include <cmath>
#include <functional>
#include <sstream>
#include <string_view>

#include "content/car_parts.h"
#include "content/level_parts.h"
#include "content/shapes.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/nav.h"

namespace rumble::content {
namespace {

struct Box {
  float x = 0, z = 0;    // centre on the ground
  float sx = 1, sz = 1;  // extents along x and z
  float height = 1;
  float heading = 0;  // degrees about up; 0, 90, 180 or 270 for anything that blocks paths
  Color color{0.6f, 0.6f, 0.62f, 1};
  std::string style;    // buildings and obstacles: which look
  float reach = 12;     // street lights: how far their light goes
  float elevation = 0;  // billboards: the board's lower edge (3 m unless given); scenery: its base
  TrafficPlan traffic;  // traffic circuits only
};

using Key = KeyField<Box>;

Color readColor(const AssetNode& n) {
  Vec3 c = n.getVec3({0.6f, 0.6f, 0.6f});
  for (float v : {c.x, c.y, c.z})
    if (v < 0 || v > 1) {
      n.fail("colour channels go from 0 to 1");
      break;
    }
  return {c.x, c.y, c.z, 1};
}

// Streets are a few hundred metres across; a length far past that (a building 1e18 m wide) would have the
// navigation mesh builder try to cover it.
constexpr float kMaxLength = 10000;

float length(const AssetNode& n, float fallback = 0) {
  float v = n.getFloat(fallback);
  if (n.isNumber() && std::fabs(v) > kMaxLength) {
    n.fail("must be at most 10000 m");
    return fallback;
  }
  return v;
}

float positive(const AssetNode& n, float fallback) {
  float v = length(n, fallback);
  if (n.isNumber() && !(v > 0)) {
    n.fail("must be greater than 0");
    return fallback;
  }
  return v;
}

const Key kAt{"at", true, [](Box& b, const AssetNode& n) {
                if (!n.isArray() || n.size() != 2) return n.fail(n.exists() ? "expected [x, z]" : "missing");
                b.x = length(n[0]);
                b.z = length(n[1]);
              }};
const Key kSize{"size", true, [](Box& b, const AssetNode& n) {
                  if (!n.isArray() || n.size() != 2) return n.fail("expected [width, depth]");
                  b.sx = positive(n[0], 1);
                  b.sz = positive(n[1], 1);
                }};
const Key kHeight{"height", true, [](Box& b, const AssetNode& n) { b.height = positive(n, 1); }};
const Key kColor{"color", false, [](Box& b, const AssetNode& n) { b.color = readColor(n); }};
const Key kHeading{"heading", false, [](Box& b, const AssetNode& n) {
                     b.heading = n.getFloat();
                     if (n.isNumber() && std::fmod(std::fabs(b.heading), 90.0f) != 0)
                       n.fail("must be a multiple of 90 degrees");
                   }};

// The looks a class offers for "style"; the first is its default.
Key styleKey(std::vector<std::string_view> styles) {
  return {"style", false, [styles](Box& b, const AssetNode& n) {
            const std::string v = n.getString();
            if (!n.isString()) return;
            for (std::string_view s : styles)
              if (s == v) {
                b.style = v;
                return;
              }
            std::string list;
            for (std::string_view s : styles) list += (list.empty() ? "" : ", ") + std::string(s);
            n.fail("unknown style '" + v + "' (one of " + list + ")");
          }};
}
const Key kBuildingStyle = styleKey({"offices", "shops", "warehouse", "townhouse"});
const Key kCarStyle = styleKey({"sedan", "hatchback", "van", "taxi", "pickup"});
const Key kObstacleStyle = styleKey({"block", "container", "stall", "barricade"});
const Key kElevation{"elevation", false, [](Box& b, const AssetNode& n) {
                       b.elevation = length(n, 3);
                       if (n.isNumber() && (b.elevation < 0.5f || b.elevation > 60)) {
                         n.fail("must be from 0.5 to 60 m");
                         b.elevation = 3;
                       }
                     }};

const Key kReach{"reach", false, [](Box& b, const AssetNode& n) {
                   b.reach = positive(n, 12);
                   if (n.isNumber() && b.reach > 40) {
                     n.fail("must be at most 40 m");
                     b.reach = 12;
                   }
                 }};
const Key kSceneryElevation{"elevation", false, [](Box& b, const AssetNode& n) {
                              b.elevation = length(n, 0);
                              if (n.isNumber() && std::fabs(b.elevation) > 100) {
                                n.fail("must be from -100 to 100 m");
                                b.elevation = 0;
                              }
                            }};
const Key kSceneryStyle = styleKey({"plain", "ribbed"});

const Key kRoute{"route", true, [](Box& b, const AssetNode& n) {
                   if (!n.isArray() || n.size() < 2)
                     return n.fail("expected a list of at least two [x, z] points");
                   for (std::size_t i = 0; i < n.size(); ++i) {
                     if (!n[i].isArray() || n[i].size() != 2) return n[i].fail("expected [x, z]");
                     b.traffic.route.push_back({length(n[i][0]), 0, length(n[i][1])});
                   }
                 }};
const Key kCars{"cars", false, [](Box& b, const AssetNode& n) {
                  const float v = n.getFloat(2);
                  if (n.isNumber() && (v < 0 || v > 50 || v != std::floor(v)))
                    return n.fail("expected a whole number from 0 to 50");
                  b.traffic.cars = static_cast<int>(v);
                }};
const Key kSpeed{"speed", false, [](Box& b, const AssetNode& n) { b.traffic.speed = positive(n, 7); }};
const Key kColors{"colors", false, [](Box& b, const AssetNode& n) {
                    if (!n.isArray()) return n.fail("expected a list of colours");
                    for (std::size_t i = 0; i < n.size(); ++i) b.traffic.colors.push_back(readColor(n[i]));
                  }};

using Builder = std::function<void(GameObject& street, const Box&)>;
struct StreetClass {
  std::string_view name;
  std::vector<Key> keys;
  Builder build;
};

// World-axis extents of a box turned by a multiple of 90 degrees.
Vec3 navExtents(const Box& b, float margin = 0) {
  const bool quarter = std::lround(b.heading / 90) % 2 != 0;
  return {(quarter ? b.sz : b.sx) + margin, b.height, (quarter ? b.sx : b.sz) + margin};
}

GameObject& place(GameObject& street, const std::string& name, const Box& b) {
  GameObject& o = street.world().createObject(name, &street);
  o.setLocalPosition({b.x, 0, b.z});
  o.setLocalRotation(Quat::angleAxis(b.heading, {0, 1, 0}));
  return o;
}

// A solid box standing on the ground that walkers and agents go around.
void solid(GameObject& o, Vec3 size, unsigned layer = kLayerDefault) {
  auto& c = o.addComponent<BoxCollider>(size);
  c.setCenter({0, size.y / 2, 0});
  c.setLayer(layer, kLayerAll);
}

void obstacleMark(GameObject& street, const std::string& name, const Box& b) {
  GameObject& mark = street.world().createObject(name + "Nav", &street);
  mark.setLocalPosition({b.x, b.height / 2, b.z});
  mark.addComponent<NavSurface>(NavSurface::Kind::Obstacle, navExtents(b));
}

// A few boxes on a flat roof: plant rooms, tanks and vents, placed from the building's own seed so
// that each roof differs and every run has the same ones.
void roofClutter(GameObject& o, const Box& b, Color base, std::uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  const Color grey{0.42f, 0.43f, 0.45f, 1};
  const int count = 2 + static_cast<int>(next() * 2.99f);
  for (int i = 0; i < count; ++i) {
    const float sx = 1.2f + next() * 2.0f, sz = 1.0f + next() * 1.6f, sy = 0.8f + next() * 1.4f;
    const Vec3 at{(next() - 0.5f) * (b.sx - sx - 1.0f), b.height + 0.4f + sy / 2,
                  (next() - 0.5f) * (b.sz - sz - 1.0f)};
    const bool tank = next() < 0.35f;
    part(o, tank ? "Tank" : "Plant", tank ? MeshShape::Cylinder : MeshShape::Box, {sx, sy, tank ? sx : sz},
         tank ? darker(base, 0.7f) : grey, at);
  }
}

void building(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Building", b);
  const std::string style = b.style.empty() ? "offices" : b.style;
  const std::string pattern = style == "offices" ? "windows" : style;
  mesh(o, MeshShape::Box, {b.sx, b.height, b.sz}, b.color, {0, b.height / 2, 0}).pattern = pattern;
  const Color trim = darker(b.color, 0.6f);
  part(o, "Roof", MeshShape::Box, {b.sx + 0.4f, 0.4f, b.sz + 0.4f}, trim, {0, b.height + 0.2f, 0});
  const Color door = style == "warehouse" ? Color{0.3f, 0.32f, 0.34f, 1} : Color{0.25f, 0.16f, 0.1f, 1};
  part(o, "Door", MeshShape::Box, {1.4f, 2.3f, 0.1f}, door, {0, 1.15f, b.sz / 2 + 0.03f});
  part(o, "BackDoor", MeshShape::Box, {1.4f, 2.3f, 0.1f}, door, {0, 1.15f, -b.sz / 2 - 0.03f});
  const auto seed =
      static_cast<std::uint32_t>(std::lround(b.x * 7 + b.z * 131 + b.height * 17)) * 2654435761u;
  if (style == "offices" || style == "warehouse") roofClutter(o, b, b.color, seed);
  if (style == "townhouse") {
    // Chimney stacks along the ridge line.
    for (float x : {-b.sx * 0.3f, b.sx * 0.3f})
      part(o, "Chimney", MeshShape::Box, {0.8f, 1.6f, 0.8f}, darker(b.color, 0.8f), {x, b.height + 1.0f, 0});
  }
  if (style == "shops") {
    // A canopy over the shops on both long sides, tilted down towards the street.
    for (float side : {-1.0f, 1.0f}) {
      GameObject& c = part(o, "Canopy", MeshShape::Box, {b.sx - 0.6f, 0.08f, 1.3f},
                           Color{0.75f, 0.22f, 0.18f, 1}, {0, 3.5f, side * (b.sz / 2 + 0.6f)});
      c.setLocalRotation(Quat::angleAxis(side * 14.0f, {1, 0, 0}));
      c.getComponent<MeshRenderer>()->castShadow = false;
    }
  }
  solid(o, {b.sx, b.height, b.sz});
  obstacleMark(street, "Building", b);
}

void parkedCar(GameObject& street, const Box& in) {
  Box b = in;
  b.sx = 4.5f;
  b.sz = 2.0f;
  b.height = 1.5f;
  // Without a style the car's place picks one, so each street has a mix and every run the same.
  static constexpr CarStyle kMix[] = {CarStyle::Sedan, CarStyle::Hatchback, CarStyle::Van, CarStyle::Sedan,
                                      CarStyle::Pickup};
  CarStyle style = kMix[static_cast<std::size_t>(std::abs(std::lround(b.x * 3 + b.z * 7))) % std::size(kMix)];
  const std::pair<const char*, CarStyle> names[] = {{"sedan", CarStyle::Sedan},
                                                    {"hatchback", CarStyle::Hatchback},
                                                    {"van", CarStyle::Van},
                                                    {"taxi", CarStyle::Taxi},
                                                    {"pickup", CarStyle::Pickup}};
  for (auto& [name, s] : names)
    if (b.style == name) style = s;
  liftableCar(street, "ParkedCar", {b.x, 0, b.z}, b.heading, b.color, style);
  obstacleMark(street, "ParkedCar", b);
}

void traffic(GameObject& street, const Box& b) {
  trafficCircuit(street, "Traffic", b.traffic);
}

void streetLight(GameObject& street, const Box& b) {
  GameObject& o = place(street, "StreetLight", b);
  mesh(o, MeshShape::Cylinder, {0.16f, 5.0f, 0.16f}, {0.25f, 0.27f, 0.3f, 1}, {0, 2.5f, 0});
  part(o, "Arm", MeshShape::Box, {0.1f, 0.1f, 1.2f}, {0.25f, 0.27f, 0.3f, 1}, {0, 4.95f, 0.55f});
  GameObject& lamp =
      part(o, "Lamp", MeshShape::Sphere, {0.45f, 0.3f, 0.45f}, {1, 0.93f, 0.7f, 1}, {0, 4.8f, 1.1f});
  lamp.getComponent<MeshRenderer>()->emissive = 1;
  auto& light = lamp.addComponent<Light>();
  light.kind = Light::Kind::Point;
  light.color = {1, 0.88f, 0.65f, 1};
  light.range = b.reach;
  solid(o, {0.3f, 5.0f, 0.3f});
}

// The same solid box in each look: a plain block, a shipping container, a market stall, a barricade.
// A lamp hung over the middle of the road on a wire from wall to wall, as old streets have them. It is
// out of reach overhead: nothing to walk into.
void overheadLamp(GameObject& street, const Box& b) {
  GameObject& o = place(street, "OverheadLamp", b);
  const float span = b.sz, high = 6.8f;
  mesh(o, MeshShape::Box, {0.04f, 0.04f, span}, {0.1f, 0.1f, 0.1f, 1}, {0, high + 0.35f, 0}).castShadow =
      false;
  part(o, "Shade", MeshShape::Cone, {0.7f, 0.35f, 0.7f}, {0.2f, 0.22f, 0.2f, 1}, {0, high + 0.15f, 0});
  GameObject& lamp =
      part(o, "Lamp", MeshShape::Sphere, {0.32f, 0.32f, 0.32f}, {1, 0.9f, 0.65f, 1}, {0, high, 0});
  lamp.getComponent<MeshRenderer>()->emissive = 1;
  auto& light = lamp.addComponent<Light>();
  light.kind = Light::Kind::Point;
  light.color = {1, 0.85f, 0.6f, 1};
  light.intensity = 2.4f;  // hung low and bare: a bright pool on the cobbles under it
  light.range = b.reach;
}

void obstacle(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Obstacle", b);
  const Vec3 size{b.sx, b.height, b.sz};
  if (b.style == "container") {
    mesh(o, MeshShape::Box, size, b.color, {0, b.height / 2, 0}).pattern = "warehouse";
    // Corner posts and the locking bars of the doors at one end.
    const Color steel = darker(b.color, 0.55f);
    for (float x : {-1.0f, 1.0f})
      part(o, "Doors", MeshShape::Box, {0.06f, b.height * 0.9f, b.sz * 0.9f}, steel,
           {x * (b.sx / 2 + 0.02f), b.height / 2, 0});
  } else if (b.style == "stall") {
    // The counter is the box; crates of produce on it, and a striped awning on four poles over it.
    mesh(o, MeshShape::Box, size, {0.45f, 0.3f, 0.18f, 1}, {0, b.height / 2, 0});
    const Color produce[] = {
        {0.85f, 0.2f, 0.1f, 1}, {0.95f, 0.65f, 0.1f, 1}, {0.4f, 0.7f, 0.2f, 1}, {0.6f, 0.15f, 0.45f, 1}};
    int k = 0;
    for (float x = -b.sx / 2 + 0.45f; x < b.sx / 2 - 0.3f; x += 0.75f, ++k) {
      part(o, "Crate", MeshShape::Box, {0.65f, 0.22f, b.sz * 0.7f}, {0.62f, 0.47f, 0.28f, 1},
           {x, b.height + 0.11f, 0});
      part(o, "Produce", MeshShape::Sphere, {0.55f, 0.22f, b.sz * 0.62f},
           produce[(k + static_cast<int>(b.x)) & 3], {x, b.height + 0.24f, 0});
    }
    for (float x : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f})
        part(o, "Pole", MeshShape::Cylinder, {0.07f, 2.4f, 0.07f}, {0.3f, 0.3f, 0.3f, 1},
             {x * (b.sx / 2 - 0.05f), 1.2f, z * (b.sz / 2 - 0.05f)});
    for (int i = 0; i < 5; ++i) {
      const float w = (b.sz + 0.4f) / 5;
      part(o, "Awning", MeshShape::Box, {b.sx + 0.4f, 0.06f, w},
           i % 2 ? Color{0.95f, 0.93f, 0.88f, 1} : b.color,
           {0, 2.45f, -(b.sz + 0.4f) / 2 + w * (static_cast<float>(i) + 0.5f)})
          .getComponent<MeshRenderer>()
          ->castShadow = false;
    }
  } else if (b.style == "barricade") {
    // Boards in red and white on trestles.
    const bool alongZ = b.sz > b.sx;
    const float span = alongZ ? b.sz : b.sx;
    const int boards = std::max(1, static_cast<int>(span / 1.0f));
    const float w = span / static_cast<float>(boards);
    for (int i = 0; i < boards; ++i) {
      const float at = -span / 2 + w * (static_cast<float>(i) + 0.5f);
      const Color c = i % 2 ? Color{0.95f, 0.95f, 0.92f, 1} : Color{0.8f, 0.12f, 0.1f, 1};
      const Vec3 bs =
          alongZ ? Vec3{b.sx * 0.5f, b.height * 0.35f, w} : Vec3{w, b.height * 0.35f, b.sz * 0.5f};
      part(o, "Board", MeshShape::Box, bs, c,
           alongZ ? Vec3{0, b.height * 0.75f, at} : Vec3{at, b.height * 0.75f, 0});
    }
    for (float end : {-1.0f, 1.0f}) {
      const float at = end * (span / 2 - 0.3f);
      part(o, "Trestle", MeshShape::Box,
           alongZ ? Vec3{b.sx, b.height * 0.6f, 0.12f} : Vec3{0.12f, b.height * 0.6f, b.sz},
           {0.35f, 0.3f, 0.25f, 1}, alongZ ? Vec3{0, b.height * 0.3f, at} : Vec3{at, b.height * 0.3f, 0});
    }
  } else {
    mesh(o, MeshShape::Box, size, b.color, {0, b.height / 2, 0});
  }
  solid(o, size);
  obstacleMark(street, "Obstacle", b);
}

void tree(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Tree", b);
  mesh(o, MeshShape::Cylinder, {0.3f, 2.6f, 0.3f}, {0.36f, 0.25f, 0.15f, 1}, {0, 1.3f, 0});
  part(o, "Pit", MeshShape::Box, {1.3f, 0.05f, 1.3f}, {0.2f, 0.15f, 0.1f, 1}, {0, 0.03f, 0})
      .getComponent<MeshRenderer>()
      ->castShadow = false;
  // A crown of three overlapping clumps, in slightly different greens.
  part(o, "Crown", MeshShape::Sphere, {2.4f, 2.2f, 2.4f}, b.color, {0, 3.4f, 0});
  part(o, "Crown", MeshShape::Sphere, {1.8f, 1.7f, 1.8f}, darker(b.color, 0.85f), {0.7f, 3.0f, 0.4f});
  part(o, "Crown", MeshShape::Sphere, {1.7f, 1.6f, 1.7f}, darker(b.color, 1.12f), {-0.5f, 4.1f, -0.3f});
  solid(o, {0.5f, 2.5f, 0.5f});
  Box mark = b;
  mark.sx = mark.sz = 0.6f;
  mark.height = 2.5f;
  obstacleMark(street, "Tree", mark);
}

// Street furniture: small enough that the navigation mesh keeps no hole for it (like the lamp posts),
// but solid to a fighter who walks into it.
void hydrant(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Hydrant", b);
  const Color red{0.78f, 0.12f, 0.1f, 1};
  mesh(o, MeshShape::Cylinder, {0.3f, 0.65f, 0.3f}, red, {0, 0.33f, 0});
  part(o, "Cap", MeshShape::Sphere, {0.32f, 0.24f, 0.32f}, darker(red, 0.85f), {0, 0.66f, 0});
  part(o, "Nozzles", MeshShape::Box, {0.5f, 0.1f, 0.1f}, darker(red, 0.8f), {0, 0.45f, 0});
  part(o, "Base", MeshShape::Cylinder, {0.4f, 0.06f, 0.4f}, darker(red, 0.7f), {0, 0.03f, 0});
  solid(o, {0.4f, 0.8f, 0.4f});
}

void bench(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Bench", b);
  const Color wood{0.5f, 0.33f, 0.18f, 1}, iron{0.15f, 0.16f, 0.17f, 1};
  mesh(o, MeshShape::Box, {1.8f, 0.07f, 0.45f}, wood, {0, 0.46f, 0});
  part(o, "Back", MeshShape::Box, {1.8f, 0.4f, 0.06f}, wood, {0, 0.78f, -0.22f});
  for (float x : {-0.8f, 0.8f}) {
    part(o, "Leg", MeshShape::Box, {0.07f, 0.45f, 0.45f}, iron, {x, 0.23f, 0});
    part(o, "Arm", MeshShape::Box, {0.07f, 0.6f, 0.07f}, iron, {x, 0.7f, -0.22f});
  }
  solid(o, {1.8f, 0.95f, 0.5f});
}

void bin(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Bin", b);
  const Color c = b.color;
  mesh(o, MeshShape::Cylinder, {0.55f, 0.85f, 0.55f}, c, {0, 0.43f, 0});
  part(o, "Lid", MeshShape::Cylinder, {0.6f, 0.08f, 0.6f}, darker(c, 0.7f), {0, 0.89f, 0});
  part(o, "Band", MeshShape::Cylinder, {0.57f, 0.08f, 0.57f}, {0.75f, 0.75f, 0.72f, 1}, {0, 0.65f, 0});
  solid(o, {0.55f, 0.95f, 0.55f});
}

void bollard(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Bollard", b);
  mesh(o, MeshShape::Cylinder, {0.22f, 0.9f, 0.22f}, b.color, {0, 0.45f, 0});
  part(o, "Top", MeshShape::Sphere, {0.24f, 0.16f, 0.24f}, darker(b.color, 0.8f), {0, 0.9f, 0});
  part(o, "Band", MeshShape::Cylinder, {0.24f, 0.08f, 0.24f}, {0.9f, 0.85f, 0.4f, 1}, {0, 0.72f, 0});
  solid(o, {0.25f, 0.95f, 0.25f});
}

void scooter(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Scooter", b);
  const Color tyre{0.07f, 0.07f, 0.07f, 1}, chrome{0.7f, 0.72f, 0.75f, 1};
  mesh(o, MeshShape::Box, {1.2f, 0.3f, 0.4f}, b.color, {-0.05f, 0.5f, 0});
  part(o, "Seat", MeshShape::Box, {0.6f, 0.1f, 0.32f}, {0.1f, 0.1f, 0.1f, 1}, {-0.25f, 0.72f, 0});
  part(o, "Shield", MeshShape::Box, {0.14f, 0.65f, 0.4f}, b.color, {0.48f, 0.75f, 0});
  part(o, "Column", MeshShape::Cylinder, {0.06f, 0.5f, 0.06f}, chrome, {0.5f, 1.15f, 0});
  part(o, "Bars", MeshShape::Box, {0.06f, 0.05f, 0.7f}, chrome, {0.5f, 1.4f, 0});
  part(o, "Headlamp", MeshShape::Sphere, {0.14f, 0.12f, 0.14f}, {1, 0.95f, 0.75f, 1}, {0.58f, 1.2f, 0})
      .getComponent<MeshRenderer>()
      ->emissive = 0.8f;
  for (float x : {-0.5f, 0.52f}) {
    GameObject& w = part(o, "Wheel", MeshShape::Wheel, {0.1f, 0.45f, 0.45f}, tyre, {x, 0.23f, 0});
    w.setLocalRotation(Quat::angleAxis(90, {0, 1, 0}));
  }
  solid(o, {1.4f, 1.2f, 0.5f});
}

// A billboard on two legs, an advert on each broad face: a field of colour, a bright disc and a few
// lines of lettering, picked by where it stands so that each board differs.
void billboard(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Billboard", b);
  const float bottom = b.elevation > 0 ? b.elevation : 3.0f;
  const float w = b.sx, h = b.sz, mid = bottom + h / 2;
  part(o, "Board", MeshShape::Box, {w + 0.3f, h + 0.3f, 0.2f}, {0.2f, 0.2f, 0.22f, 1}, {0, mid, 0});
  static constexpr Color kInks[] = {{0.85f, 0.18f, 0.15f, 1},
                                    {0.1f, 0.4f, 0.75f, 1},
                                    {0.95f, 0.72f, 0.1f, 1},
                                    {0.15f, 0.55f, 0.35f, 1},
                                    {0.55f, 0.2f, 0.6f, 1}};
  const auto pick = static_cast<std::size_t>(std::abs(std::lround(b.x * 13 + b.z * 29)));
  const Color field = kInks[pick % std::size(kInks)], disc = kInks[(pick + 2) % std::size(kInks)];
  const Color paper{0.96f, 0.95f, 0.9f, 1};
  for (float side : {-1.0f, 1.0f}) {
    const float z = side * 0.11f;
    // Lit from below at night: a little glow of its own.
    auto face = [&](const char* name, MeshShape shape, Vec3 size, Color c, Vec3 at) {
      GameObject& p = part(o, name, shape, size, c, at);
      auto* m = p.getComponent<MeshRenderer>();
      m->emissive = 0.35f;
      m->castShadow = false;
      return &p;
    };
    face("Poster", MeshShape::Box, {w, h, 0.02f}, field, {0, mid, z});
    GameObject* d = face("Disc", MeshShape::Cylinder, {h * 0.6f, 0.02f, h * 0.6f}, disc,
                         {side * w * 0.25f, mid + h * 0.05f, z * 1.2f});
    d->setLocalRotation(Quat::angleAxis(90, {1, 0, 0}));
    face("Headline", MeshShape::Box, {w * 0.42f, h * 0.16f, 0.02f}, paper,
         {-side * w * 0.2f, mid + h * 0.22f, z * 1.2f});
    face("Line", MeshShape::Box, {w * 0.32f, h * 0.07f, 0.02f}, paper,
         {-side * w * 0.25f, mid - h * 0.08f, z * 1.2f});
    face("Line", MeshShape::Box, {w * 0.26f, h * 0.07f, 0.02f}, paper,
         {-side * w * 0.28f, mid - h * 0.25f, z * 1.2f});
  }
  part(o, "Frame", MeshShape::Box, {w + 0.3f, 0.2f, 0.4f}, {0.2f, 0.2f, 0.22f, 1}, {0, bottom - 0.1f, 0});
  // Legs reach four metres down, or to the ground: a board on a roof stands in it.
  const float legLow = std::max(0.0f, bottom - 4.0f);
  for (float x : {-w * 0.3f, w * 0.3f})
    part(o, "Leg", MeshShape::Box, {0.25f, bottom - legLow, 0.25f}, {0.22f, 0.22f, 0.24f, 1},
         {x, (bottom + legLow) / 2, 0});
  if (legLow == 0) solid(o, {w * 0.6f + 0.3f, 2.0f, 0.3f});
}

// Backdrop beyond the barriers (water, a far crane, a ship): drawn only, nothing walks into it.
void scenery(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Scenery", b);
  auto& m = mesh(o, MeshShape::Box, {b.sx, b.height, b.sz}, b.color, {0, b.elevation + b.height / 2, 0});
  m.castShadow = false;
  if (b.style == "ribbed") m.pattern = "warehouse";
}

// Zebra stripes across the road, painted along it.
void crossing(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Crossing", b);
  const int stripes = std::max(1, static_cast<int>(b.sz / 1.0f));
  const float pitch = b.sz / static_cast<float>(stripes);
  for (int i = 0; i < stripes; ++i)
    part(o, "Stripe", MeshShape::Box, {b.sx, 0.02f, pitch * 0.5f}, {0.86f, 0.86f, 0.82f, 1},
         {0, 0.011f, -b.sz / 2 + pitch * (static_cast<float>(i) + 0.5f)})
        .getComponent<MeshRenderer>()
        ->castShadow = false;
}

const std::vector<StreetClass>& classes() {
  static const std::vector<StreetClass> table = {
      {"building", {kAt, kSize, kHeight, kColor, kHeading, kBuildingStyle}, building},
      {"parkedCar", {kAt, kHeading, kColor, kCarStyle}, parkedCar},
      {"streetLight", {kAt, kHeading, kReach}, streetLight},
      {"overheadLamp", {kAt, kSize, kReach}, overheadLamp},
      {"obstacle", {kAt, kSize, kHeight, kColor, kHeading, kObstacleStyle}, obstacle},
      {"tree", {kAt, kColor}, tree},
      {"hydrant", {kAt, kHeading}, hydrant},
      {"bench", {kAt, kHeading}, bench},
      {"bin", {kAt, kHeading, kColor}, bin},
      {"bollard", {kAt, kColor}, bollard},
      {"scooter", {kAt, kHeading, kColor}, scooter},
      {"billboard", {kAt, kSize, kHeading, kElevation}, billboard},
      {"crossing", {kAt, kSize}, crossing},
      {"scenery", {kAt, kSize, kHeight, kColor, kHeading, kSceneryElevation, kSceneryStyle}, scenery},
      {"traffic", {kRoute, kCars, kSpeed, kColors}, traffic},
  };
  return table;
}

struct Ground {
  float sx = 120, sz = 40;
  Color road{0.22f, 0.22f, 0.24f, 1};
  Color sky{0.55f, 0.72f, 0.92f, 1};
  float sidewalk = 5, sidewalkFar = 5;  // the pavements on the -z and the +z side
  std::string surface = "road";         // the carriageway: "road", or paved over for a market square
  // The sky low down and the haze (none: the camera's plain sky), the sunlight, the pavement's pattern.
  bool hasHorizon = false;
  Color horizon{0.78f, 0.86f, 0.95f, 1};
  float haze = 1;
  Color sun{1, 0.96f, 0.9f, 1};
  std::string pavement = "paving";
};

// How far the seen ground runs on past the street's edges: past anything the follow camera shows from
// behind a fighter at the barrier, even while it is risen and pulled back over a carried car.
constexpr float kBeyond = 40;

void buildGround(GameObject& street, const Ground& g) {
  World& w = street.world();
  GameObject& ground = w.createObject("Ground", &street);
  // The carriageway between the pavements carries the road's paint; the collider and the walkable
  // surface cover the whole ground.
  const float nearW = std::min(g.sidewalk, g.sz / 2 - 1), farW = std::min(g.sidewalkFar, g.sz / 2 - 1);
  const float roadW = g.sz - nearW - farW, roadZ = (nearW - farW) / 2;
  // The follow camera stands behind the fighter, past the barrier when he is at an end or a side: the
  // road, its pavements and kerbs run on past the ends, and a paved apron lies round it all, so the
  // picture shows the street closed by its barrier, never the slab's edge and the void under it. They are
  // only seen: the collider, the walkable surface and the barriers keep to the street itself.
  const float seenX = g.sx + 2 * kBeyond;
  mesh(ground, MeshShape::Box, {seenX, 0.2f, roadW}, g.road, {0, -0.1f, roadZ}).pattern = g.surface;
  {
    GameObject& apron = w.createObject("Apron", &street);
    auto& paving = mesh(apron, MeshShape::Box, {seenX, 0.2f, g.sz + 2 * kBeyond}, {0.5f, 0.49f, 0.47f, 1},
                        {0, -0.13f, 0});
    paving.pattern = g.pavement;
    paving.castShadow = false;
  }
  auto& c = ground.addComponent<BoxCollider>(Vec3{g.sx, 0.2f, g.sz});
  c.setCenter({0, -0.1f, 0});
  c.setLayer(kLayerGround, kLayerAll);
  GameObject& mark = w.createObject("GroundNav", &street);
  mark.setLocalPosition({0, -0.1f, 0});
  mark.addComponent<NavSurface>(NavSurface::Kind::Ground, Vec3{g.sx, 0.2f, g.sz});
  for (float side : {-1.0f, 1.0f}) {
    const float walkW = side < 0 ? nearW : farW;
    GameObject& walk = w.createObject("Sidewalk", &street);
    walk.setLocalPosition({0, 0, side * (g.sz / 2 - walkW / 2)});
    auto& paving =
        mesh(walk, MeshShape::Box, {seenX, 0.25f, walkW}, {0.55f, 0.54f, 0.52f, 1}, {0, -0.075f, 0});
    paving.pattern = g.pavement;
    paving.castShadow = false;
    // The kerb stones along the road's edge.
    GameObject& kerb = w.createObject("Kerb", &street);
    kerb.setLocalPosition({0, 0, roadZ + side * (roadW / 2 + 0.15f)});
    mesh(kerb, MeshShape::Box, {seenX, 0.3f, 0.3f}, {0.68f, 0.67f, 0.64f, 1}, {0, -0.05f, 0}).castShadow =
        false;
  }
  // A low barrier all round keeps the fight on the street.
  const float t = 0.6f, h = 1.2f;
  const Box edges[] = {{0, -g.sz / 2 - t / 2, g.sx + 2 * t, t, h},
                       {0, g.sz / 2 + t / 2, g.sx + 2 * t, t, h},
                       {-g.sx / 2 - t / 2, 0, t, g.sz, h},
                       {g.sx / 2 + t / 2, 0, t, g.sz, h}};
  const Color concrete{0.62f, 0.6f, 0.55f, 1};
  for (std::size_t i = 0; i < std::size(edges); ++i) {
    const Box& e = edges[i];
    GameObject& o = place(street, "Barrier", e);
    solid(o, {e.sx, e.height, e.sz});
    if (i < 2) {
      mesh(o, MeshShape::Box, {e.sx, e.height, e.sz}, concrete, {0, e.height / 2, 0});
      continue;
    }
    // The follow camera looks along the street from behind the fighter, so at an end it stands past the
    // barrier: a solid wall there would hide the fighters' legs. The ends show a low plinth with posts
    // along it (the wall is still there for walkers, at its full height).
    const float plinth = 0.35f, post = 0.14f, spacing = 2.5f;
    mesh(o, MeshShape::Box, {e.sx, plinth, e.sz}, concrete, {0, plinth / 2, 0});
    const int posts = std::max(1, static_cast<int>(e.sz / spacing));  // a post at each end at least
    for (int p = 0; p <= posts; ++p) {
      const float z = -e.sz / 2 + e.sz * static_cast<float>(p) / static_cast<float>(posts);
      mesh(o, MeshShape::Box, {post, e.height - plinth, post}, {0.3f, 0.3f, 0.32f, 1},
           {0, plinth + (e.height - plinth) / 2, z});
    }
  }
  GameObject& sun = w.createObject("Sun", &street);
  sun.setRotation(Quat::euler(-50, 35, 0));
  auto& light = sun.addComponent<Light>();
  light.intensity = 1.0f;
  light.color = g.sun;
  if (g.hasHorizon) {
    auto& air = street.addComponent<Atmosphere>();
    air.zenith = g.sky;
    air.horizon = g.horizon;
    air.haze = g.haze;
  }
}

struct Item {
  const StreetClass* cls;
  Box box;
};

struct StreetPlan {
  Ground ground;
  std::vector<Item> items;
};

StreetPlan readStreet(const AssetNode& root) {
  StreetPlan plan;
  Ground& g = plan.ground;
  if (root.isObject()) checkKeys(root, {"type", "ground", "objects", "name"});
  if (root["type"].getString() != "Street" && root["type"].isString()) root["type"].fail("not a street");
  if (root.has("name")) root["name"].getString();
  AssetNode ground = root["ground"];
  if (ground.isObject())
    checkKeys(ground, {"size", "color", "sky", "sidewalk", "horizon", "haze", "sun", "pavement", "surface"});
  AssetNode size = ground["size"];
  if (!size.isArray() || size.size() != 2) {
    size.fail(size.exists() ? "expected [width, depth]" : "missing");
  } else {
    g.sx = positive(size[0], g.sx);
    g.sz = positive(size[1], g.sz);
  }
  if (ground.has("color")) g.road = readColor(ground["color"]);
  if (ground.has("sky")) g.sky = readColor(ground["sky"]);
  if (ground.has("sidewalk")) {
    // One width for both sides, or [the -z side, the +z side].
    AssetNode n = ground["sidewalk"];
    if (n.isArray() && n.size() == 2) {
      g.sidewalk = positive(n[0], g.sidewalk);
      g.sidewalkFar = positive(n[1], g.sidewalkFar);
    } else if (n.isArray()) {
      n.fail("expected a width or [near, far]");
    } else {
      g.sidewalk = g.sidewalkFar = positive(n, g.sidewalk);
    }
  }
  if (ground.has("surface")) {
    AssetNode n = ground["surface"];
    g.surface = n.getString();
    if (g.surface != "road" && g.surface != "paving" && g.surface != "bricks")
      n.fail("expected \"road\", \"paving\" or \"bricks\"");
  }
  if (ground.has("horizon")) {
    g.hasHorizon = true;
    g.horizon = readColor(ground["horizon"]);
  }
  if (ground.has("haze")) {
    AssetNode n = ground["haze"];
    g.haze = n.getFloat(1);
    if (n.isNumber() && (g.haze < 0 || g.haze > 4)) n.fail("must be from 0 to 4");
  }
  if (ground.has("sun")) g.sun = readColor(ground["sun"]);
  if (ground.has("pavement")) {
    AssetNode n = ground["pavement"];
    g.pavement = n.getString();
    if (g.pavement != "paving" && g.pavement != "bricks") n.fail("expected \"paving\" or \"bricks\"");
  }

  AssetNode objects = root["objects"];
  if (!objects.isArray()) objects.fail(objects.exists() ? "expected a list" : "missing");
  for (std::size_t i = 0; i < objects.size(); ++i) {
    AssetNode o = objects[i];
    const std::string name = o["class"].getString();
    const StreetClass* cls = nullptr;
    for (auto& c : classes())
      if (c.name == name) cls = &c;
    if (!cls) {
      if (o["class"].isString()) o["class"].fail("unknown class '" + name + "'");
      continue;
    }
    Box b;
    readKeys(b, o, cls->keys, {"class"});
    plan.items.push_back({cls, b});
  }
  return plan;
}

void build(GameObject& street, const StreetPlan& plan) {
  buildGround(street, plan.ground);
  for (auto& it : plan.items) it.cls->build(street, it.box);
  if (auto* cam = street.world().findObjectOfType<Camera>()) cam->clearColor = plan.ground.sky;
}

}  // namespace

namespace {
GameObject& buildFrom(World& world, const std::shared_ptr<AssetDoc>& doc,
                      std::pair<float, float>* groundSize) {
  GameObject& street = world.createObject("Street");
  StreetPlan plan;
  // A missing or malformed file has been logged by the asset loader already.
  if (doc) {
    StreetPlan read = readStreet(doc->root());
    if (doc->ok())
      plan = std::move(read);
    else
      logError(doc->errors().front() + " (the level is fought on a bare street)");
  }
  build(street, plan);
  if (groundSize) *groundSize = {plan.ground.sx, plan.ground.sz};
  return street;
}
}  // namespace

GameObject& buildStreet(World& world, const std::string& path, std::pair<float, float>* groundSize) {
  return buildFrom(world, Assets::load(path), groundSize);
}

GameObject& buildStreetFromText(World& world, const std::string& text, const std::string& name) {
  return buildFrom(world, Assets::parse(text, name), nullptr);
}

Template streetTemplate(Ref<LevelSpawner> spawner) {
  return {"Street", [spawner](World& w) -> GameObject& {
            const LevelDetails* d = spawner ? spawner->details() : nullptr;
            std::pair<float, float> size;
            GameObject& street = buildStreet(w, d ? d->street : std::string("streets/downtown"), &size);
            // A spawn point off the street would start a level nobody can win.
            if (d)
              if (std::string bad = d->pointOutside(size.first, size.second); !bad.empty()) {
                std::ostringstream s;
                s << d->file << ": " << bad << " is outside its street " << d->street << " (" << size.first
                  << " x " << size.second << " m)";
                spawner->refuse(s.str());
              }
            return street;
          }};
}

}  // namespace rumble::content
