// The object model and the frame: lifecycle order, handles, scene changes, routines and delayed calls.
#include "platform/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"

namespace rumble {
namespace {

// Steps a World by hand in frames of 1/60 s and checks what its components did, mainly through
// text lines they push into one shared trace. The fixture points gTrace at its own vector for the
// length of a test, and the helper components below write to it from their lifecycle methods. A
// test builds objects, calls frame() and compares the recorded order, a counter, a handle or a
// position. Destroying an object and loadScene take effect at the end of a frame, so a frame has
// to run before their results can be read.
std::vector<std::string>* gTrace = nullptr;
void trace(const std::string& s) {
  // Without a running test the pointer is null and the line is dropped. A World local to a test
  // body dies before TearDown clears the pointer, so whatever its components trace on the way out
  // still lands in a live vector.
  if (gTrace) gTrace->push_back(s);
}

class Probe : public Component {
  RUMBLE_COMPONENT(Probe)
 public:
  explicit Probe(std::string id) : id(std::move(id)) {}
  std::string id;
  int updates = 0;
  int pings = 0;
  void awake() override { trace(id + ".awake"); }
  void onEnable() override { trace(id + ".enable"); }
  void start() override { trace(id + ".start"); }
  void update() override { ++updates; }
  void onDisable() override { trace(id + ".disable"); }
  void onDestroy() override { trace(id + ".destroy"); }
  void Ping() { ++pings; }
  void Add(int n) { pings += n; }
  // Registers the operations that can be reached by name. Add takes an int, so a call by name has
  // to turn its text argument into a number first.
  static void reflect(Reflect<Probe>& r) { r.op("Ping", &Probe::Ping).op("Add", &Probe::Add); }
};

// Spawns a template copy at load time, as a level spawner does.
class Spawner : public Component {
  RUMBLE_COMPONENT(Spawner)
 public:
  Template tpl;
  // Traces before it instantiates, so the copy's own lines come after "spawner.awake" and show
  // that the copy wakes inside this call.
  void awake() override {
    trace("spawner.awake");
    world().instantiate(tpl, {1, 2, 3}, Quat::angleAxis(90, {0, 1, 0}));
  }
  void start() override { trace("spawner.start"); }
};

// Per-frame steps declared at different places in a class's ancestry, next to a component that has none.
class Quiet : public Component {
  RUMBLE_COMPONENT(Quiet)
};
class Stepper : public Component {
  RUMBLE_COMPONENT(Stepper)
 public:
  explicit Stepper(std::string id) : id(std::move(id)) {}
  std::string id;
  // Traces the bare id with no suffix, so the events of one frame read as the list of components
  // that stepped, in order.
  void update() override { trace(id); }
};
class InheritedStep : public Stepper {  // its step is its base's
  RUMBLE_COMPONENT(InheritedStep)
 public:
  using Stepper::Stepper;
};
class QuietBaseStep : public Quiet {  // a step of its own over a base that has none
  RUMBLE_COMPONENT(QuietBaseStep)
 public:
  void update() override { trace("quietBase"); }
};
class PrivateStep : public Component {  // a step the world cannot see from outside
  RUMBLE_COMPONENT(PrivateStep)
  void update() override { trace("private"); }
};

struct WorldTest : ::testing::Test {
  std::vector<std::string> events;
  void SetUp() override { gTrace = &events; }
  void TearDown() override { gTrace = nullptr; }
  // Sixty frames make one second of game time at time scale 1; the frame counts in the tests are
  // derived from this, for example 30 frames for a wait of 0.5 s.
  static constexpr double kDt = 1.0 / 60.0;
};

TEST_F(WorldTest, LoadTimeOfTheWholeSceneRunsBeforeAnyStart) {
  World w;
  // A template is a name and a function that builds the object in the world it is given and
  // returns the root. The Arm child shows that a whole subtree is woken, parent first.
  Template enemy{"Enemy", [](World& w) -> GameObject& {
                   GameObject& o = w.createObject("Enemy");
                   o.addComponent<Probe>("copy");
                   w.createObject("Arm", &o).addComponent<Probe>("copyArm");
                   return o;
                 }};
  w.registerScene("Level", [&](World& w) {
    w.createObject("A").addComponent<Probe>("a");
    // The template is assigned after addComponent has returned. This works only because awake is
    // held back until the scene function has finished; an awake run inside addComponent would find
    // tpl still unset.
    w.createObject("Spawner").addComponent<Spawner>().tpl = enemy;
    GameObject& off = w.createObject("Off");
    off.addComponent<Probe>("off");
    // Switched off after its component was added, yet still before load time, so this Probe gets
    // no awake at all. The disabled one below differs: its object is active, so it gets awake but
    // no enable.
    off.setActive(false);
    auto& disabled = w.createObject("D").addComponent<Probe>("d");
    disabled.setEnabled(false);
  });
  ASSERT_TRUE(w.loadSceneNow("Level"));
  // Load time in creation order; the copy wakes at creation, inside the spawner's awake.
  EXPECT_EQ(events, (std::vector<std::string>{"a.awake", "a.enable", "spawner.awake", "copy.awake",
                                              "copy.enable", "copyArm.awake", "copyArm.enable", "d.awake"}));
  events.clear();
  w.frame(kDt);
  EXPECT_EQ(events, (std::vector<std::string>{"a.start", "spawner.start", "copy.start", "copyArm.start"}));

  // The copy sits where it was placed; the inactive object wakes only once it is shown.
  GameObject* copy = w.find("Enemy");
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->position().y, 2, 1e-6);
  EXPECT_NEAR(copy->findChild("Arm")->position().x, 1, 1e-5);
  events.clear();
  w.find("Off")->setActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"off.awake", "off.enable"}));
  // Enabling traces "d.enable" at once, which the clear below throws away; only the start lines,
  // which wait for the next frame, are compared.
  w.find("D")->getComponent<Probe>()->setEnabled(true);
  events.clear();
  w.frame(kDt);
  EXPECT_EQ(events, (std::vector<std::string>{"off.start", "d.start"}));
}

