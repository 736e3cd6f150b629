#pragma once
// Players for headless runs, who see only what a person sees and press only what a person presses. They
// fight through the on-screen stick and the HUD's buttons, and read the screen: where every body stands and
// how it moves, the opponents' health bars over their heads, the fighter's own health bar and pose, and
// the special button's cover. Nothing else: no opponent's alertness, hit gate or damage values. What a
// person learns by playing they learn the same way: an opponent just hurt (its bar dropped) cannot be hurt
// again for about a second, one that moves has seen the fighter, and how much of a bar a punch or a kick
// takes is read off the bar. They never press an end screen's buttons: they stop there.
//
// Two of them:
//   skilled  goes for the nearest opponent, meets one that runs at it with a blow timed to land as it
//            arrives, times the next to land as the opponent recovers, mixes punches and kicks, spins the
//            special attack into a crowd, and steps back when it is outnumbered, low on health or reeling.
//            Its timing is a decent player's: each blow a little early or late, each distance misjudged.
//   novice   walks straight at the nearest opponent and mashes punch, with no timing and no retreat.
#include <random>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace rumble {
class World;
class GameObject;
class Hudscript;
class TouchControls;
class Joystick;
class Camera;

class Bot {
 public:
  enum class Skill { Skilled, Novice };
  explicit Bot(Skill skill = Skill::Skilled) : skill_(skill) {}
  Skill skill() const { return skill_; }
  // Called once per frame before the world's frame: sets the stick and presses buttons.
  void step(World& world);

 private:
  struct Foe {
    GameObject* object;
    Vec3 position;
    float distance;               // on the ground
    float bar;                    // its health bar's fill, 0 to 1
    bool alert;                   // it has been seen moving: it is coming
    float closing;                // how fast it comes nearer, metres a second
    double hurtableAt;            // game time from which a blow hurts it (it is reeling from one until then)
    float punchTakes, kickTakes;  // how much of its bar a punch and a kick take, as seen so far
  };
  // What the bot remembers of each opponent between frames.
  struct Seen {
    Ref<GameObject> opponent;
    Ref<GameObject> barObject;  // the bar over its head
    Vec3 firstAt{};
    bool alert = false;
    float bar = 1;
    double hurtAt = -10;  // when its bar last dropped
    float distance = 0;
    float closing = 0;
    float punchTakes = 0, kickTakes = 0;  // 0 until seen
  };
  // The fight around the fighter this frame.
  struct Situation {
    double now = 0;
    Vec3 me{}, facing{};
    float health = 0;      // the fighter's own bar, 0 to 1
    bool reeling = false;  // the fighter's bar dropped a moment ago
    bool canStrike = false;
    bool specialReady = false;
    int crowd = 0;      // coming opponents close enough to join in within a blow or two
    int fresh = 0;      // ... of them not reeling from a blow
    int inSpin = 0;     // ... within the special attack's spin
    int dangerous = 0;  // ... able to land a blow on the fighter soon
  };

  void setStick(World& world, Vec2 value);
  bool press(World& world, const char* button);
  // Pushes the stick so that the fighter walks along the ground direction `dir` (its length, up to 1,
  // is how hard the stick is pushed; past 0.9 the fighter runs).
  void walk(World& world, Vec3 dir);
  bool blocked(World& world, Vec3 from, Vec3 dir, float distance) const;
  std::vector<Foe> look(World& world, Vec3 me);
  Situation sizeUp(World& world, GameObject& fighter, const std::vector<Foe>& foes);

  bool fallBack(World& world, const Situation& s, const std::vector<Foe>& foes);
  // Runs away from the opponents that are coming, along the most open way. False with nobody to flee.
  bool retreat(World& world, Vec3 me, const std::vector<Foe>& foes);
  const Foe& chooseTarget(const std::vector<Foe>& foes);
  void approach(World& world, Vec3 me, const Foe& target, float closeIn);
  void engage(World& world, const Situation& s, const Foe& target);
  void mash(World& world, const Situation& s, const Foe& target);
  // A person's timing is off by a little every time: how late (or, below zero, how early) the next blow
  // is thrown, and how far the distance of an opponent running in is misjudged.
  void drawErrors();

  Skill skill_;
  Ref<Hudscript> level_;  // the level being fought
  // The level's controls and view, looked up once.
  Ref<TouchControls> touch_;
  Ref<Joystick> joystick_;
  Ref<Camera> camera_;
  std::mt19937 chance_;
  bool started_ = false;
  bool reported_ = false;
  float lateBy_ = 0, misjudgedBy_ = 0;
  double readySince_ = -1;  // when the right moment for the next blow came
  std::vector<Seen> seen_;
  Ref<GameObject> goingFor_;  // the opponent it went for last
  // The last blow thrown, to tell which kind a bar's drop came from, and what a kind was last seen to take.
  double lastPressAt_ = -10;
  bool lastWasKick_ = false;
  float punchTakes_ = 0, kickTakes_ = 0;
  float ownBar_ = 1;
  double ownHurtAt_ = -10;
  int pressCooldown_ = 0;  // frames before the next button press
  double retreatUntil_ = -1;
  double retreatStarted_ = -1;
  bool retreatIsStep_ = false;  // a short step back from two, not a run from a crowd
  double standUntil_ = -1;
  Vec3 retreatDir_{};
  Vec3 lastPosition_{};
  int stuckFrames_ = 0;
  int detourFrames_ = 0;
  float detourSide_ = 1;
};

}  // namespace rumble
