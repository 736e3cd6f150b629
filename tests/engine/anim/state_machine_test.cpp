// The animation state machine: triggers, exit times, events, poses, the game clock and load errors.
#include <cmath>
#include <string>

#include "anim_fixture.h"

namespace rumble::animtest {
namespace {

// A right arm that punches: Idle -> Punch on "punch", back by exit time; Swing loops while "swing".
const char* kArm = R"({
  "parameters": { "punch": "trigger", "swing": "bool", "go": "bool" },
  "default": "Idle",
  "clips": {
    "Rest":  { "length": 1, "loop": true, "keys": [ { "t": 0, "rot": { "R_Shoulder": [0, 0, 0] } } ] },
    "Punch": { "length": 0.5,
               "keys": [ { "t": 0,    "rot": { "R_Shoulder": [0, 0, 0] },  "pos": { "Hips": [0, 0.95, 0] } },
                         { "t": 0.25, "rot": { "R_Shoulder": [90, 0, 0] }, "pos": { "Hips": [0, 0.8, 0] } },
                         { "t": 0.5,  "rot": { "R_Shoulder": [90, 0, 0] } } ],
               "events": [ { "t": 0.1, "call": "R_Arm_collider_enable" },
                           { "t": 0.4, "call": "R_Arm_collider_disable" } ] },
    "Swing": { "length": 0.5, "loop": true, "keys": [ { "t": 0, "rot": { "L_Shoulder": [30, 0, 0] } } ],
               "events": [ { "t": 0.25, "call": "L_Arm_collider_enable" } ] }
  },
  "states": { "Idle": { "clip": "Rest" }, "Punch": { "clip": "Punch" }, "Swing": { "clip": "Swing" } },
  "transitions": [
    { "from": "Idle",  "to": "Punch", "when": [ { "trigger": "punch" } ] },
    { "from": "Punch", "to": "Idle",  "exitTime": 1 },
    { "from": "Idle",  "to": "Swing", "when": [ { "bool": "swing", "is": true } ] },
    { "from": "Swing", "to": "Idle",  "when": [ { "bool": "swing", "is": false } ] }
  ]
})";

// Plain pointers to objects that belong to the World passed to `makeFighter`; they are not to be
// used after it is gone.
struct Fighter {
  GameObject* root;
  Animator* anim;
  LimbSwitches* limbs;
};

// The rig is in place before the first frame, when the Animator looks up the joints its clips
// name. A test may set parameters before that frame as well.
Fighter makeFighter(World& w, const std::string& machine, Vec3 at = {}, Quat facing = {}) {
  GameObject& root = w.createObject("Fighter");
  root.setPosition(at);
  root.setRotation(facing);
  buildRig(w, root);
  Fighter f{&root, &root.addComponent<Animator>(machine), &root.addComponent<LimbSwitches>()};
  return f;
}

Vec3 handWorld(const Fighter& f) {
  return joint(*f.root, "Hips/Spine/R_Shoulder/R_Elbow/R_Hand").position();
}

// Frames until the animator leaves `state`, or -1 within `limit`.
int framesUntilLeaving(World& w, const Animator& a, const std::string& state, int limit, double dt = kDt) {
  for (int i = 1; i <= limit; ++i) {
    w.frame(dt);
    if (a.currentState() != state) return i;
  }
  return -1;
}

