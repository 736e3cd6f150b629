// Trigger contacts: enter, stay once per physics step, exit; and the exits owed by colliders that
// are switched off, deactivated or destroyed while they overlap.
#include <algorithm>
#include <ostream>

#include "physics_fixture.h"

namespace rumble::testing {
namespace {

enum class Mover { Plain, KinematicBody, DynamicBody };

struct PassCase {
  const char* name;
  ColliderShape trigger;
  ColliderShape mover;
  Mover kind;
  int insideSteps;
  bool moverIsTrigger = false;
};
void PrintTo(const PassCase& c, std::ostream* os) {
  *os << c.name;
}

Collider& addShape(GameObject& o, ColliderShape s, bool trigger) {
  switch (s) {
    case ColliderShape::Box:
      return o.addComponent<BoxCollider>(Vec3{1, 1, 1}, trigger);
    case ColliderShape::Sphere:
      return o.addComponent<SphereCollider>(0.5f, trigger);
    case ColliderShape::Capsule:
      return o.addComponent<CapsuleCollider>(0.4f, 1.8f, trigger);
  }
  return o.addComponent<BoxCollider>();
}

struct TriggerPass : PhysicsWorld, ::testing::WithParamInterface<PassCase> {};

// The mover is put inside the volume for exactly N steps, then taken far away.
TEST_P(TriggerPass, OneEnterThenAStayPerFurtherStepThenOneExit) {
  const PassCase& c = GetParam();
  GameObject& zone = object("Zone", {0, 0, 0});
  addShape(zone, c.trigger, true);
  auto& zoneRec = zone.addComponent<ContactRecorder>();

  GameObject& mover = object("Mover", {20, 0, 0});
  addShape(mover, c.mover, c.moverIsTrigger);
  if (c.kind != Mover::Plain) {
    auto& rb = mover.addComponent<RigidBody>(1.0f, c.kind == Mover::KinematicBody);
    rb.setUseGravity(false);
  }
  auto& moverRec = mover.addComponent<ContactRecorder>();
  settle();
  steps(3);
  EXPECT_EQ(zoneRec.enters + zoneRec.stays + zoneRec.exits, 0);

  for (int i = 0; i < c.insideSteps; ++i) {
    mover.setPosition({0.1f * static_cast<float>(i % 3), 0.2f, 0});
    stepOnce();
  }
  mover.setPosition({20, 0, 0});
  steps(3);

  for (auto* rec : {&zoneRec, &moverRec}) {
    EXPECT_EQ(rec->enters, 1);
    EXPECT_EQ(rec->stays, c.insideSteps - 1);
    EXPECT_EQ(rec->exits, 1);
  }
  EXPECT_EQ(zoneRec.seen.front(), "enter Mover");
  EXPECT_EQ(moverRec.seen.back(), "exit Zone");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TriggerPass,
    ::testing::Values(
        PassCase{"BoxThroughBoxOneStep", ColliderShape::Box, ColliderShape::Box, Mover::Plain, 1},
        PassCase{"CapsuleThroughSphere", ColliderShape::Sphere, ColliderShape::Capsule, Mover::Plain, 5},
        PassCase{"SphereThroughCapsule", ColliderShape::Capsule, ColliderShape::Sphere, Mover::Plain, 5},
        PassCase{"TriggerThroughTrigger", ColliderShape::Box, ColliderShape::Box, Mover::Plain, 2, true},
        PassCase{"KinematicBodyManySteps", ColliderShape::Box, ColliderShape::Capsule, Mover::KinematicBody,
                 40},
        PassCase{"DynamicBodyTeleported", ColliderShape::Sphere, ColliderShape::Box, Mover::DynamicBody, 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Two solid colliders that overlap report nothing: contacts need a trigger on one side.
TEST_F(PhysicsWorld, SolidsOverlappingReportNoContacts) {
  GameObject& a = object("A", {0, 0, 0});
  a.addComponent<BoxCollider>();
  auto& rec = a.addComponent<ContactRecorder>();
  GameObject& b = object("B", {0.3f, 0, 0});
  b.addComponent<BoxCollider>();
  settle();
  steps(5);
  EXPECT_TRUE(rec.seen.empty());
}

// A static volume and a static collider built overlapping see each other from the first step.
TEST_F(PhysicsWorld, StaticOverlapAtBuildTimeIsReported) {
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<SphereCollider>(2.0f, true);
  auto& rec = zone.addComponent<ContactRecorder>();
  object("Wall", {1, 0, 0}).addComponent<BoxCollider>(Vec3{1, 3, 1});
  settle();
  steps(4);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(rec.stays, 3);
}

TEST_F(PhysicsWorld, LayersKeepMaskedPairsApart) {
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true).setLayer(kLayerHitVolume, kLayerCharacter);
  auto& rec = zone.addComponent<ContactRecorder>();
  object("Car", {0, 0, 0}).addComponent<BoxCollider>().setLayer(kLayerVehicle);
  object("Fighter", {0.5f, 0, 0}).addComponent<CapsuleCollider>().setLayer(kLayerCharacter);
  settle();
  steps(2);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"enter Fighter", "stay Fighter"}));
}

// Contacts of a body's parts are heard by the parts and by the body's object (the car's behaviour
// learns what its kill volume touched), with the other side's collider at hand.
TEST_F(PhysicsWorld, BodyObjectHearsTheContactsOfItsParts) {
  std::vector<std::string> journal;
  GameObject& car = object("Car", {0, 0, 0});
  car.addComponent<RigidBody>(1000.0f, true);
  car.addComponent<ContactRecorder>().journal = &journal;
  GameObject& killer = world.createObject("Killer", &car);
  killer.addComponent<BoxCollider>(Vec3{5, 2, 3}, true);
  killer.addComponent<ContactRecorder>().journal = &journal;
  world.createObject("Panel", &car).addComponent<BoxCollider>(Vec3{4, 1, 2});
  GameObject& enemy = object("Enemy", {0, 0, 1.2f});
  enemy.addComponent<CapsuleCollider>();
  enemy.addComponent<ContactRecorder>().journal = &journal;
  GameObject& zone = object("Zone", {1.5f, 0, 0});
  zone.addComponent<SphereCollider>(0.5f, true);
  zone.addComponent<ContactRecorder>().journal = &journal;
  settle();
  stepOnce();
  std::sort(journal.begin(), journal.end());
  // The zone touches both parts, so the car hears it twice, once per part.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"Car: enter Enemy", "Car: enter Zone", "Car: enter Zone",
                                      "Enemy: enter Killer", "Killer: enter Enemy", "Killer: enter Zone",
                                      "Zone: enter Killer", "Zone: enter Panel"}));
}

