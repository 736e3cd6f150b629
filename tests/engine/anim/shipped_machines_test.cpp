// The fighter's and the opponents' machines as shipped in assets/anim: they load cleanly, answer
// to the parameters the game sets, and their attacks move the limb that carries the hit volume.
#include <algorithm>
#include <cmath>
#include <optional>

#include "anim_fixture.h"

namespace rumble::animtest {
namespace {

// Index 0 is the left side and 1 the right, here and in `kFeet`.
const char* kHands[2] = {"Hips/Spine/L_Shoulder/L_Elbow/L_Hand", "Hips/Spine/R_Shoulder/R_Elbow/R_Hand"};
const char* kFeet[2] = {"Hips/L_Hip/L_Knee/L_Foot", "Hips/R_Hip/R_Knee/R_Foot"};

struct Shipped : ::testing::Test {
  void SetUp() override { Assets::setRoot(RUMBLE_SOURCE_DIR "/assets"); }
};

// A world holding one rigged figure that plays a shipped machine. The pointers refer to objects
// that live in `w`, so they are good only as long as the Body is.
struct Body {
  World w;
  GameObject* root = nullptr;
  Animator* anim = nullptr;
  LimbSwitches* limbs = nullptr;
  explicit Body(const char* machine) {
    installAnimation(w);
    root = &w.createObject("Brawler");
    // Turned and moved, so that every check below reads the pose in the body's own frame.
    root->setPosition({3, 0, -7});
    root->setRotation(Quat::angleAxis(140, {0, 1, 0}));
    buildRig(w, *root);
    anim = &root->addComponent<Animator>(machine);
    limbs = &root->addComponent<LimbSwitches>();
  }
  // Undoes the root's position and turn, so forward is -z and y is height above the root whatever
  // way the body faces.
  Vec3 local(const char* path) { return root->inverseTransformPoint(joint(*root, path).position()); }
  void run(double seconds) {
    // Rounded, not cut off: a quotient that comes out just under a whole number would otherwise
    // lose a frame. 0.7 s gives 42 frames.
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kDt)); ++i) w.frame(kDt);
  }
};

struct ParamSpec {
  const char* name;
  AnimParamKind kind;
};

TEST_F(Shipped, BothMachinesLoadCleanlyAndDeclareTheGamesParameters) {
  const std::vector<ParamSpec> fighter = {
      {"punchL", AnimParamKind::Trigger},    {"punchR", AnimParamKind::Trigger},
      {"kickL", AnimParamKind::Trigger},     {"kickR", AnimParamKind::Trigger},
      {"punch", AnimParamKind::Trigger},     {"SpecialAttack", AnimParamKind::Trigger},
      {"Throw", AnimParamKind::Trigger},     {"isLifting", AnimParamKind::Bool},
      {"isGettingHit", AnimParamKind::Bool}, {"isDead", AnimParamKind::Bool},
      {"Speed", AnimParamKind::Float},       {"flinch", AnimParamKind::Trigger}};
  const std::vector<ParamSpec> enemy = {
      {"isIdle", AnimParamKind::Bool},        {"isRunning", AnimParamKind::Bool},
      {"isAttacking", AnimParamKind::Bool},   {"leftPunch", AnimParamKind::Trigger},
      {"rightPunch", AnimParamKind::Trigger}, {"isGettingHit", AnimParamKind::Bool},
      {"isDead", AnimParamKind::Bool}};
  for (auto& [path, params] : {std::pair{"anim/fighter", fighter}, std::pair{"anim/enemy", enemy}}) {
    SCOPED_TRACE(path);
    // Made anew for each machine and before the load, so the checks at the end cover both loading
    // and playing of that machine alone.
    LogRecorder log;
    auto m = loadAnimMachine(path);
    ASSERT_TRUE(m->ok) << m->error;
    EXPECT_EQ(m->states[m->defaultState].name, "Idle");
    for (auto& p : params) {
      const AnimParam* decl = m->findParam(p.name);
      ASSERT_NE(decl, nullptr) << p.name;
      EXPECT_EQ(decl->kind, p.kind) << p.name;
    }
    // Bound to the full rig, a few seconds of play report nothing: every joint and event is found.
    Body b(path);
    b.run(3);
    // The text after << is evaluated only when the check fails, so `errors[0]` is not touched
    // while the list is empty.
    EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    EXPECT_TRUE(log.warnings.empty()) << log.warnings[0];
  }
}

