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

void building(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Building", b);
  mesh(o, MeshShape::Box, {b.sx, b.height, b.sz}, b.color, {0, b.height / 2, 0}).pattern = "windows";
  part(o, "Roof", MeshShape::Box, {b.sx + 0.4f, 0.4f, b.sz + 0.4f},
       {b.color.r * 0.6f, b.color.g * 0.6f, b.color.b * 0.6f, 1}, {0, b.height + 0.2f, 0});
  part(o, "Door", MeshShape::Box, {1.4f, 2.3f, 0.1f}, {0.25f, 0.16f, 0.1f, 1}, {0, 1.15f, b.sz / 2 + 0.03f});
  part(o, "BackDoor", MeshShape::Box, {1.4f, 2.3f, 0.1f}, {0.25f, 0.16f, 0.1f, 1},
       {0, 1.15f, -b.sz / 2 - 0.03f});
  solid(o, {b.sx, b.height, b.sz});
  obstacleMark(street, "Building", b);
}

void parkedCar(GameObject& street, const Box& in) {
  Box b = in;
  b.sx = 4.5f;
  b.sz = 2.0f;
  b.height = 1.5f;
  liftableCar(street, "ParkedCar", {b.x, 0, b.z}, b.heading, b.color);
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
  light.range = 12;
  solid(o, {0.3f, 5.0f, 0.3f});
}

void obstacle(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Obstacle", b);
  mesh(o, MeshShape::Box, {b.sx, b.height, b.sz}, b.color, {0, b.height / 2, 0});
  solid(o, {b.sx, b.height, b.sz});
  obstacleMark(street, "Obstacle", b);
}

void tree(GameObject& street, const Box& b) {
  GameObject& o = place(street, "Tree", b);
  mesh(o, MeshShape::Cylinder, {0.35f, 2.2f, 0.35f}, {0.4f, 0.27f, 0.15f, 1}, {0, 1.1f, 0});
  part(o, "Crown", MeshShape::Sphere, {2.4f, 2.6f, 2.4f}, b.color, {0, 3.2f, 0});
  solid(o, {0.5f, 2.5f, 0.5f});
  Box mark = b;
  mark.sx = mark.sz = 0.6f;
  mark.height = 2.5f;
  obstacleMark(street, "Tree", mark);
}

const std::vector<StreetClass>& classes() {
  static const std::vector<StreetClass> table = {
      {"building", {kAt, kSize, kHeight, kColor, kHeading}, building},
      {"parkedCar", {kAt, kHeading, kColor}, parkedCar},
      {"streetLight", {kAt, kHeading}, streetLight},
      {"obstacle", {kAt, kSize, kHeight, kColor, kHeading}, obstacle},
      {"tree", {kAt, kColor}, tree},
      {"traffic", {kRoute, kCars, kSpeed, kColors}, traffic},
  };
  return table;
}

struct Ground {
  float sx = 120, sz = 40;
  Color road{0.22f, 0.22f, 0.24f, 1};
  Color sky{0.55f, 0.72f, 0.92f, 1};
  float sidewalk = 5;
};

void buildGround(GameObject& street, const Ground& g) {
  World& w = street.world();
  GameObject& ground = w.createObject("Ground", &street);
  mesh(ground, MeshShape::Box, {g.sx, 0.2f, g.sz}, g.road, {0, -0.1f, 0}).pattern = "road";
  auto& c = ground.addComponent<BoxCollider>(Vec3{g.sx, 0.2f, g.sz});
  c.setCenter({0, -0.1f, 0});
  c.setLayer(kLayerGround, kLayerAll);
  GameObject& mark = w.createObject("GroundNav", &street);
  mark.setLocalPosition({0, -0.1f, 0});
  mark.addComponent<NavSurface>(NavSurface::Kind::Ground, Vec3{g.sx, 0.2f, g.sz});
  for (float side : {-1.0f, 1.0f}) {
    GameObject& walk = w.createObject("Sidewalk", &street);
    walk.setLocalPosition({0, 0, side * (g.sz / 2 - g.sidewalk / 2)});
    mesh(walk, MeshShape::Box, {g.sx, 0.04f, g.sidewalk}, {0.55f, 0.54f, 0.52f, 1}, {0, 0.02f, 0}).pattern =
        "bricks";
  }
  // A low barrier all round keeps the fight on the street.
  const float t = 0.6f, h = 1.2f;
  const Box edges[] = {{0, -g.sz / 2 - t / 2, g.sx + 2 * t, t, h},
                       {0, g.sz / 2 + t / 2, g.sx + 2 * t, t, h},
                       {-g.sx / 2 - t / 2, 0, t, g.sz, h},
                       {g.sx / 2 + t / 2, 0, t, g.sz, h}};
  for (const Box& e : edges) {
    GameObject& o = place(street, "Barrier", e);
    mesh(o, MeshShape::Box, {e.sx, e.height, e.sz}, {0.62f, 0.6f, 0.55f, 1}, {0, e.height / 2, 0});
    solid(o, {e.sx, e.height, e.sz});
  }
  GameObject& sun = w.createObject("Sun", &street);
  sun.setRotation(Quat::euler(-50, 35, 0));
  sun.addComponent<Light>().intensity = 1.0f;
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
  if (ground.isObject()) checkKeys(ground, {"size", "color", "sky", "sidewalk"});
  AssetNode size = ground["size"];
  if (!size.isArray() || size.size() != 2) {
    size.fail(size.exists() ? "expected [width, depth]" : "missing");
  } else {
    g.sx = positive(size[0], g.sx);
    g.sz = positive(size[1], g.sz);
  }
  if (ground.has("color")) g.road = readColor(ground["color"]);
  if (ground.has("sky")) g.sky = readColor(ground["sky"]);
  if (ground.has("sidewalk")) g.sidewalk = positive(ground["sidewalk"], g.sidewalk);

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