// --- leaving while overlapping -----------------------------------------------------------------

enum class Leave { DisableCollider, DeactivateObject, DisableTrigger, DeactivateTrigger };
struct LeaveCase {
  const char* name;
  Leave how;
  int zoneExits, moverExits;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.name;
}

struct SwitchedOff : PhysicsWorld, ::testing::WithParamInterface<LeaveCase> {};

TEST_P(SwitchedOff, ReportsTheExitAfterTheNextStepAndNothingMore) {
  const LeaveCase& c = GetParam();
  GameObject& zone = object("Zone", {0, 0, 0});
  auto& zoneCol = zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  auto& zoneRec = zone.addComponent<ContactRecorder>();
  GameObject& mover = object("Mover", {0.5f, 0, 0});
  auto& moverCol = mover.addComponent<CapsuleCollider>();
  auto& moverRec = mover.addComponent<ContactRecorder>();
  settle();
  steps(3);
  ASSERT_EQ(zoneRec.enters, 1);

  switch (c.how) {
    case Leave::DisableCollider:
      moverCol.setEnabled(false);
      break;
    case Leave::DeactivateObject:
      mover.setActive(false);
      break;
    case Leave::DisableTrigger:
      zoneCol.setEnabled(false);
      break;
    case Leave::DeactivateTrigger:
      zone.setActive(false);
      break;
  }
  EXPECT_EQ(zoneRec.exits + moverRec.exits, 0) << "exits wait for the step";
  steps(4);
  EXPECT_EQ(zoneRec.exits, c.zoneExits);
  EXPECT_EQ(moverRec.exits, c.moverExits);
  EXPECT_EQ(zoneRec.stays, 2);
  EXPECT_EQ(moverRec.enters, 1);
  EXPECT_EQ(physics->stats().triggerPairs, 0u);
}