struct AttackCase {
  const char* name;
  const char* machine;
  const char* trigger;  // or null: the bool `flag`, set for one frame as the opponent's mind does
  // Used when `trigger` is null. The test clears it after one frame and sets "isIdle", so the
  // attack has to play on without its condition.
  const char* flag;
  const char* state;
  const char* limbOp;  // "L_Arm" -> L_Arm_collider_enable / _disable
  const char* limb;    // the joint that carries the hit volume
  bool spin;           // reaches out sideways while turning, rather than forward
};
// The test framework picks this up to print a case by its name instead of as raw bytes.
void PrintTo(const AttackCase& c, std::ostream* os) {
  *os << c.name;
}

struct AttackTest : Shipped, ::testing::WithParamInterface<AttackCase> {};

// Starts the attack from Idle, follows it frame by frame until the state changes, and remembers
// the farthest reach seen while the volume is on. The duration, the order of the switches and the
// pose at that farthest moment are checked afterwards.
TEST_P(AttackTest, SwitchesItsLimbAroundAFullReachAndReturnsToIdle) {
  const AttackCase& c = GetParam();
  Body b(c.machine);
  b.run(0.5);
  // Taken before the frame that starts the attack, so the measured duration includes that frame.
  const double start = b.w.clock().time();
  if (c.trigger) {
    b.anim->setTrigger(c.trigger);
  } else {
    b.anim->setBool(c.flag, true);
  }
  b.w.frame(kDt);
  ASSERT_EQ(b.anim->currentState(), c.state);
  if (!c.trigger) {
    b.anim->setBool(c.flag, false);
    b.anim->setBool("isIdle", true);
  }

  const std::string on = std::string(c.limbOp) + "_collider_enable";
  const std::string off = std::string(c.limbOp) + "_collider_disable";
  // Picks the shoulder on the limb's own side. "L_" occurs in the left paths and in none of the
  // right ones.
  const char* shoulderOf =
      std::string(c.limb).find("L_") != std::string::npos ? "Hips/Spine/L_Shoulder" : "Hips/Spine/R_Shoulder";
  float bestReach = 0, heightAtBest = 0, shoulderAtBest = 0;
  double leftAt = -1;
  // Gives up after two seconds; `leftAt` then stays at -1 and the assertion below fails.
  for (int i = 0; i < 120 && leftAt < 0; ++i) {
    b.w.frame(kDt);
    // Only frames between the enable and the disable count, so a limb that reaches out before or
    // after its volume is live does not pass.
    if (b.limbs->count(on) == 1 && b.limbs->count(off) == 0) {
      Vec3 p = b.local(c.limb);
      // A spin may point anywhere, so its distance from the body's axis is taken. Other attacks
      // have to reach along -z, and a limb that goes backwards gives a negative value that never
      // beats the starting 0.
      float reach = c.spin ? std::hypot(p.x, p.z) : -p.z;
      if (reach > bestReach) {
        bestReach = reach;
        heightAtBest = p.y;
        shoulderAtBest = b.local(shoulderOf).y;
      }
    }
    if (b.anim->currentState() != c.state) leftAt = b.w.clock().time();
  }
  ASSERT_GT(leftAt, 0) << "the attack returns by exit time";
  EXPECT_EQ(b.anim->currentState(), "Idle");
  EXPECT_GE(leftAt - start, 0.35 - 1e-6);
  // The change is seen only at the end of a frame, so up to one frame is added to the longest
  // duration. The 1e-6 absorbs rounding in the summed clock.
  EXPECT_LE(leftAt - start, 0.7 + kDt + 1e-6);

  std::vector<std::string> ops;
  for (auto& call : b.limbs->calls) ops.push_back(call.op);
  // The list was not cleared after the half second of Idle, so an exact match also shows that
  // standing idle switches nothing. The last entry turns off every volume once more after the
  // limb's own disable.
  EXPECT_EQ(ops, (std::vector<std::string>{on, off, "All_colliders_disable"}));

  // The special attack counts as a kick too, since its limb is the right foot.
  const bool kick = std::string(c.limb).find("Foot") != std::string::npos;
  if (kick) {
    // A foot rests at a height of 0.05 and the hips at 0.95, so both limits are met only by a leg
    // that is really raised.
    EXPECT_GT(bestReach, 0.7f) << "the leg is raised out to hit";
    EXPECT_GT(heightAtBest, 0.7f) << "about hip height";
  } else {
    EXPECT_GT(bestReach, 0.5f) << "the arm extends forward";
    EXPECT_NEAR(heightAtBest, shoulderAtBest, 0.1f) << "at shoulder height";
    EXPECT_GT(shoulderAtBest, 1.3f) << "standing, not crouched low";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AttackTest,
    ::testing::Values(
        AttackCase{"fighter_punchL", "anim/fighter", "punchL", nullptr, "PunchL", "L_Arm", kHands[0], false},
        AttackCase{"fighter_punchR", "anim/fighter", "punchR", nullptr, "PunchR", "R_Arm", kHands[1], false},
        AttackCase{"fighter_punch", "anim/fighter", "punch", nullptr, "Punch", "R_Arm", kHands[1], false},
        AttackCase{"fighter_kickL", "anim/fighter", "kickL", nullptr, "KickL", "L_Leg", kFeet[0], false},
        AttackCase{"fighter_kickR", "anim/fighter", "kickR", nullptr, "KickR", "R_Leg", kFeet[1], false},
        AttackCase{"fighter_special", "anim/fighter", "SpecialAttack", nullptr, "Special", "Spin", kFeet[1],
                   true},
        AttackCase{"enemy_kick", "anim/enemy", nullptr, "isAttacking", "Attack", "Leg", kFeet[1], false},
        AttackCase{"enemy_leftPunch", "anim/enemy", "leftPunch", nullptr, "LeftPunch", "L_Arm", kHands[0],
                   false},
        AttackCase{"enemy_rightPunch", "anim/enemy", "rightPunch", nullptr, "RightPunch", "R_Arm", kHands[1],
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Shipped, FighterWalksAndRunsBySpeed) {
  Body b("anim/fighter");
  struct Step {
    float speed;
    const char* state;
  };
  // The order matters, because each step starts in the state the one before left. The list covers
  // Walk to Run and back, and also Idle straight to Run and Run straight to Idle. The speeds put
  // one threshold between 0.05 and 0.3 and the other between 0.4 and 0.8.
  for (Step s : {Step{0.3f, "Walk"}, Step{0.8f, "Run"}, Step{0.4f, "Walk"}, Step{0.05f, "Idle"},
                 Step{0.9f, "Run"}, Step{0, "Idle"}}) {
    b.anim->setFloat("Speed", s.speed);
    b.run(0.2);
    EXPECT_EQ(b.anim->currentState(), s.state) << "Speed " << s.speed;
  }
  // Walking swings the legs: each foot goes in front and behind the hips.
  b.anim->setFloat("Speed", 0.3f);
  b.run(0.5);
  // Forward is -z, so the foremost point is a minimum and the rearmost a maximum. Both start at 0,
  // level with the hips, and the left foot is followed for one second.
  float front = 0, back = 0;
  for (int i = 0; i < 60; ++i) {
    b.w.frame(kDt);
    float z = b.local(kFeet[0]).z;
    front = std::min(front, z);
    back = std::max(back, z);
  }
  EXPECT_LT(front, -0.15f);
  EXPECT_GT(back, 0.1f);
}

TEST_F(Shipped, FighterLiftsCarriesOverheadAndThrows) {
  Body b("anim/fighter");
  b.run(0.2);
  b.anim->setBool("isLifting", true);
  b.w.frame(kDt);
  EXPECT_EQ(b.anim->currentState(), "Lifting");
  b.run(1.1);  // the car is attached a second after the press
  EXPECT_EQ(b.anim->currentState(), "Carrying");
  // At rest height the shoulders are at 1.49 and an arm is 0.58 long, so straight up gives 2.07. A
  // limit of 2.0 leaves little room for bent or tilted arms.
  for (const char* hand : kHands) EXPECT_GT(b.local(hand).y, 2.0f) << "arms up, holding the car overhead";

  b.anim->setFloat("Speed", 0.3f);
  b.run(0.3);
  EXPECT_EQ(b.anim->currentState(), "CarryWalk");
  for (const char* hand : kHands) EXPECT_GT(b.local(hand).y, 2.0f);

  // The throw button fires "Throw" and clears "isLifting" in the same press.
  b.anim->setTrigger("Throw");
  b.anim->setBool("isLifting", false);
  b.w.frame(kDt);
  // With both changes in the same frame the throw has to win over simply ceasing to carry, and it
  // has to use up its trigger.
  EXPECT_EQ(b.anim->currentState(), "Throw");
  EXPECT_FALSE(b.anim->isTriggerSet("Throw"));
  b.run(0.7);
  // "Speed" is still 0.3, so the fighter ends up walking and not in Idle.
  EXPECT_EQ(b.anim->currentState(), "Walk");
}

struct HitCase {
  const char* machine;
  const char* attackTrigger;  // an attack under way when the hit lands
  const char* limbOn;
  bool flinchTrigger;  // the fighter reels on a trigger for half a second; opponents while the gate is shut
};

// For each machine, lets a hit land while an attack's volume is live, then checks recovery, death,
// and that further hits and attacks no longer matter.
TEST_F(Shipped, HitCutsAnAttackShortAndSwitchesItsVolumesOffThenDeathIsFinal) {
  for (HitCase c : {HitCase{"anim/fighter", "kickR", "R_Leg_collider_enable", true},
                    HitCase{"anim/enemy", "leftPunch", "L_Arm_collider_enable", false}}) {
    SCOPED_TRACE(c.machine);
    Body b(c.machine);
    b.run(0.2);
    b.anim->setTrigger(c.attackTrigger);
    // Stops on the very frame the volume comes on, so the hit falls where a missed switch-off
    // would leave the volume live.
    for (int i = 0; i < 60 && b.limbs->count(c.limbOn) == 0; ++i) b.w.frame(kDt);
    ASSERT_EQ(b.limbs->count(c.limbOn), 1);
    b.anim->setBool("isGettingHit", true);
    if (c.flinchTrigger) b.anim->setTrigger("flinch");
    b.w.frame(kDt);
    EXPECT_EQ(b.anim->currentState(), "HitReact");
    // The cut skips the rest of the attack clip, and with it the clip's own disable event, so the
    // switch-off has to come from the change of state.
    EXPECT_EQ(b.limbs->calls.back().op, "All_colliders_disable") << "no live hit volume after the cut";
    if (c.flinchTrigger) {
      b.run(0.4);
      EXPECT_EQ(b.anim->currentState(), "HitReact");
      // The reel began one frame before the 0.4 s, so it has to end between about 0.42 and 0.57 s,
      // while "isGettingHit" is still true.
      b.run(0.15);
      EXPECT_EQ(b.anim->currentState(), "Idle") << "on his feet again while the gate is still shut";
      b.anim->setTrigger(c.attackTrigger);
      b.run(0.1);
      EXPECT_EQ(b.anim->currentState(), "KickR") << "and able to strike back";
      b.anim->setBool("isGettingHit", false);
      // Long enough for the kick just started to finish, so the shared check for Idle below holds
      // for both machines.
      b.run(1);
    } else {
      // With no trigger to time the reel, the state lasts as long as the bool is true and ends
      // shortly after it is cleared.
      b.run(0.8);
      EXPECT_EQ(b.anim->currentState(), "HitReact") << "reeling while the hit gate is shut";
      b.anim->setBool("isGettingHit", false);
      b.run(0.1);
    }
    EXPECT_EQ(b.anim->currentState(), "Idle");

    b.anim->setBool("isDead", true);
    b.run(1.5);
    EXPECT_EQ(b.anim->currentState(), "Dead");
    // The head stands at 1.62 at rest.
    EXPECT_LT(b.local("Hips/Spine/Head").y, 0.5f) << "the body lies on the ground";
    // A dead body still takes hits, and stays down.
    b.anim->setBool("isGettingHit", true);
    // Both ways out of a living state are offered at once, a hit and an attack, and neither may
    // lead out of Dead.
    b.anim->setTrigger(c.attackTrigger);
    b.run(1);
    EXPECT_EQ(b.anim->currentState(), "Dead");
  }
}

TEST_F(Shipped, OpponentRunsWhileChasingAndStandsWhenIdle) {
  Body b("anim/enemy");
  b.run(0.2);
  b.anim->setBool("isIdle", false);
  b.anim->setBool("isRunning", true);
  b.run(0.1);
  EXPECT_EQ(b.anim->currentState(), "Run");
  // Within reach but not ready to strike: "isIdle" goes true while "isRunning" is left as it was.
  b.anim->setBool("isIdle", true);
  b.run(0.1);
  // "isRunning" is still true here, so "isIdle" has to take precedence, and the machine must not
  // flip back to Run.
  EXPECT_EQ(b.anim->currentState(), "Idle");
  b.anim->setBool("isIdle", false);
  b.run(0.1);
  // Clearing "isIdle" alone is enough to run again, because "isRunning" was never reset.
  EXPECT_EQ(b.anim->currentState(), "Run");
}

}  // namespace
}  // namespace rumble::animtest
