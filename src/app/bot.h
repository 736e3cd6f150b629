#pragma once
// A player for headless runs. It fights through the same stick and HUD buttons a person uses, and sees
// what a person sees: where everyone stands and how fast they come, who is flinching, its own health
// and the special button's cover. It goes for the nearest opponent, meets one that runs at it with a
// blow timed to land as it arrives, times the next to land as the opponent recovers, mixes punches and
// kicks, spins the special attack into a crowd, and steps back when it is outnumbered, low on health
// or reeling from a hit. Its timing is a person's: each blow a little early or late, each distance a
// little misjudged. It never presses an end screen's buttons: it stops there.
#include <random>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace rumble {
class World;
class GameObject;
class HealthController;
class Hudscript;

class Bot {
 public:
  // Called once per frame before the world's frame: sets the stick and presses buttons.
  void step(World& world);

 private:
  struct Foe {
    GameObject* object;
    HealthController* health;
    Vec3 position;
    float distance;     // on the ground
    bool alert;         // it has seen the fighter and is coming
    float closing;      // how fast it comes nearer, metres a second
    double hurtableAt;  // game time from which a blow hurts it (it is flinching until then)
  };
  // What the bot remembers of each opponent between frames.
  struct Seen {
    Ref<GameObject> opponent;
    bool flinching = false;
    double since = -10;  // when its last flinch began
    float distance = 0;
    float closing = 0;
  };
  // The fight around the fighter this frame.
  struct Situation {
    double now = 0;
    Vec3 me{}, facing{};
    float health = 0;
    bool reeling = false;  // the fighter is flinching from a hit
    bool canStrike = false;
    bool specialReady = false;
    int crowd = 0;      // coming opponents close enough to join in within a blow or two
    int inSpin = 0;     // ... within the special attack's spin
    int dangerous = 0;  // ... able to land a blow on the fighter soon
  };

  void setStick(World& world, Vec2 value);
  bool press(World& world, const char* button);
  // Pushes the stick so that the fighter walks along the ground direction `dir` (its length, up to 1,
  // is how hard the stick is pushed; past 0.9 the fighter runs).
  void walk(World& world, Vec3 dir);
  bool blocked(World& world, Vec3 from, Vec3 dir, float distance) const;
  void readBlows(GameObject& fighter);
  std::vector<Foe> look(World& world, Vec3 me);
  Situation sizeUp(World& world, GameObject& fighter, const std::vector<Foe>& foes) const;

  bool fallBack(World& world, const Situation& s, const std::vector<Foe>& foes);
  // Runs away from the opponents that are coming, along the most open way. False with nobody to flee.
  bool retreat(World& world, Vec3 me, const std::vector<Foe>& foes);
  const Foe& chooseTarget(const std::vector<Foe>& foes) const;
  void approach(World& world, Vec3 me, const Foe& target);
  void engage(World& world, const Situation& s, const Foe& target);
  // A person's timing is off by a little every time: how late (or, below zero, how early) the next blow
  // is thrown, and how far the distance of an opponent running in is misjudged.
  void drawErrors();

  Ref<Hudscript> level_;  // the level being fought
  std::mt19937 chance_;
  bool started_ = false;
  bool reported_ = false;
  float punchDamage_ = 0, kickDamage_ = 0;
  float lateBy_ = 0, misjudgedBy_ = 0;
  double readySince_ = -1;  // when the right moment for the next blow came
  std::vector<Seen> seen_;
  int pressCooldown_ = 0;  // frames before the next button press
  double retreatUntil_ = -1;
  double retreatStarted_ = -1;
  double standUntil_ = -1;
  Vec3 retreatDir_{};
  Vec3 lastPosition_{};
  int stuckFrames_ = 0;
  int detourFrames_ = 0;
  float detourSide_ = 1;
};

}  // namespace rumble