// An inactive object's components hear nothing; a switched-off collider's own object still does.
INSTANTIATE_TEST_SUITE_P(Ways, SwitchedOff,
                         ::testing::Values(LeaveCase{"DisableCollider", Leave::DisableCollider, 1, 1},
                                           LeaveCase{"DeactivateObject", Leave::DeactivateObject, 1, 0},
                                           LeaveCase{"DisableTrigger", Leave::DisableTrigger, 1, 1},
                                           LeaveCase{"DeactivateTrigger", Leave::DeactivateTrigger, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorld, SwitchedBackOnItEntersAgain) {
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  auto& rec = zone.addComponent<ContactRecorder>();
  auto& col = object("Mover", {0, 0, 0}).addComponent<BoxCollider>();
  settle();
  steps(2);
  col.setEnabled(false);
  stepOnce();
  col.setEnabled(true);
  steps(2);
  EXPECT_EQ(rec.seen, (std::vector<std::string>{"enter Mover", "stay Mover", "exit Mover", "enter Mover",
                                                "stay Mover"}));
}

// Switched off and on again between two steps: the pair never broke, so nothing is reported.
TEST_F(PhysicsWorld, OffAndOnBetweenStepsKeepsTheContact) {
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  auto& rec = zone.addComponent<ContactRecorder>();
  auto& col = object("Mover", {0, 0, 0}).addComponent<BoxCollider>();
  settle();
  steps(2);
  col.setEnabled(false);
  col.setEnabled(true);
  steps(2);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(rec.exits, 0);
  EXPECT_EQ(rec.stays, 3);
}

TEST_F(PhysicsWorld, DestroyedWhileOverlappingReportsItsExitOnce) {
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  auto& rec = zone.addComponent<ContactRecorder>();
  GameObject& mover = object("Mover", {0, 0, 0});
  mover.addComponent<CapsuleCollider>();
  mover.addComponent<RigidBody>(1.0f, true);
  settle();
  steps(2);
  world.destroy(mover);
  world.frame(kDt);  // removal comes at the end of the frame, after any step it runs
  EXPECT_EQ(rec.exits, 1);
  EXPECT_EQ(rec.seen.back(), "exit Mover");
  const int stays = rec.stays;
  steps(3);
  EXPECT_EQ(rec.exits, 1);
  EXPECT_EQ(rec.stays, stays);
  EXPECT_EQ(physics->stats().triggerPairs, 0u);
}

TEST_F(PhysicsWorld, DestroyedTriggerTellsTheOtherSide) {
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  GameObject& mover = object("Mover", {0, 0, 0});
  mover.addComponent<SphereCollider>();
  auto& rec = mover.addComponent<ContactRecorder>();
  settle();
  steps(1);
  world.destroy(zone);
  world.frame(kDt);
  steps(2);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(rec.exits, 1);
  EXPECT_EQ(rec.seen.back(), "exit Zone");
}

// A scene change tears everything down without calling the game back.
TEST_F(PhysicsWorld, SceneChangeRaisesNoExits) {
  GameObject& keeper = object("Keeper", {0, 0, 0});
  keeper.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  auto& rec = keeper.addComponent<ContactRecorder>();
  world.dontDestroyOnLoad(keeper);
  world.registerScene("Street", [](World& w) { w.createObject("Lamp").addComponent<BoxCollider>(); });
  object("Crate", {0, 0, 0}).addComponent<BoxCollider>();
  settle();
  steps(2);
  world.loadSceneNow("Street");
  steps(2);
  EXPECT_EQ(rec.exits, 0);
  EXPECT_EQ(rec.enters, 2);  // the crate, then the new scene's lamp at the same spot
}

// --- callbacks that change the world ---------------------------------------------------------

// On its first contact it replaces the scene, destroying every object, itself included.
class SceneSwitcher : public Component {
  RUMBLE_COMPONENT(SceneSwitcher)
 public:
  void onTriggerEnter(Collider&) override { world().loadSceneNow("Empty"); }
};

TEST_F(PhysicsWorld, ComponentsDestroyedByAnEarlierCallbackAreNotCalled) {
  world.registerScene("Empty", [](World&) {});
  world.loadSceneNow("Empty");
  GameObject& zone = world.createObject("Zone");
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  zone.addComponent<SceneSwitcher>();
  zone.addComponent<ContactRecorder>();
  GameObject& mover = world.createObject("Mover");
  mover.addComponent<BoxCollider>();
  mover.addComponent<ContactRecorder>();
  settle();
  stepOnce();  // under ASan a call into a destroyed recorder fails here
  EXPECT_EQ(world.objectCount(), 0u);
  steps(2);
}

// Removal queued by a callback: the removed object hears nothing after it is marked.
class Wrecker : public Component {
  RUMBLE_COMPONENT(Wrecker)
 public:
  void onTriggerEnter(Collider& other) override { world().destroy(other.owner()); }
};

TEST_F(PhysicsWorld, ObjectMarkedForRemovalHearsNoMore) {
  std::vector<std::string> journal;
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  zone.addComponent<Wrecker>();
  zone.addComponent<ContactRecorder>().journal = &journal;
  GameObject& car = object("Car", {0, 0, 0});
  car.addComponent<BoxCollider>();
  car.addComponent<ContactRecorder>().journal = &journal;
  settle();
  stepOnce();
  steps(2);
  EXPECT_EQ(journal, (std::vector<std::string>{"Zone: enter Car", "Zone: exit Car"}));
}

// Colliders built this frame take part in contacts only once they have started: the frame's
// physics comes before its start calls.
TEST_F(PhysicsWorld, NoContactBeforeStart) {
  GameObject& zone = object("Zone", {0, 0, 0});
  zone.addComponent<BoxCollider>(Vec3{2, 2, 2}, true);
  auto& rec = zone.addComponent<ContactRecorder>();
  settle();
  steps(1);
  GameObject& late = object("Late", {0, 0, 0});
  late.addComponent<BoxCollider>();
  auto& lateRec = late.addComponent<ContactRecorder>();
  world.frame(0.02);  // exactly one step, then the start calls
  EXPECT_EQ(rec.enters + lateRec.enters, 0);
  world.frame(0.02);
  EXPECT_EQ(rec.enters, 1);
  EXPECT_EQ(lateRec.enters, 1);
}

}  // namespace
}  // namespace rumble::testing
