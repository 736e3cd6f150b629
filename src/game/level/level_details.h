#pragma once
// The level description: where the fighter starts, where each opponent spawns and with how much health,
// how long the countdown runs, what the level pays and which instruction texts it opens with.
// One data file per level, "LevelDetails/lvl<N>", read through a table of keys to fields.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"

namespace rumble {

// A place in the street: used directly as a world position and rotation.
struct LevelPoint {
  Vec3 position{};
  Quat rotation{};
};

// An enemy spawn point. `reward` travels with the record but the spawned enemy keeps its template's.
struct EnemyData : LevelPoint {
  float health = 100;
  int reward = 0;
};

// A gangster spawn point.
struct GangstersData : LevelPoint {
  float health = 100;
};

class LevelDetails {
 public:
  LevelPoint player;
  std::vector<GangstersData> gangsters;
  std::vector<EnemyData> enemies;
  float timer = 100;
  int reward = 0;
  std::optional<LevelPoint> finish;
  std::vector<LevelPoint> cameraPositions;
  bool isEscapelevel = false;
  std::vector<std::string> mainString;
  std::string street;  // the street layout this level is fought in, e.g. "streets/downtown"
  std::string file;    // the file it was read from, for messages

  // The first spawn point (the fighter's, an opponent's or the finish) that does not stand on a street
  // of `width` x `depth` metres centred on the origin, named with its entry and position; empty when all do.
  std::string pointOutside(float width, float depth) const;

  // The path of level `n`'s description.
  static std::string pathFor(int level);

  struct LoadResult {
    std::shared_ptr<LevelDetails> details;  // none when the file is missing or faulty
    std::string error;  // the first fault, naming the file and the entry; empty when the asset loader
                        // has already logged it (a missing or malformed file)
  };
  // Reads "<path>.json" from the asset folder. A missing or malformed file, a file of another type, an
  // unknown key, a wrong type, a non-finite number or a level without opponents is a fault.
  static LoadResult load(const std::string& path);
  // The same checks on text already in memory (`name` stands for the file in messages).
  static LoadResult parse(const std::string& text, const std::string& name);
};

}  // namespace rumble
