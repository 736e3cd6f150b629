// Lifting, carrying and throwing a parked car: the lift button, the two timed sequences on the game clock,
// pauses, the kill on contact, and the cases where the lifter's current car changes under the sequences.
#include "cars_fixture.h"
#include "game/level/carried_car_view.h"
#include "game/level/lift_prompt.h"
#include "platform/render.h"

namespace rumble::testing {
namespace {

class CarLifting : public CarsFixture {
 protected:
  void SetUp() override {
    CarsFixture::SetUp();
    load();
    hud->touchControlsUI->setActive(true);  // as when the instructions end
  }
};

// --- the lift button -------------------------------------------------------------------------

// The prompt over the car in reach names the key or button for the device in use, and goes with the offer.
TEST_F(CarLifting, ThePromptOverTheCarInReachNamesTheDeviceInUse) {
  GameObject& pin = world.createObject("LiftPrompt", hud->gameplayUI.get());
  pin.addComponent<Image>();
  auto& prompt = hud->gameObject().addComponent<LiftPrompt>();
  prompt.prompt = &pin.addComponent<WorldAnchor>();
  prompt.label = &world.createObject("Label", &pin).addComponent<Text>();
  hud->gameplayUI->setActive(true);
  world.frame(kFrame);
  EXPECT_FALSE(pin.activeSelf()) << "nothing in reach";

  struct Case {
    InputDevice device;
    const char* says;
  } cases[] = {
      {InputDevice::Keyboard, "E  LIFT"}, {InputDevice::Pad, "Y  LIFT"}, {InputDevice::Touch, "TAP LIFT"}};
  carInReach(cars[0]);
  for (const Case& c : cases) {
    world.input().setDevice(c.device);
    world.frame(kFrame);
    EXPECT_TRUE(pin.activeSelf());
    EXPECT_EQ(prompt.label->text, c.says);
    EXPECT_EQ(prompt.prompt->target.get(), cars[0].car);
    EXPECT_GT(prompt.prompt->point().y, cars[0].car->position().y + 1.5f) << "over the car";
  }
  hud->OnLiftingPressed();
  world.frame(kFrame);
  EXPECT_FALSE(pin.activeSelf()) << "gone with the lift";
  run(3.5);  // carried and thrown
  hud->OnThrowPressed();
  run(2.5);
  carInReach(cars[1]);
  world.frame(kFrame);
  EXPECT_EQ(prompt.prompt->target.get(), cars[1].car);
  carOutOfReach(cars[1]);
  world.frame(kFrame);
  EXPECT_FALSE(pin.activeSelf()) << "and with the car going out of reach";
}

TEST_F(CarLifting, LiftButtonOnlyWhileALiftableCarIsInReachAndNoneIsCarried) {
  LogCapture log;
  GameObject& lamp = world.createObject("StreetLight");
  auto& lampBox = lamp.addComponent<BoxCollider>();
  lifter().onTriggerStay(lampBox);
  EXPECT_FALSE(shown(hud->LiftBtn)) << "only cars tagged LiftCar are offered";
  EXPECT_FALSE(lifter().carToBeLifted);

  carInReach(cars[0]);
  EXPECT_TRUE(shown(hud->LiftBtn));
  EXPECT_EQ(lifter().carToBeLifted.get(), cars[0].car);
  EXPECT_EQ(log.count("Car can be lifted"), 1);

  carOutOfReach(cars[0]);
  EXPECT_FALSE(shown(hud->LiftBtn));
  EXPECT_FALSE(lifter().carToBeLifted);
  EXPECT_EQ(log.count("no car in reach"), 1);

  lifter().onTriggerExit(lampBox);
  EXPECT_EQ(log.count("no car in reach"), 1) << "other objects leaving say nothing";

  liftAndCarry(cars[0]);
  carInReach(cars[1]);
  EXPECT_FALSE(shown(hud->LiftBtn)) << "no second car while one is carried";
  EXPECT_NE(lifter().carToBeLifted.get(), cars[1].car);
}

TEST_F(CarLifting, LiftPressHidesTheButtonsAndTheLiftSequenceAttachesTheCarAfterOneSecond) {
  carInReach(cars[0]);
  const Vec3 parkedAt = cars[0].car->position();
  hud->OnLiftingPressed();
  EXPECT_TRUE(anim().getBool("isLifting"));
  EXPECT_TRUE(hud->carIsLifted);
  EXPECT_FALSE(cars[0].own->enabled());
  for (auto* b : {&hud->LiftBtn, &hud->ThrowBtn, &hud->kickBtn, &hud->punchBtn}) EXPECT_FALSE(shown(*b));

  runFrames(59);
  EXPECT_FALSE(shown(hud->ThrowBtn)) << "no throw before the car is up";
  EXPECT_TRUE(cars[0].inner->enabled());
  EXPECT_FALSE(cars[0].body->isKinematic());
  EXPECT_EQ(cars[0].car->position(), parkedAt);

  runFrames(1);
  EXPECT_TRUE(shown(hud->ThrowBtn));
  EXPECT_FALSE(cars[0].inner->enabled());
  EXPECT_TRUE(carried(cars[0]));
  EXPECT_LT(distance(cars[0].car->position(), holdPoint().position()), 1e-4f);
  EXPECT_LT(angleBetween(cars[0].car->rotation(), holdPoint().rotation()), 0.01f);

  // Carried along: the car follows the fighter.
  fighter().setPosition(fighter().position() + Vec3{3, 0, 0});
  EXPECT_LT(distance(cars[0].car->position(), holdPoint().position()), 1e-4f);
  EXPECT_FALSE(cars[0].own->enabled()) << "the car's own collider never comes back";
}

// --- the throw timeline ----------------------------------------------------------------------

struct ThrowMoment {
  const char* name;
  int frame;  // frames after the throw press (1/60 s each); 18 frames are 0.3 s
  bool released, armed, holdBox, fire;
};
void PrintTo(const ThrowMoment& m, std::ostream* os) {
  *os << m.name;
}

class ThrowTimeline : public CarLifting, public ::testing::WithParamInterface<ThrowMoment> {};

TEST_P(ThrowTimeline, EachStepFallsDueOnTheGameClock) {
  const ThrowMoment& m = GetParam();
  liftAndCarry(cars[0]);
  hud->OnThrowPressed();
  runFrames(m.frame);
  const LiftableCar& c = cars[0];
  EXPECT_EQ(!carried(c), m.released);
  EXPECT_EQ(c.thrown->thisCarIsThrown, m.released);
  EXPECT_EQ(hud->carIsLifted, !m.released);
  EXPECT_EQ(c.inner->enabled(), m.released);
  EXPECT_EQ(c.killer->enabled(), m.armed);
  EXPECT_EQ(holdBox().enabled(), m.holdBox);
  EXPECT_EQ(shown(c.fire), m.fire);
  EXPECT_EQ(c.explosion->playCount(), m.fire ? 1 : 0);
  EXPECT_FALSE(c.own->enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Throw, ThrowTimeline,
    ::testing::Values(ThrowMoment{"AtThePress", 0, false, false, false, false},
                      ThrowMoment{"JustBeforeTheRelease", 17, false, false, false, false},
                      ThrowMoment{"ReleaseAt0_3", 18, true, false, true, false},
                      ThrowMoment{"KillVolumeOneFrameLater", 19, true, true, true, false},
                      ThrowMoment{"JustBeforeTheHoldBoxGoes", 35, true, true, true, false},
                      ThrowMoment{"HoldBoxOffAt0_6", 36, true, true, false, false},
                      ThrowMoment{"FireNotYetAt1_8", 108, true, true, false, false},
                      ThrowMoment{"FireAt1_8PlusAFrame", 109, true, true, false, true},
                      ThrowMoment{"JustBeforeTheKillVolumeGoes", 125, true, true, false, true},
                      ThrowMoment{"KillVolumeOffAt2_1", 126, true, false, false, true},
                      ThrowMoment{"LongAfter", 600, true, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarLifting, TheThrownCarThrowsDebrisAsItCatchesFireAndNotBefore) {
  auto& fx = world.createObject("Effects").addComponent<ParticleBursts>();
  auto debris = [&] {
    int n = 0;
    for (const auto& p : fx.particles()) n += p.age < p.life && p.kind == ParticleBursts::Kind::Debris;
    return n;
  };
  liftAndCarry(cars[0]);
  hud->OnThrowPressed();
  runFrames(108);
  EXPECT_EQ(debris(), 0);
  runFrames(1);
  EXPECT_TRUE(shown(cars[0].fire));
  EXPECT_GT(debris(), 10);
}

TEST_F(CarLifting, ThrowPressFiresTheThrowAndSwapsTheButtonsAtOnce) {
  liftAndCarry(cars[0]);
  hud->OnThrowPressed();
  EXPECT_EQ(anim().timesFired("Throw"), 1);
  EXPECT_FALSE(anim().getBool("isLifting"));
  EXPECT_FALSE(shown(hud->ThrowBtn));
  EXPECT_TRUE(shown(hud->kickBtn));
  EXPECT_TRUE(shown(hud->punchBtn));
  // Released where it was held, out from under the fighter.
  const Vec3 heldAt = cars[0].car->position();
  runFrames(18);
  EXPECT_EQ(cars[0].car->parent(), nullptr);
  EXPECT_LT(distance(cars[0].car->position(), heldAt), 1e-4f);
  // A released car stays thrown and fired.
  runFrames(600);
  EXPECT_TRUE(cars[0].thrown->thisCarIsThrown);
  EXPECT_EQ(cars[0].explosion->playCount(), 1);
  EXPECT_TRUE(shown(cars[0].fire));
}

// The car held overhead goes see-through while it stands between the camera and the fighter, and only
// then: its fire keeps its look, and the car is solid again once it is thrown.
TEST_F(CarLifting, TheCarriedCarIsSeeThroughWhereItHidesTheFighter) {
  auto& paint = cars[0].car->findChild("Body")->addComponent<MeshRenderer>(MeshShape::Box, Vec3{4, 1, 2},
                                                                           Color{0.2f, 0.6f, 0.3f, 1});
  auto& flame =
      cars[0].fire->addComponent<MeshRenderer>(MeshShape::Sphere, Vec3{1, 1, 1}, Color{1, 0.5f, 0, 0.8f});
  flame.emissive = 1;
  GameObject& eye = world.createObject("Main Camera");
  auto& view = eye.addComponent<CarriedCarView>();
  const Vec3 me = fighter().position();
  eye.setPosition(me + Vec3{0, 9, 2});  // high behind him: the car overhead is in the way
  run(0.5);
  EXPECT_FLOAT_EQ(paint.color.a, 1) << "nothing carried";

  liftAndCarry(cars[0]);
  ASSERT_TRUE(carried(cars[0]));
  EXPECT_TRUE(view.hides(*cars[0].car));
  run(0.6);
  EXPECT_NEAR(paint.color.a, view.seeThrough, 0.02f);
  EXPECT_FLOAT_EQ(flame.color.a, 0.8f) << "the fire keeps its look";

  eye.setPosition(me + Vec3{12, 1.2f, 0});  // level with his chest, off to the side: under the car
  EXPECT_FALSE(view.hides(*cars[0].car));
  run(0.6);
  EXPECT_FLOAT_EQ(paint.color.a, 1);

  eye.setPosition(me + Vec3{0, 9, 2});
  run(0.6);
  EXPECT_LT(paint.color.a, 0.5f);
  hud->OnThrowPressed();
  world.frame(kFrame);
  EXPECT_FLOAT_EQ(paint.color.a, 1) << "solid again once it leaves his hands";
}

// --- pausing ---------------------------------------------------------------------------------

struct PauseCase {
  const char* name;
  int pressToPause;  // frames from the lift press to the pause
};
void PrintTo(const PauseCase& c, std::ostream* os) {
  *os << c.name;
}
class PausedSequences : public CarLifting, public ::testing::WithParamInterface<PauseCase> {};

// A pause of 90 frames (1.5 s) put in at some point of the lift and throw holds every later step by
// exactly those 90 frames. The throw is pressed 70 frames after the lift press (later by the pause when
// the pause comes first).
TEST_P(PausedSequences, EveryRemainingStepIsDelayedByThePause) {
  constexpr int kPause = 90, kThrowAt = 70;
  const int pauseAt = GetParam().pressToPause;
  carInReach(cars[0]);
  hud->OnLiftingPressed();
  std::map<std::string, int> seen;  // event -> frame after the lift press
  auto note = [&](int frame) {
    const LiftableCar& c = cars[0];
    auto mark = [&](const char* what, bool now) {
      if (now && !seen.count(what)) seen[what] = frame;
    };
    mark("carried", shown(hud->ThrowBtn));
    mark("released", c.thrown->thisCarIsThrown);
    mark("armed", c.killer->enabled());
    mark("holdOff", seen.count("released") && !holdBox().enabled());
    mark("fire", shown(c.fire));
    mark("disarmed", seen.count("armed") && !c.killer->enabled());
  };
  // Each press and pause falls after the frame named, at that frame's game time.
  const int throwAt = pauseAt < kThrowAt ? kThrowAt + kPause : kThrowAt;
  for (int f = 1; f <= 400; ++f) {
    world.frame(kFrame);
    note(f);
    if (f == pauseAt) hud->Paused();
    if (f == pauseAt + kPause) hud->OnResumePressed();
    if (f == throwAt) hud->OnThrowPressed();
  }
  // Unpaused: carried at 60, throw at 70, release 70+18, armed a frame later, hold box off at 70+36, fire
  // 90 frames after the arming, kill volume off at 70+126.
  std::map<std::string, int> expected = {{"carried", 60},  {"released", 88}, {"armed", 89},
                                         {"holdOff", 106}, {"fire", 179},    {"disarmed", 196}};
  for (auto& [event, frame] : expected)
    if (frame > pauseAt) frame += kPause;
  EXPECT_EQ(seen, expected);
}

INSTANTIATE_TEST_SUITE_P(Pause, PausedSequences,
                         ::testing::Values(PauseCase{"WhileLifting", 30}, PauseCase{"WhileCarrying", 65},
                                           PauseCase{"BeforeTheRelease", 80}, PauseCase{"BeforeTheFire", 120},
                                           PauseCase{"BeforeTheKillVolumeGoes", 185}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the kill on contact ---------------------------------------------------------------------

struct KillCase {
  const char* name;
  const char* tag;
  bool thrown;
  bool gateOpen;
  float healthAfter;
};
void PrintTo(const KillCase& c, std::ostream* os) {
  *os << c.name;
}
class ThrownCarContact : public CarLifting, public ::testing::WithParamInterface<KillCase> {};

TEST_P(ThrownCarContact, DealsOneHundredToAnEnemyWhoseGateIsOpen) {
  const KillCase& k = GetParam();
  GameObject& target = world.createObject("Target");
  target.setTag(k.tag);
  auto& health = target.addComponent<HealthController>();
  health.power = 150;
  auto& body = target.addComponent<CapsuleCollider>();
  world.frame(kFrame);
  if (!k.gateOpen) health.HealthDeduct(0);  // a hit a moment ago closes the gate for 1 s
  ASSERT_EQ(health.isHit, k.gateOpen);
  cars[0].thrown->thisCarIsThrown = k.thrown;
  cars[0].thrown->onTriggerEnter(body);
  EXPECT_FLOAT_EQ(health.power, k.healthAfter);
}

INSTANTIATE_TEST_SUITE_P(Contact, ThrownCarContact,
                         ::testing::Values(KillCase{"ThrownIntoAnEnemy", "Enemy", true, true, 50},
                                           KillCase{"EnemyJustHit", "Enemy", true, false, 150},
                                           KillCase{"ParkedCar", "Enemy", false, true, 150},
                                           KillCase{"ThrownIntoTheFighter", "Player", true, true, 150}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CarLifting, ThrownCarKeepsKillingAfterItsKillVolumeIsOff) {
  liftAndCarry(cars[0]);
  hud->OnThrowPressed();
  run(5);
  ASSERT_FALSE(cars[0].killer->enabled());
  GameObject* enemy = opponents().front();
  cars[0].thrown->onTriggerEnter(enemy->addComponent<CapsuleCollider>());
  EXPECT_TRUE(health(enemy).isDead);
}

// --- when the current car changes under the sequences ------------------------------------------

TEST_F(CarLifting, CarLeavingTheLifterWhileCarriedIsStillThrown) {
  LogCapture log;
  carInReach(cars[0]);
  hud->OnLiftingPressed();
  carOutOfReach(cars[0]);  // the car's own collider went off, so the lifter hears it leave
  EXPECT_EQ(log.count("no car in reach"), 1);
  run(1.0);
  EXPECT_TRUE(carried(cars[0]));
  EXPECT_TRUE(shown(hud->ThrowBtn));
  carOutOfReach(cars[0]);
  hud->OnThrowPressed();
  run(2.2);
  EXPECT_TRUE(cars[0].thrown->thisCarIsThrown);
  EXPECT_EQ(cars[0].car->parent(), nullptr);
  EXPECT_FALSE(cars[0].body->isKinematic());
  EXPECT_FALSE(cars[0].killer->enabled());
  EXPECT_FALSE(hud->carIsLifted);
}

TEST_F(CarLifting, SecondCarLiftedBeforeTheThrowEndsLeavesTheThrowOnTheFirstCar) {
  liftAndCarry(cars[0]);
  hud->OnThrowPressed();
  int frame = 0;  // since the first throw press
  auto until = [&](int f) {
    runFrames(f - frame);
    frame = f;
  };
  until(18);
  ASSERT_FALSE(hud->carIsLifted);
  carInReach(cars[1]);
  EXPECT_TRUE(shown(hud->LiftBtn)) << "another car is offered right after the release";
  hud->OnLiftingPressed();
  until(78);
  ASSERT_TRUE(carried(cars[1]));
  EXPECT_TRUE(cars[0].killer->enabled()) << "the first car's kill volume is still armed";
  hud->OnThrowPressed();
  until(97);
  ASSERT_TRUE(cars[1].killer->enabled());
  // 2.1 s after the first throw press only the first car's kill volume goes off.
  until(126);
  EXPECT_FALSE(cars[0].killer->enabled());
  EXPECT_TRUE(cars[1].killer->enabled());
  until(78 + 126);
  EXPECT_FALSE(cars[1].killer->enabled());
}

TEST_F(CarLifting, PressesWithNoCarToActOnChangeNothing) {
  LogCapture log;
  hud->OnLiftingPressed();
  EXPECT_FALSE(hud->carIsLifted);
  EXPECT_FALSE(anim().getBool("isLifting"));
  EXPECT_TRUE(shown(hud->punchBtn));
  hud->OnThrowPressed();
  EXPECT_EQ(anim().timesFired("Throw"), 0);
  EXPECT_EQ(log.count("lift pressed with no car in reach"), 1);
  EXPECT_EQ(log.count("throw pressed with no car carried"), 1);

  // A throw pressed while the car is still being lifted waits for the car.
  carInReach(cars[0]);
  hud->OnLiftingPressed();
  runFrames(30);
  hud->OnThrowPressed();
  EXPECT_EQ(anim().timesFired("Throw"), 0);
  runFrames(30);
  EXPECT_TRUE(carried(cars[0]));
}

TEST_F(CarLifting, CarRemovedWhileLiftedLeavesAWayBackToTheFists) {
  carInReach(cars[0]);
  hud->OnLiftingPressed();
  world.destroy(*cars[0].car);
  run(1.0);
  EXPECT_TRUE(shown(hud->ThrowBtn));
  hud->OnThrowPressed();
  run(2.2);
  EXPECT_FALSE(hud->carIsLifted);
  EXPECT_TRUE(shown(hud->punchBtn));
  EXPECT_FALSE(holdBox().enabled());
  carInReach(cars[1]);
  EXPECT_TRUE(shown(hud->LiftBtn));
}

TEST_F(CarLifting, ButtonsReachTheOperationsByName) {
  carInReach(cars[0]);
  ASSERT_TRUE(hud->call("OnLiftingPressed"));
  run(1.0);
  ASSERT_TRUE(hud->call("OnThrowPressed"));
  EXPECT_EQ(anim().timesFired("Throw"), 1);
  EXPECT_TRUE(lifter().call("AfterBent"));
}

}  // namespace
}  // namespace rumble::testing