TEST_F(WorldTest, UpdatesRunOnlyWhileEnabledOnAnActiveObject) {
  World w;
  GameObject& parent = w.createObject("P");
  GameObject& child = w.createObject("C", &parent);
  auto& p = child.addComponent<Probe>("p");
  w.frame(kDt);
  w.frame(kDt);
  EXPECT_EQ(p.updates, 2);
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  // Two frames are blocked, each by one cause alone: here the parent is inactive while the
  // component is enabled, and in the next the parent is active again while the component is
  // disabled. The count therefore stays at 2.
  w.frame(kDt);
  p.setEnabled(false);
  parent.setActive(true);
  w.frame(kDt);
  EXPECT_EQ(p.updates, 2);
  p.setEnabled(true);
  w.frame(kDt);
  EXPECT_EQ(p.updates, 3);
  // Both objects carry this tag without having set one, and the lookup gives the parent, which was
  // created first. Once the parent is inactive the child is inactive in the hierarchy too, so
  // nothing is left to find.
  EXPECT_EQ(w.findWithTag("Untagged"), &parent);
  parent.setActive(false);
  EXPECT_EQ(w.findWithTag("Untagged"), nullptr) << "tag lookup sees active objects only";
}

TEST_F(WorldTest, EveryPerFrameStepRunsInCreationOrderWhateverDeclaresItAndAcrossDestroys) {
  World w;
  w.createObject("Q0").addComponent<Quiet>();
  GameObject& s1 = w.createObject("S1");
  s1.addComponent<Stepper>("s1");
  GameObject& q2 = w.createObject("Q2");
  q2.addComponent<Quiet>();
  GameObject& i3 = w.createObject("I3");
  i3.addComponent<InheritedStep>("inherited");
  // A component without a step sits beside one that has a step on the same object, so the lists
  // must be kept by component and not by object.
  i3.addComponent<Quiet>();
  GameObject& b4 = w.createObject("B4");
  b4.addComponent<QuietBaseStep>();
  w.createObject("P5").addComponent<PrivateStep>();
  // Clears the trace, runs one frame and returns a copy of what was recorded, so that each
  // comparison sees a single frame.
  auto frame = [&] {
    events.clear();
    w.frame(kDt);
    return events;
  };
  using Steps = std::vector<std::string>;
  EXPECT_EQ(frame(), (Steps{"s1", "inherited", "quietBase", "private"}));

  // Objects go at the end of the frame that destroys them; the lists close up behind them, and a later
  // removal still takes out the right one.
  w.destroy(s1);
  w.destroy(q2);
  EXPECT_EQ(frame(), (Steps{"s1", "inherited", "quietBase", "private"}));
  w.createObject("S6").addComponent<Stepper>("s6");
  EXPECT_EQ(frame(), (Steps{"inherited", "quietBase", "private", "s6"}));
  w.destroy(i3);
  // The object still steps in the frame that destroys it, so this frame's result is ignored and
  // the next one is compared.
  frame();
  EXPECT_EQ(frame(), (Steps{"quietBase", "private", "s6"}));
  w.destroy(b4);
  frame();
  EXPECT_EQ(frame(), (Steps{"private", "s6"}));
}

