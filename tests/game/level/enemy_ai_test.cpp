// The opponents' chase and attack step: noticing, reach, the attack rate and the limb switches.
#include "level_fixture.h"
#include "platform/physics.h"

namespace rumble::testing {
namespace {

// Puts one opponent and the fighter at chosen places, steps frames, and reads what the opponent
// did from its animator parameters, its navigation target and its own flags. setUpAt has to run
// first, since it loads the level and fills the pointers the other members use. The table of reach
// cases judges a single frame each, while the attack tests run many frames and add up strikes.
// Those strikes come from two sources: triggers counted by the animator and a bool sampled after
// each frame.
class Brawler : public LevelFixture {
 protected:
  // One awake opponent at the origin; the fighter at `fighterAt`.
  void setUpAt(Vec3 fighterAt) {
    writeLevel(1, levelJson(1, 30, 10000));
    load();
    enemy = opponents()[0];
    enemy->setPosition({0, 0, 0});
    fighter().setPosition(fighterAt);
    ai = enemy->getComponent<EnemyAI>();
    anim = enemy->getComponent<Animator>();
    agent = enemy->getComponent<NavAgent>();
    // Markers, so that an untouched parameter shows.
    for (const char* p : {"isIdle", "isRunning", "isAttacking"}) anim->setBool(p, true);
    // No frame is stepped after this in setUpAt, so the test's first frame is the first one the
    // opponent takes from these positions.
    ai->setEnabled(true);
    agent->setEnabled(true);
  }
  // An attack shows as one of two triggers or as the isAttacking bool, so the total needs all
  // three.
  int attacks() const { return anim->timesFired("leftPunch") + anim->timesFired("rightPunch") + boolAttacks; }
  void frameCountingAttacks() {
    world.frame(kFrame);
    // Adds one for each frame that ends with the bool set, so the count is right only if an attack
    // holds it for a single frame. A bool left up would inflate the totals.
    boolAttacks += anim->getBool("isAttacking");
  }
  GameObject* enemy = nullptr;
  EnemyAI* ai = nullptr;
  Animator* anim = nullptr;
  NavAgent* agent = nullptr;
  int boolAttacks = 0;
};

struct ReachCase {
  const char* name;
  Vec3 fighterAt;  // the opponent stands at the origin, follow 5, attack 1.5
  // Set on the opponent before the frame, so a case can start in the middle of a chase.
  bool alertBefore;
  bool expectAlert;
  const char* state;  // "unaware", "chasing", "attacking"
};
// GoogleTest finds this overload by its name and prints the case's name instead of its raw bytes.
void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name;
}
class Reach : public Brawler, public ::testing::WithParamInterface<ReachCase> {};

TEST_P(Reach, DistancesDecideWhatTheOpponentDoes) {
  const ReachCase& c = GetParam();
  setUpAt(c.fighterAt);
  ai->isAlert = c.alertBefore;
  runFrames(1);
  EXPECT_EQ(ai->isAlert, c.expectAlert);
  const std::string state = c.state;
  if (state == "unaware") {
    EXPECT_TRUE(anim->getBool("isIdle") && anim->getBool("isRunning") && anim->getBool("isAttacking"))
        << "no parameter is touched";
    EXPECT_FALSE(agent->hasDestination());
    return;
  }
  // Chasing or striking, the opponent's destination is the fighter's exact position, height
  // included.
  EXPECT_EQ(agent->destination(), c.fighterAt);
  EXPECT_FALSE(anim->getBool("isIdle"));
  if (state == "chasing") {
    EXPECT_TRUE(anim->getBool("isRunning"));
    EXPECT_FALSE(anim->getBool("isAttacking"));
    // The flag reads the other way round from its name: true while the opponent is free to strike,
    // false once a strike has begun.
    EXPECT_TRUE(ai->isAttacking);
  } else {
    EXPECT_FALSE(anim->getBool("isRunning"));
    EXPECT_FALSE(ai->isAttacking) << "the attack started and is recovering";
  }
}

// The limits are exclusive for noticing and inclusive for striking. {3, 0, 4} is exactly 5 away
// and goes unnoticed, while 3.99 gives about 4.99 and is noticed. {0, 40, 0.5} is 40 away in space
// but 0.5 on the ground, so it is within the reach of 1.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reach,
    ::testing::Values(ReachCase{"ExactlyAtFollowStaysUnaware", {3, 0, 4}, false, false, "unaware"},
                      ReachCase{"JustInsideFollowNotices", {3, 0, 3.99f}, false, true, "chasing"},
                      ReachCase{"HeightCountsForNoticing", {0, 5, 0}, false, false, "unaware"},
                      ReachCase{"AlertChasesHoweverFar", {300, 0, -400}, true, true, "chasing"},
                      ReachCase{"ExactlyAtAttackAttacks", {0, 0, 1.5f}, false, true, "attacking"},
                      ReachCase{"JustBeyondAttackRuns", {0, 0, 1.501f}, false, true, "chasing"},
                      ReachCase{"HeightDoesNotCountForReach", {0, 40, 0.5f}, true, true, "attacking"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Brawler, AttacksComeAtMostOnceASecondAndEachKindAboutAThird) {
  setUpAt({0, 0, -1});
  // setUpAt leaves this marker true, and it could be counted as an attack that did not happen.
  anim->setBool("isAttacking", false);
  for (int i = 0; i < 60 * 30; ++i) frameCountingAttacks();
  EXPECT_GE(attacks(), 29);
  EXPECT_LE(attacks(), 31);
  // With the 30 seconds above this makes 600, enough strikes for the random shares to settle. At a
  // total of 600 each kind must lie within 48 of 200.
  for (int i = 0; i < 60 * 570; ++i) frameCountingAttacks();
  const int total = attacks();
  EXPECT_NEAR(total, 600, 20);
  for (int kind : {boolAttacks, anim->timesFired("leftPunch"), anim->timesFired("rightPunch")})
    EXPECT_NEAR(kind, total / 3.0, total * 0.08);
}

TEST_F(Brawler, AFallenFighterIsNotAttacked) {
  setUpAt({0, 0, -1});
  // Written directly instead of through HealthDeduct, so no hit or death call is made for the
  // fighter.
  fighterHealth().power = 0;
  for (int i = 0; i < 120; ++i) frameCountingAttacks();
  // isAttacking started out true as a marker, so a count of zero also needs the very first frame
  // to clear it.
  EXPECT_EQ(attacks(), 0);
  EXPECT_TRUE(anim->getBool("isIdle"));
  EXPECT_FALSE(anim->getBool("isAttacking"));
}

TEST_F(Brawler, ItTurnsOnePercentAFrameAndFacesTheFighterToStrike) {
  setUpAt({4, 0, 0});  // to its right, inside follow range
  runFrames(1);
  const Quat facing = Quat::lookRotation({1, 0, 0});
  // The opponent starts 90 degrees off; one percent of that is 0.9, which leaves 89.1.
  EXPECT_NEAR(angleBetween(enemy->rotation(), facing), 90 * 0.99f, 0.05f);
  // Now within the reach of 1.5, where a single frame must complete the whole turn.
  fighter().setPosition({0, 0, -1});
  runFrames(1);
  EXPECT_LT(angleBetween(enemy->rotation(), Quat::lookRotation({0, 0, -1})), 0.01f)
      << "a strike faces it directly";
}

TEST_F(Brawler, LimbSwitchesAndBloodSplash) {
  setUpAt({0, 0, -20});
  std::map<std::string, Collider*> limbs;
  for (const char* name : {"L_Arm", "R_Arm", "Leg"}) {
    GameObject& limb = world.createObject(name, enemy);
    limbs[name] = &limb.addComponent<SphereCollider>(0.2f, true);
    // All start switched off, so an enable call shows and an arm nobody named stays off.
    limbs[name]->setEnabled(false);
  }
  ai->L_Arm = &limbs["L_Arm"]->gameObject();
  ai->R_Arm = &limbs["R_Arm"]->gameObject();
  ai->Leg = &limbs["Leg"]->gameObject();
  auto on = [&] {
    return std::vector<bool>{limbs["L_Arm"]->enabled(), limbs["R_Arm"]->enabled(), limbs["Leg"]->enabled()};
  };
  for (const char* op : {"L_Arm_collider_enable", "Leg_collider_enable"}) EXPECT_TRUE(ai->call(op));
  EXPECT_EQ(on(), (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(ai->call("R_Arm_collider_enable"));
  EXPECT_TRUE(ai->call("Leg_collider_disable"));
  EXPECT_EQ(on(), (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(ai->call("All_colliders_disable"));
  EXPECT_EQ(on(), (std::vector<bool>{false, false, false}));

  GameObject& mouth = world.createObject("Mouth", enemy);
  mouth.setLocalPosition({0, 1.6f, -0.1f});
  // With the body turned, the mouth's local offset no longer matches its offset in the world, so a
  // splash placed by the local one would miss. The splash itself must not take over the turn.
  enemy->setRotation(Quat::euler(0, 90, 0));
  ai->mouth = &mouth;
  ai->bloodSplashEffect = {"Splash", [](World& w) -> GameObject& { return w.createObject("Splash"); }};
  health(enemy).HealthDeduct(5);
  GameObject* splash = world.find("Splash");
  ASSERT_NE(splash, nullptr) << "every hit bleeds";
  EXPECT_LT(distance(splash->position(), mouth.position()), 1e-4f);
  EXPECT_EQ(splash->rotation(), Quat::identity());
}

}  // namespace
}  // namespace rumble::testing