TEST_F(AnimTest, TriggerFiresOneTransitionOnceAndIsConsumed) {
  writeMachine("arm", kArm);
  World w;
  installAnimation(w);
  Fighter f = makeFighter(w, "anim/arm");
  run(w, 2);
  ASSERT_EQ(f.anim->currentState(), "Idle");

  f.anim->setTrigger("punch");
  w.frame(kDt);
  EXPECT_EQ(f.anim->currentState(), "Punch");
  EXPECT_FALSE(f.anim->isTriggerSet("punch")) << "the transition consumes its trigger";
  // The frame that enters Punch leaves its time at 0, so the clip needs 30 further frames of 1/60
  // s to reach 0.5 s, and the exit is taken within the 30th.
  EXPECT_EQ(framesUntilLeaving(w, *f.anim, "Punch", 60), 30) << "0.5 s clip, exit time 1";
  EXPECT_EQ(f.anim->currentState(), "Idle");
  run(w, 90);
  EXPECT_EQ(f.anim->currentState(), "Idle") << "one trigger, one punch";
  EXPECT_EQ(f.limbs->count("R_Arm_collider_enable"), 1);
  EXPECT_EQ(f.limbs->count("R_Arm_collider_disable"), 1);

  // A trigger set while no transition can take it waits: the punch is not restarted, and a
  // second one follows the first.
  f.anim->setTrigger("punch");
  w.frame(kDt);
  run(w, 10);
  f.anim->setTrigger("punch");
  run(w, 5);
  EXPECT_EQ(f.anim->currentState(), "Punch");
  // One frame to enter, then 10 + 5 frames, makes 0.25 s. A restart by the second trigger would
  // have left at most 5 frames, about 0.08 s.
  EXPECT_GT(f.anim->stateTime(), 0.2f) << "the waiting trigger does not restart the state";
  EXPECT_TRUE(f.anim->isTriggerSet("punch"));
  // Fifteen of these frames finish the first punch. The waiting trigger then starts the second
  // from Idle, and too few frames are left for that one to end.
  run(w, 20);
  EXPECT_EQ(f.anim->currentState(), "Punch") << "second punch, straight from Idle";
  EXPECT_FALSE(f.anim->isTriggerSet("punch"));
  run(w, 60);
  // One from the first part of the test and two from the pair of punches. A lost trigger would
  // give 2, one used twice would give 4.
  EXPECT_EQ(f.limbs->count("R_Arm_collider_enable"), 3);
  EXPECT_EQ(f.anim->currentState(), "Idle");
}

struct ExitCase {
  const char* name;
  float length;
  bool loop;
  // A multiple of the clip's length, not seconds: 2.5 with a clip of 0.4 s means 1.0 s.
  float exitTime;
  double expectSeconds;
};
void PrintTo(const ExitCase& c, std::ostream* os) {
  *os << c.name;
}