TEST_F(WorldTest, HandlesReadNoneOnceTheTargetIsDestroyed) {
  World w;
  GameObject& o = w.createObject("O");
  GameObject& kid = w.createObject("Kid", &o);
  auto& probe = kid.addComponent<Probe>("k");
  Ref<GameObject> ro(&o), rk(&kid);
  Ref<Probe> rp(&probe);
  // A handle to the base type made from a handle to the derived one; it must go empty together
  // with the handle it came from.
  Ref<Component> rc = rp;
  // Only the parent is destroyed. The child and its Probe go with it, which is why all four
  // handles read none after the frame.
  w.destroy(o);
  EXPECT_TRUE(ro) << "removal takes effect at the end of the frame";
  w.frame(kDt);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rk);
  EXPECT_FALSE(rp);
  EXPECT_FALSE(rc);
  EXPECT_EQ(rp.get(), nullptr);
  EXPECT_EQ(events.back(), "k.destroy");
  EXPECT_EQ(w.objectCount(), 0u);
#ifndef NDEBUG
  // Reaching through a gone handle stops a debug build at the fault instead of reading freed memory.
  EXPECT_DEATH((void)rp->id, "its target is gone");
  EXPECT_DEATH((void)(*ro).name(), "its target is gone");
#endif
}

TEST_F(WorldTest, SceneChangeDestroysTheOldSceneButNotKeptObjects) {
  World w;
  w.registerScene("One", [](World& w) {
    w.createObject("Keep").addComponent<Probe>("keep");
    w.createObject("Gone").addComponent<Probe>("gone");
  });
  w.registerScene("Two", [](World& w) { w.createObject("New").addComponent<Probe>("new"); });
  w.loadSceneNow("One");
  // Marked before the scene change is requested. Keep and Gone come from the same scene function,
  // so this mark is the only difference between the one that survives and the one that does not.
  w.dontDestroyOnLoad(*w.find("Keep"));
  Ref<GameObject> keep(w.find("Keep")), gone(w.find("Gone"));
  w.frame(kDt);
  w.loadScene("Two");
  EXPECT_EQ(w.sceneName(), "One") << "the change waits for the end of the frame";
  w.frame(kDt);
  EXPECT_EQ(w.sceneName(), "Two");
  EXPECT_TRUE(keep);
  EXPECT_FALSE(gone);
  EXPECT_NE(w.find("New"), nullptr);
  // Counted before "One" is loaded again, because its scene function creates another Keep whose
  // awake traces the same text.
  EXPECT_EQ(std::count(events.begin(), events.end(), "keep.awake"), 1) << "a kept object wakes once";

  // The asynchronous load needs one frame more than loadScene: after the first frame "Two" is
  // still current and done is false, after the second both have changed.
  auto op = w.loadSceneAsync("One");
  w.frame(kDt);
  EXPECT_EQ(w.sceneName(), "Two") << "the old scene runs on while the new one loads";
  EXPECT_FALSE(op->done);
  w.frame(kDt);
  EXPECT_EQ(w.sceneName(), "One");
  EXPECT_TRUE(op->done);
}

struct Waiter : Component {
  RUMBLE_COMPONENT(Waiter)
 public:
  std::vector<double> marks;
  bool paused = false;
  // Marks the game time at each resume. Started at time 0 it marks 0.5 and then 1.5, since the
  // second wait counts from the end of the first.
  Routine waitHalf() {
    co_await wait(0.5f);
    marks.push_back(world().clock().time());
    co_await wait(1.0f);
    marks.push_back(world().clock().time());
  }
  // Gives up one frame at a time for as long as the flag is set, and marks the time in the frame
  // that finds it cleared. It waits on frames and not on seconds, so time scale 0 does not hold
  // it.
  Routine whilePaused() {
    while (paused) co_await nextFrame();
    marks.push_back(world().clock().time());
  }
  int calls = 0;
  void Later() { ++calls; }
  static void reflect(Reflect<Waiter>& r) { r.op("Later", &Waiter::Later); }
};

