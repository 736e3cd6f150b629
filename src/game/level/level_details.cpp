/*
 * Turns a level's data file into a LevelDetails by walking the document's nodes through static
 * tables that pair each key with a small reader. Readers report a bad value on its node and carry
 * on, so the fault gathers in the document shared by them all. readDoc looks at that document only
 * after reading and hands out details only when it is still ok; otherwise it returns the first
 * error. load and parse differ just in where the document comes from. pointOutside is a separate
 * check on a filled description, since the street's size has to be supplied by the caller.
 */
#include "game/level/level_details.h"

#include <cmath>
#include <functional>
#include <sstream>
#include <string_view>

#include "platform/assets.h"

namespace rumble {
namespace {

void readPosition(LevelPoint& p, const AssetNode& n) {
  p.position = n.getVec3();
}
void readRotation(LevelPoint& p, const AssetNode& n) {
  p.rotation = n.getRotation();
}

// The test is written as !(v > 0) so that NaN fails along with zero and negatives. The fallback
// keeps the field usable while the remaining keys are read; the reported fault still makes readDoc
// reject the level.
float positiveFloat(const AssetNode& n, float fallback) {
  float v = n.getFloat(fallback);
  if (n.isNumber() && !(v > 0)) {
    n.fail("must be greater than 0");
    return fallback;
  }
  return v;
}

const std::vector<KeyField<LevelPoint>>& pointTable() {
  static const std::vector<KeyField<LevelPoint>> t = {
      {"position", true, readPosition},
      {"rotation", false, readRotation},
  };
  return t;
}

// EnemyData derives from LevelPoint, so the lambdas can pass the record straight to the point
// readers.
const std::vector<KeyField<EnemyData>>& enemyTable() {
  static const std::vector<KeyField<EnemyData>> t = {
      {"position", true, [](EnemyData& e, const AssetNode& n) { readPosition(e, n); }},
      {"rotation", false, [](EnemyData& e, const AssetNode& n) { readRotation(e, n); }},
      {"health", true, [](EnemyData& e, const AssetNode& n) { e.health = positiveFloat(n, e.health); }},
      {"reward", false, [](EnemyData& e, const AssetNode& n) { e.reward = n.getInt(); }},
  };
  return t;
}

const std::vector<KeyField<GangstersData>>& gangsterTable() {
  static const std::vector<KeyField<GangstersData>> t = {
      {"position", true, [](GangstersData& g, const AssetNode& n) { readPosition(g, n); }},
      {"rotation", false, [](GangstersData& g, const AssetNode& n) { readRotation(g, n); }},
      {"health", true, [](GangstersData& g, const AssetNode& n) { g.health = positiveFloat(n, g.health); }},
  };
  return t;
}

template <class T>
std::vector<T> readList(const AssetNode& n, const std::vector<KeyField<T>>& table) {
  std::vector<T> out;
  if (!n.isArray()) {
    n.fail("expected a list");
    return out;
  }
  for (std::size_t i = 0; i < n.size(); ++i) {
    // A fresh item for each entry means a key left out keeps the struct's default, not the
    // previous entry's value.
    T item;
    readKeys(item, n[i], table);
    out.push_back(item);
  }
  return out;
}

const std::vector<KeyField<LevelDetails>>& levelTable() {
  using D = LevelDetails;
  static const std::vector<KeyField<D>> t = {
      {"type", true,
       [](D&, const AssetNode& n) {
         // The isString test keeps a value that is not text from being reported as a wrong level
         // type as well.
         if (n.getString() != "LevelDetails" && n.isString()) n.fail("not a level description");
       }},
      {"street", true,
       [](D& d, const AssetNode& n) {
         d.street = n.getString();
         if (n.isString() && d.street.empty()) n.fail("must name a street");
       }},
      {"player", true, [](D& d, const AssetNode& n) { readKeys(d.player, n, pointTable()); }},
      {"enemies", false, [](D& d, const AssetNode& n) { d.enemies = readList(n, enemyTable()); }},
      {"gangsters", false, [](D& d, const AssetNode& n) { d.gangsters = readList(n, gangsterTable()); }},
      {"timer", true, [](D& d, const AssetNode& n) { d.timer = positiveFloat(n, d.timer); }},
      {"reward", true,
       [](D& d, const AssetNode& n) {
         d.reward = n.getInt();
         if (d.reward < 0) {
           n.fail("must not be negative");
           d.reward = 0;
         }
       }},
      {"finish", false,
       [](D& d, const AssetNode& n) {
         // Filled apart and then assigned, so finish holds a value only when the key is present.
         LevelPoint p;
         readKeys(p, n, pointTable());
         d.finish = p;
       }},
      {"cameraPositions", false,
       [](D& d, const AssetNode& n) { d.cameraPositions = readList(n, pointTable()); }},
      {"isEscapelevel", false, [](D& d, const AssetNode& n) { d.isEscapelevel = n.getBool(); }},
      {"mainString", true,
       [](D& d, const AssetNode& n) {
         if (!n.isArray()) {
           n.fail("expected a list of texts");
           return;
         }
         for (std::size_t i = 0; i < n.size(); ++i) d.mainString.push_back(n[i].getString());
       }},
  };
  return t;
}

LevelDetails::LoadResult readDoc(const std::shared_ptr<AssetDoc>& doc) {
  LevelDetails::LoadResult r;
  auto details = std::make_shared<LevelDetails>();
  AssetNode root = doc->root();
  // A file of another type counts as missing: nothing else in it is worth reading.
  if (root.isObject() && root["type"].isString() && root["type"].getString() != "LevelDetails") {
    root["type"].fail("not a level description");
  } else {
    readKeys(*details, root, levelTable());
    // Asked only while the document is ok, so an earlier fault, such as a malformed enemies list,
    // is not followed by a misleading complaint about missing opponents.
    if (doc->ok() && details->enemies.empty() && details->gangsters.empty())
      root["enemies"].fail("a level needs at least one enemy or gangster");
  }
  if (!doc->ok()) {
    r.error = doc->errors().front();
    return r;
  }
  details->file = doc->file();
  r.details = std::move(details);
  return r;
}

}  // namespace

std::string LevelDetails::pathFor(int level) {
  return "LevelDetails/lvl" + std::to_string(level);
}

std::string LevelDetails::pointOutside(float width, float depth) const {
  // On the ground between the barriers, and neither under it nor above the roofs.
  auto outside = [&](const Vec3& p) {
    // Bounds are inclusive: with a width of 40, x = 20 is inside and x = 20.5 is outside. Negating
    // the whole conjunction makes a NaN coordinate count as outside.
    return !(std::fabs(p.x) <= width / 2 && std::fabs(p.z) <= depth / 2 && p.y >= -1 && p.y <= 30);
  };
  auto name = [](const std::string& entry, const Vec3& p) {
    std::ostringstream s;
    s << entry << ".position [" << p.x << ", " << p.y << ", " << p.z << "]";
    return s.str();
  };
  // The order decides which entry is named when several are out: player, enemies, gangsters,
  // finish. Camera positions are not checked.
  if (outside(player.position)) return name("player", player.position);
  for (std::size_t i = 0; i < enemies.size(); ++i)
    if (outside(enemies[i].position)) return name("enemies[" + std::to_string(i) + "]", enemies[i].position);
  for (std::size_t i = 0; i < gangsters.size(); ++i)
    if (outside(gangsters[i].position))
      return name("gangsters[" + std::to_string(i) + "]", gangsters[i].position);
  if (finish && outside(finish->position)) return name("finish", finish->position);
  return {};
}

LevelDetails::LoadResult LevelDetails::load(const std::string& path) {
  auto doc = Assets::load(path);
  if (!doc) return {nullptr, {}};  // the asset loader has already named the file and the fault
  return readDoc(doc);
}

LevelDetails::LoadResult LevelDetails::parse(const std::string& text, const std::string& name) {
  auto doc = Assets::parse(text, name);
  // Null details with an empty error is still a failure, so callers must test details, not the
  // error text.
  if (!doc) return {nullptr, {}};
  return readDoc(doc);
}

}  // namespace rumble