struct ExitTimeTest : AnimTest, ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitTimeTest, LeavesWhenTheClipReachesTheFraction) {
  const ExitCase& c = GetParam();
  // The clip's length, its loop flag and the exit time are pasted into the JSON; A and B share the
  // clip, so only the transition tells them apart.
  writeMachine("exit", R"({ "default": "A",
    "clips": { "C": { "length": )" +
                           std::to_string(c.length) + R"(, "loop": )" + (c.loop ? "true" : "false") +
                           R"(, "keys": [ { "t": 0, "rot": { "Hips": [0, 0, 0] } } ] } },
    "states": { "A": { "clip": "C" }, "B": { "clip": "C" } },
    "transitions": [ { "from": "A", "to": "B", "exitTime": )" +
                           std::to_string(c.exitTime) + R"( } ] })");
  World w;
  installAnimation(w);
  Fighter f = makeFighter(w, "anim/exit");
  int frames = framesUntilLeaving(w, *f.anim, "A", 600);
  ASSERT_GT(frames, 0);
  // The first frame binds the machine; it counts as the state's first frame of play.
  EXPECT_NEAR(frames * kDt, c.expectSeconds, kDt * 1.01);
  EXPECT_EQ(f.anim->currentState(), "B");
}

// Time in a state runs on past the clip's end, looped or held: 2.5 x 0.4 s gives 1.0 s over
// several loops, and 3 x 0.2 s gives 0.6 s although the clip stops at 0.2 s. An exit time of 0
// leaves on the first frame.
INSTANTIATE_TEST_SUITE_P(Cases, ExitTimeTest,
                         ::testing::Values(ExitCase{"end_of_clip", 0.5f, false, 1.0f, 0.5},
                                           ExitCase{"half_way", 0.5f, false, 0.5f, 0.25},
                                           ExitCase{"after_two_and_a_half_loops", 0.4f, true, 2.5f, 1.0},
                                           ExitCase{"past_the_end_of_a_held_clip", 0.2f, false, 3.0f, 0.6},
                                           ExitCase{"at_once", 1.0f, false, 0.0f, kDt}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimTest, ExitTimeWaitsForItsConditionsToo) {
  writeMachine("gated", R"({ "parameters": { "go": "bool" }, "default": "A",
    "clips": { "C": { "length": 0.2, "keys": [ { "t": 0, "rot": { "Hips": [0, 0, 0] } } ] } },
    "states": { "A": { "clip": "C" }, "B": { "clip": "C" } },
    "transitions": [ { "from": "A", "to": "B", "exitTime": 1, "when": [ { "bool": "go", "is": true } ] } ] })");
  World w;
  installAnimation(w);
  Fighter f = makeFighter(w, "anim/gated");
  // One second is five lengths of the 0.2 s clip, so the exit time is long past when the condition
  // comes true. The transition has to be taken then, on the next frame, and not only at the moment
  // the exit time is crossed.
  run(w, 60);
  EXPECT_EQ(f.anim->currentState(), "A");
  f.anim->setBool("go", true);
  w.frame(kDt);
  EXPECT_EQ(f.anim->currentState(), "B");
}

struct EventCase {
  const char* name;
  bool loop;
  float eventTime;
  double dt;
  int frames;
  int expectCalls;
};
void PrintTo(const EventCase& c, std::ostream* os) {
  *os << c.name;
}

struct EventTest : AnimTest, ::testing::WithParamInterface<EventCase> {};

// Plays a single looping or held clip of 0.5 s with one event, in steps of `dt`, and counts the
// calls. Steps longer than the clip show that events are found by the span of time a frame covers
// and not by where it ends.
TEST_P(EventTest, FiresOncePerPlayOrLoopEvenAcrossLongFrames) {
  const EventCase& c = GetParam();
  writeMachine("ev", R"({ "default": "A",
    "clips": { "C": { "length": 0.5, "loop": )" +
                         std::string(c.loop ? "true" : "false") + R"(,
      "keys": [ { "t": 0, "rot": { "Hips": [0, 0, 0] } } ],
      "events": [ { "t": )" +
                         std::to_string(c.eventTime) + R"(, "call": "Leg_collider_enable" } ] } },
    "states": { "A": { "clip": "C" } } })");
  World w;
  installAnimation(w);
  Fighter f = makeFighter(w, "anim/ev");
  run(w, c.frames, c.dt);
  EXPECT_EQ(f.limbs->count("Leg_collider_enable"), c.expectCalls);
}

INSTANTIATE_TEST_SUITE_P(Cases, EventTest,
                         ::testing::Values(EventCase{"once_per_play", false, 0.2f, kDt, 120, 1},
                                           EventCase{"long_frame_jumps_over_it_and_the_end", false, 0.2f, 1.0,
                                                     3, 1},
                                           EventCase{"at_the_very_end_of_the_clip", false, 0.5f, 1.0, 2, 1},
                                           EventCase{"each_loop", true, 0.25f, kDt, 120, 4},
                                           EventCase{"each_loop_with_long_frames", true, 0.25f, 0.7, 3, 4},
                                           EventCase{"one_frame_over_four_loops", true, 0.25f, 2.0, 1, 4},
                                           EventCase{"at_the_start_of_each_loop", true, 0.0f, kDt, 114, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimTest, EventReachesEveryComponentWithTheOperationAndWarnsOnceWithoutOne) {
  writeMachine("arm", kArm);
  LogRecorder log;
  World w;
  installAnimation(w);
  Fighter f = makeFighter(w, "anim/arm");
  auto& second = f.root->addComponent<LimbSwitches>();
  second.setEnabled(false);  // a behaviour switched off still gets its limb switches
  f.anim->setBool("swing", true);
  run(w, 61);  // Swing for about a second: two loops
  // The event sits at 0.25 s of a 0.5 s loop, so it comes at 0.25 and 0.75 s.
  EXPECT_EQ(f.limbs->count("L_Arm_collider_enable"), 2);
  EXPECT_EQ(second.count("L_Arm_collider_enable"), 2);

  // Without a receiver the event is reported once, not at every loop.
  World w2;
  installAnimation(w2);
  GameObject& bare = w2.createObject("Bare");
  buildRig(w2, bare);
  bare.addComponent<Animator>("anim/arm").setBool("swing", true);
  // Over three seconds of Swing the event comes due about seven times, so a warning at every loop
  // would be plain to see.
  run(w2, 200);
  int reports = 0;
  // The recorder has listened since before the first world was made, so the single report also
  // shows that the fighters with receivers caused none.
  for (auto& line : log.warnings) reports += line.find("L_Arm_collider_enable") != std::string::npos;
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(log.errors.empty());
}

TEST_F(AnimTest, ClipMovesTheNamedChildrenInTheWorld) {
  writeMachine("arm", kArm);
  World w;
  installAnimation(w);
  // Moved and turned a quarter, so a pose written in world space instead of relative to the parent
  // joints would miss the expected points.
  Fighter f = makeFighter(w, "anim/arm", {5, 0, 3}, Quat::angleAxis(90, {0, 1, 0}));
  GameObject& head = joint(*f.root, "Hips/Spine/Head");
  run(w, 2);
  const Vec3 handAtRest = handWorld(f);
  const float headAtRest = head.position().y;
  // The rest height of the hand is 0.95 + 0.12 + 0.42 - 0.3 - 0.28 = 0.91.
  EXPECT_NEAR(distance(handAtRest, f.root->transformPoint({0.24f, 0.91f, 0})), 0, 1e-4f);

  f.anim->setTrigger("punch");
  run(w, 16);  // a quarter second into the punch: the arm is straight out in front
  // At the 0.25 s key the hips are at 0.8 and the shoulder is turned by 90 degrees. The hand is
  // then level with the shoulder at 1.34 and a full arm's length, 0.3 + 0.28 = 0.58, ahead along
  // -z.
  const Vec3 out = f.root->transformPoint({0.24f, 0.8f + 0.12f + 0.42f, -0.58f});
  EXPECT_NEAR(distance(handWorld(f), out), 0, 0.02f) << "hand forward at shoulder height";
  // The key takes the hips from 0.95 to 0.8, and the head hangs below them in the tree, so it
  // sinks by the same 0.15.
  EXPECT_NEAR(head.position().y, headAtRest - 0.15f, 0.01f) << "the hips' position key lowers the body";

  // Fifteen frames finish the punch and the others are spent in Idle. Its clip keys only the right
  // shoulder, so the hips have no key to bring them back up and depend on the stored rest pose.
  run(w, 30);
  ASSERT_EQ(f.anim->currentState(), "Idle");
  EXPECT_NEAR(distance(handWorld(f), handAtRest), 0, 1e-4f) << "back to the rest pose";
  EXPECT_NEAR(head.position().y, headAtRest, 1e-4f) << "a joint the clip does not key goes back to rest";
}

TEST_F(AnimTest, BlendEasesFromOnePoseToTheNext) {
  std::string text = kArm;
  // 15 is the length of the text being replaced. It occurs once in the machine, in the transition
  // from Punch to Idle; if it were not found, `replace` would throw and the test would fail.
  text.replace(text.find(R"("exitTime": 1 })"), 15, R"("exitTime": 1, "blend": 0.2 })");
  writeMachine("arm", text);
  World w;
  installAnimation(w);
  Fighter f = makeFighter(w, "anim/arm");
  GameObject& shoulder = joint(*f.root, "Hips/Spine/R_Shoulder");
  run(w, 2);
  f.anim->setTrigger("punch");
  w.frame(kDt);
  ASSERT_EQ(framesUntilLeaving(w, *f.anim, "Punch", 60), 30);
  // The state is already Idle, but the pose still has to be the last one of Punch, 90 degrees,
  // with no jump on the frame of the change.
  EXPECT_NEAR(angleBetween(shoulder.localRotation(), {}), 90, 1) << "the blend starts at the old pose";
  run(w, 6);  // 0.1 s: half way
  // Half of the 0.2 s blend from 90 to 0 degrees is 45. The tolerance allows for where within a
  // frame the blend began.
  EXPECT_NEAR(angleBetween(shoulder.localRotation(), {}), 45, 4);
  // Six and seven frames make 13, one more than the 12 that a blend of 0.2 s takes, so the rest
  // pose has to be reached exactly.
  run(w, 7);
  EXPECT_NEAR(angleBetween(shoulder.localRotation(), {}), 0, 0.01f);
}

TEST_F(AnimTest, TimeScaleZeroFreezesStatesEventsAndPose) {
  writeMachine("arm", kArm);
  World w;
  installAnimation(w);
  Fighter f = makeFighter(w, "anim/arm");
  run(w, 2);
  f.anim->setTrigger("punch");
  // The first frame enters the punch and three more bring it to 0.05 s.
  run(w, 4);  // into the punch, before its first event at 0.1 s
  w.clock().setTimeScale(0);
  const Vec3 hand = handWorld(f);
  const float t = f.anim->stateTime();
  // Compared afterwards to show that the joint was not written at all, which equal positions alone
  // could not tell.
  const std::uint32_t version = joint(*f.root, "Hips/Spine/R_Shoulder").transformVersion();
  run(w, 300);
  EXPECT_EQ(f.anim->currentState(), "Punch");
  // An exact comparison of floats is right here: a frozen state adds nothing, not even a rounding
  // error.
  EXPECT_EQ(f.anim->stateTime(), t);
  EXPECT_EQ(handWorld(f), hand);
  EXPECT_EQ(joint(*f.root, "Hips/Spine/R_Shoulder").transformVersion(), version) << "not even rewritten";
  EXPECT_TRUE(f.limbs->calls.empty());

  w.clock().setTimeScale(1);
  run(w, 40);
  EXPECT_EQ(f.anim->currentState(), "Idle");
  // The punch goes on from where it stopped, so each event still fires once: the 300 frozen frames
  // neither skip nor repeat one.
  EXPECT_EQ(f.limbs->count("R_Arm_collider_enable"), 1);
  EXPECT_EQ(f.limbs->count("R_Arm_collider_disable"), 1);
}

TEST_F(AnimTest, MachineIsLoadedOnceAndShared) {
  writeMachine("arm", kArm);
  World w;
  installAnimation(w);
  // Installing a second time must leave a single working system; the test goes on with the world
  // as if it had been installed once.
  installAnimation(w);
  Fighter a = makeFighter(w, "anim/arm");
  Fighter b = makeFighter(w, "anim/arm");
  // The machine is read when an animator is first bound in a frame, so this has to run before the
  // file is overwritten below.
  w.frame(kDt);
  auto* sys = w.system<AnimationSystem>();
  ASSERT_NE(sys, nullptr);
  // Two animators asked for the same path, and one entry serves both.
  EXPECT_EQ(sys->cachedMachines(), 1u);
  // The file changing on disk no longer matters: the machine was read once.
  writeMachine("arm", "{ broken");
  Fighter c = makeFighter(w, "anim/arm");
  c.anim->setTrigger("punch");
  run(w, 2);
  // Had the file been read again, the broken text would have left this animator with nothing to
  // play, and the trigger could not have reached Punch.
  EXPECT_EQ(c.anim->currentState(), "Punch");
  EXPECT_EQ(a.anim->currentState(), "Idle");
  EXPECT_EQ(b.anim->currentState(), "Idle") << "each animator keeps its own state in the shared machine";
}

struct BadCase {
  const char* name;
  const char* find;     // replaced in the good machine; empty: `replace` is the whole file
  const char* replace;  // null: no file at all
  // Text the error line has to contain, usually the path of the entry inside the file, with
  // indices counted from 0.
  const char* expectEntry;
  // Stays the default state where that could be worked out, and is empty where it could not: an
  // unknown default, unreadable JSON or no file.
  const char* expectState;  // where the machine then stands
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

struct BadMachineTest : AnimTest, ::testing::WithParamInterface<BadCase> {};

// Makes one faulty file, lets two animators play it for a second with parameters set that would
// start the good machine, and checks that there is one error and no movement.
TEST_P(BadMachineTest, LogsOneErrorNamingFileAndEntryAndStandsStill) {
  const BadCase& c = GetParam();
  if (c.replace) {
    std::string text = c.find[0] ? std::string(kArm) : std::string(c.replace);
    if (c.find[0]) {
      auto at = text.find(c.find);
      // If the good machine is edited so that `find` no longer occurs, the case stops here and
      // does not go on to test a machine without the fault.
      ASSERT_NE(at, std::string::npos) << c.find;
      // Only the first match is replaced, so the order of the text in `kArm` counts. `"length":
      // 0.5,` occurs in Punch and in Swing, and the expected message names Punch because it comes
      // first.
      text.replace(at, std::string(c.find).size(), c.replace);
    }
    writeMachine("bad", text);
  }
  LogRecorder log;
  World w;
  installAnimation(w);
  Fighter a = makeFighter(w, "anim/bad");
  // A second animator on the same file, to show that the failed load is remembered and not
  // reported again.
  Fighter b = makeFighter(w, "anim/bad");
  GameObject& shoulder = joint(*a.root, "Hips/Spine/R_Shoulder");
  // Ten degrees away from rest, so that even writing the rest pose or the Idle clip would show.
  shoulder.setLocalRotation(Quat::euler(10, 0, 0));
  a.anim->setTrigger("punch");
  // With the good machine these two settings would leave Idle on the first frame. Setting them on
  // a machine that failed to load must not add an error either, since exactly one is expected.
  a.anim->setBool("swing", true);
  run(w, 60);

  ASSERT_EQ(log.errors.size(), 1u) << "one line for the file, however many animators play it";
  EXPECT_NE(log.errors[0].find("bad.json"), std::string::npos) << log.errors[0];
  EXPECT_NE(log.errors[0].find(c.expectEntry), std::string::npos) << log.errors[0];
  for (const Fighter* f : {&a, &b}) EXPECT_EQ(f->anim->currentState(), c.expectState);
  EXPECT_EQ(shoulder.localRotation(), Quat::euler(10, 0, 0)) << "no pose is written";
  EXPECT_TRUE(a.limbs->calls.empty());
}

// Each case makes one change. "Swing" to "Swim" hits the fourth transition and so reports
// `transitions[3]`. "Rest" is refused as the default because it names a clip and not a state. In
// "keys_out_of_order" the second key moves from 0.25 to 0.6, past the third at 0.5. The last three
// cases leave no usable default, so no state is entered.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMachineTest,
    ::testing::Values(BadCase{"unknown_top_key", R"("default": "Idle",)",
                              R"("default": "Idle", "colour": 3,)", "colour: unknown key", "Idle"},
                      BadCase{"unknown_clip_key", R"("length": 0.5,)", R"("lenght": 0.5,)",
                              "clips.Punch.lenght: unknown key", "Idle"},
                      BadCase{"unknown_state", R"("to": "Punch")", R"("to": "Jump")",
                              "transitions[0].to: unknown state 'Jump'", "Idle"},
                      BadCase{"unknown_source_state", R"("from": "Swing")", R"("from": "Swim")",
                              "transitions[3].from", "Idle"},
                      BadCase{"unknown_parameter", R"({ "trigger": "punch" })", R"({ "trigger": "kick" })",
                              "transitions[0].when[0].trigger: unknown parameter 'kick'", "Idle"},
                      BadCase{"parameter_of_the_wrong_kind", R"({ "trigger": "punch" })",
                              R"({ "bool": "punch" })", "transitions[0].when[0].bool: 'punch' is not a bool",
                              "Idle"},
                      BadCase{"unknown_clip", R"("Punch": { "clip": "Punch" })",
                              R"("Punch": { "clip": "Jab" })", "states.Punch.clip: unknown clip 'Jab'",
                              "Idle"},
                      BadCase{"event_outside_the_clip", R"("t": 0.4, "call")", R"("t": 0.9, "call")",
                              "clips.Punch.events[1].t: outside the clip", "Idle"},
                      BadCase{"keys_out_of_order", R"("t": 0.25, "rot")", R"("t": 0.6, "rot")",
                              "clips.Punch.keys[1].t", "Idle"},
                      BadCase{"unknown_default", R"("default": "Idle")", R"("default": "Rest")",
                              "default: unknown state 'Rest'", ""},
                      BadCase{"malformed_json", "", R"({ "default": "Idle", )", "malformed JSON", ""},
                      BadCase{"missing_file", "", nullptr, "missing", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rumble::animtest