TEST_F(WorldTest, RoutinesWaitExactlyOnGameTimeAndHoldAtTimeScaleZero) {
  World w;
  auto& c = w.createObject("W").addComponent<Waiter>();
  c.startRoutine(c.waitHalf());
  // 29 frames are 29/60 s, about 0.483 s, which is just short of the first wait.
  for (int i = 0; i < 29; ++i) w.frame(kDt);
  EXPECT_TRUE(c.marks.empty());
  w.frame(kDt);  // thirty frames of 1/60 s are exactly half a second
  ASSERT_EQ(c.marks.size(), 1u);
  EXPECT_DOUBLE_EQ(c.marks[0], 0.5);
  w.clock().setTimeScale(0);
  // Ten seconds' worth of frames at time scale 0, far more than the 1.0 s still outstanding.
  for (int i = 0; i < 600; ++i) w.frame(kDt);
  EXPECT_EQ(c.marks.size(), 1u) << "a paused game holds every wait";
  w.clock().setTimeScale(1);
  // Sixty frames add exactly the second that is left, so the mark must read 1.5. Time lost or
  // gained during the pause would shift it.
  for (int i = 0; i < 60; ++i) w.frame(kDt);
  ASSERT_EQ(c.marks.size(), 2u);
  EXPECT_DOUBLE_EQ(c.marks[1], 1.5);
}

TEST_F(WorldTest, OneFrameWaitsResumeInTheNextFrameEvenWhilePaused) {
  World w;
  auto& c = w.createObject("W").addComponent<Waiter>();
  c.paused = true;
  w.clock().setTimeScale(0);
  c.startRoutine(c.whilePaused());
  w.frame(kDt);
  w.frame(kDt);
  EXPECT_TRUE(c.marks.empty());
  c.paused = false;
  w.frame(kDt);
  EXPECT_EQ(c.marks.size(), 1u);
}

TEST_F(WorldTest, DelayedCallsRunOnceByNameAndDieWithTheirComponent) {
  World w;
  auto& c = w.createObject("W").addComponent<Waiter>();
  c.invoke("Later", 1.0f);
  for (int i = 0; i < 59; ++i) w.frame(kDt);
  EXPECT_EQ(c.calls, 0);
  w.frame(kDt);
  EXPECT_EQ(c.calls, 1);
  // Two more seconds, twice the delay, show that the call does not repeat.
  for (int i = 0; i < 120; ++i) w.frame(kDt);
  EXPECT_EQ(c.calls, 1);

  // Leaves a delayed call and a routine pending when the component is destroyed. The 120 frames
  // below pass both of their due times, 0.5 s and 1.5 s after this point. The reference c dangles
  // once the first of those frames ends, so only the object count is read afterwards.
  c.invoke("Later", 0.5f);
  c.startRoutine(c.waitHalf());
  w.destroy(c.gameObject());
  for (int i = 0; i < 120; ++i) w.frame(kDt);  // under ASan: nothing touches the freed component
  EXPECT_EQ(w.objectCount(), 0u);
}

TEST_F(WorldTest, OperationsByNameParseTheirArgument) {
  World w;
  auto& p = w.createObject("P").addComponent<Probe>("p");
  std::string err;
  EXPECT_TRUE(p.call("Add", "5", &err));
  EXPECT_EQ(p.pings, 5);
  // Text that is not a number makes the call fail before Add runs: pings stays at 5 and err names
  // the reason. An unknown operation name below also returns false and changes nothing.
  EXPECT_FALSE(p.call("Add", "five", &err));
  EXPECT_NE(err.find("bad argument"), std::string::npos);
  EXPECT_FALSE(p.call("Missing", "", &err));
  EXPECT_EQ(p.pings, 5);
}

TEST_F(WorldTest, TransformsCarryChildrenAndKeepWorldPlacementOnReparent) {
  World w;
  GameObject& a = w.createObject("A");
  GameObject& b = w.createObject("B");
  a.setPosition({10, 0, 0});
  a.setRotation(Quat::angleAxis(90, {0, 1, 0}));
  b.setPosition({10, 0, -2});
  // With true, b keeps its world placement under the turned parent: it stays at (10, 0, -2), which
  // is 2 units from a along z. Moving a to the origin then carries b to (0, 0, -2).
  b.setParent(&a, true);
  EXPECT_NEAR(b.position().z, -2, 1e-5);
  a.setPosition({0, 0, 0});
  EXPECT_NEAR(b.position().x, 0, 1e-5);
  EXPECT_NEAR(b.position().z, -2, 1e-5);
  b.setParent(nullptr, true);
  EXPECT_NEAR(b.position().z, -2, 1e-5);

  GameObject& eye = w.createObject("Eye");
  eye.lookAt({5, 0, 0});
  EXPECT_NEAR(eye.forward().x, 1, 1e-5);
  Quat half = slerp(Quat::identity(), Quat::angleAxis(90, {0, 1, 0}), 0.5f);
  EXPECT_NEAR(angleBetween(half, Quat::identity()), 45, 1e-3);
  // b was detached above, so the path from a no longer leads to it although the object still
  // exists.
  EXPECT_EQ(a.findPath("B"), nullptr);
  EXPECT_EQ(w.find("A"), &a);
}

// The physics push places colliders from worldTransform: its figures must be the accessors' own, to the bit,
// down a tree of turned and unevenly scaled objects.
TEST_F(WorldTest, WorldTransformGivesTheAccessorsFiguresDownATree) {
  World w;
  GameObject& a = w.createObject("A");
  a.setPosition({3, 1, -2});
  a.setRotation(Quat::euler(10, 35, -5));
  a.setLocalScale({2, 1, 0.5f});
  GameObject& b = w.createObject("B", &a);
  b.setLocalPosition({1, 2, 3});
  b.setLocalRotation(Quat::euler(-20, 70, 15));
  b.setLocalScale({1, 3, 1});
  GameObject& c = w.createObject("C", &b);
  c.setLocalPosition({-0.5f, 0.25f, 4});
  c.setLocalRotation(Quat::angleAxis(33, {1, 1, 0}));
  c.setLocalScale({0.7f, 0.7f, 2});

  for (GameObject* o : {&a, &b, &c}) {
    SCOPED_TRACE(o->name());
    Vec3 p, s;
    Quat r;
    o->worldTransform(p, r, s);
    // Exact comparison, with no tolerance: both ways must do the same arithmetic in the same
    // order, or the last bits differ.
    EXPECT_EQ(r, o->rotation());
    EXPECT_EQ(s, o->lossyScale());
    // A child's position is its local offset, first scaled by the parent's accumulated scale, then
    // turned by the parent's rotation, then added to the parent's position. A root has nothing to
    // apply, so its local position is the answer.
    if (GameObject* up = o->parent())
      EXPECT_EQ(p, up->position() + up->rotation().rotate(scale(o->localPosition(), up->lossyScale())));
    else
      EXPECT_EQ(p, o->localPosition());
    const Vec3 local{0.3f, -1.2f, 0.8f};
    EXPECT_EQ(o->transformPoint(local), p + r.rotate(scale(local, s)));
    // Going there and back rounds along the way, so this comparison needs a tolerance where those
    // above do not.
    const Vec3 back = o->inverseTransformPoint(o->transformPoint(local));
    EXPECT_LT(distance(back, local), 1e-4f);
  }
}

TEST_F(WorldTest, LogLinesCarryGameTimeAndLevel) {
  World w;
  // Declared after the world whose clock it reads, so it is destroyed first and the log is not
  // left with a reference to a dead world.
  log::ClockScope clock([&w] { return w.clock().time(); });
  std::vector<std::string> lines;
  int id = log::addSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
  // 90 frames are 1.5 s, hence the "[1.500]" stamp on both lines.
  for (int i = 0; i < 90; ++i) w.frame(kDt);
  logError("Punch button Pressed");
  logInfo("Score post Success");
  // The sink holds a reference to the local vector, so it is removed before that vector goes out
  // of scope.
  log::removeSink(id);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"[1.500] E Punch button Pressed", "[1.500] I Score post Success"}));
}

// The log's clock is the running world's: another world made and gone on the side (a preview, a test's
// scratch world) leaves the running one's timestamps alone.
TEST_F(WorldTest, ASecondWorldLeavesTheRunningOnesTimestampsAlone) {
  World w;
  log::ClockScope clock([&w] { return w.clock().time(); });
  for (int i = 0; i < 60; ++i) w.frame(kDt);
  {
    World side;
    // Gives the second world a clock reading of its own, different from the 1.000 of the running
    // one, so a mix-up would show in the stamp.
    side.frame(kDt);
  }
  std::vector<std::string> lines;
  int id = log::addSink([&](LogLevel, const std::string& l) { lines.push_back(l); });
  logInfo("still here");
  log::removeSink(id);
  EXPECT_EQ(lines, std::vector<std::string>{"[1.000] I still here"});
}

}  // namespace
}  // namespace rumble
