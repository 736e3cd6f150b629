// Damage through HealthDeduct: the hit gate, the bars, blood, death, and the damage volumes.
#include "game/level/traffic.h"
#include "game/level/weapon_damage.h"
#include "level_fixture.h"
#include "platform/physics.h"

namespace rumble::testing {
namespace {

using Health = LevelFixture;

TEST_F(Health, AHitClosesTheGateForOneSecondOfGameTime) {
  writeLevel(1, levelJson(1, 100));
  load();
  HealthController& h = health(opponents()[0]);
  auto* anim = h.gameObject().getComponent<Animator>();
  h.HealthDeduct(10);
  EXPECT_EQ(h.power, 90);
  // isHit works as the open gate: false right after a hit has landed, true once the next one can.
  EXPECT_FALSE(h.isHit);
  EXPECT_TRUE(anim->getBool("isGettingHit"));
  // One frame short of the second, so the gate is still shut and the next call must change
  // nothing.
  runFrames(59);
  h.HealthDeduct(10);
  EXPECT_EQ(h.power, 90) << "ignored inside the second";
  hud->Paused();
  // Five seconds pass on the pause screen. If they counted, the gate would open here and not on
  // the single frame after resuming.
  run(5);
  EXPECT_FALSE(h.isHit) << "a pause holds the gate";
  hud->OnResumePressed();
  runFrames(1);
  EXPECT_TRUE(h.isHit);
  EXPECT_FALSE(anim->getBool("isGettingHit"));
  h.HealthDeduct(-5);
  // 90 minus -5 is 95, and the gate shuts again just as it does for damage.
  EXPECT_EQ(h.power, 95) << "a negative amount heals and still counts as a hit";
  EXPECT_FALSE(h.isHit);
}

TEST_F(Health, AFullWalletStaysFullWhenAnOpponentPays) {
  // A saved 2147483647 plus a defeat once wrapped round to -2147483629.
  store->setInt("TotalReward", 2147483647);
  writeLevel(1, levelJson(2));
  load();
  defeat(opponents()[0]);
  // The saved amount is the largest int, so adding any reward has to stop there; a plain int sum
  // would overflow, which C++ leaves undefined.
  EXPECT_EQ(GameData::GetRewardCoin(), 2147483647);
}

struct DeathCase {
  // Starting health, the damage dealt and the health expected afterwards.
  float power, amount, expect;
  bool dies;
};
void PrintTo(const DeathCase& c, std::ostream* os) {
  *os << c.power << " hit for " << c.amount;
}
class HealthFloor : public LevelFixture, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(HealthFloor, HealthNeverGoesBelowZeroAndZeroKills) {
  const DeathCase& c = GetParam();
  writeLevel(1, levelJson(1));
  load();
  HealthController& h = fighterHealth();
  // Set directly, so that each case starts from its own health without using up a hit.
  h.power = c.power;
  h.HealthDeduct(c.amount);
  // 5 hit for 10 gives 0 and not -5, and 10 hit for 10 also kills, while 0.5 left over is still
  // alive.
  EXPECT_EQ(h.power, c.expect);
  EXPECT_EQ(h.isDead, c.dies);
  EXPECT_EQ(fighter().getComponent<Animator>()->getBool("isDead"), c.dies);
  // The fighter's death sets this as well, so it says that the level is over and not that it was
  // won.
  EXPECT_EQ(Constants::levelComplete, c.dies);
}
INSTANTIATE_TEST_SUITE_P(Cases, HealthFloor,
                         ::testing::Values(DeathCase{5, 10, 0, true}, DeathCase{10, 10, 0, true},
                                           DeathCase{10.5f, 10, 0.5f, false}));

TEST_F(Health, AnOpponentsBarShowsItsShareOfFullHealth) {
  for (bool imageBar : {false, true}) {
    SCOPED_TRACE(imageBar ? "image bar" : "scaled bar");
    // Chosen before load, so that the opponents are built with this kind of bar.
    enemySetup.imageBar = imageBar;
    writeLevel(1, levelJson(1, 100));
    load();
    HealthController& h = health(opponents()[0]);
    h.HealthDeduct(50);
    if (imageBar) {
      EXPECT_FLOAT_EQ(h.healthBar->getComponent<Image>()->fill(), 0.5f);
      // An image bar shows health by its fill alone and keeps its scale; the other kind shrinks
      // along x to 50 / 100 = 0.5 and leaves y and z as they are.
      EXPECT_EQ(h.healthBar->localScale(), (Vec3{1, 1, 1}));
    } else {
      EXPECT_EQ(h.healthBar->localScale(), (Vec3{0.5f, 1.0098f, 1.0098f}));
    }
    // Lets the hit gate open again; without the wait the second 50 would be ignored and the
    // opponent would live.
    run(1);
    h.HealthDeduct(50);
    EXPECT_FALSE(h.healthBar->activeSelf()) << "hidden at death";
  }
}

TEST_F(Health, TheFightersBarBloodAndHeartbeatFollowEachHit) {
  GameObject* mouth = nullptr;
  // Replaces the scene with one that runs the usual build and then gives each fighter a mouth and
  // a stain effect. It has to be registered before load, which creates the scene.
  world.registerScene("GamePlay", [&](World& w) {
    build(w);
    for (auto& f : spawner->Player) {
      mouth = &w.createObject("Mouth", f.get());
      mouth->setLocalPosition({0, 1.6f, -0.1f});
      auto* h = f->getComponent<HealthController>();
      h->playerMouth = mouth;
      h->bloodStain = {"Stain", [](World& w2) -> GameObject& { return w2.createObject("Stain"); }};
    }
  });
  writeLevel(1, levelJson(1));
  Constants::selectedCharacter = 1;
  load();
  fighter().setPosition({3, 0, 0});
  struct Step {
    float damage, fill;
    bool heartbeat;
  };
  // Health goes 100, 70, 25, 5, and the fill is that over 100. The heartbeat is silent at 0.7 and
  // sounds at 0.25 and below.
  for (Step s : {Step{30, 0.7f, false}, Step{45, 0.25f, true}, Step{20, 0.05f, true}}) {
    fighterHealth().HealthDeduct(s.damage);
    EXPECT_FLOAT_EQ(hud->PlayerHealthBar->fill(), s.fill);
    EXPECT_EQ(sounds_["heartbeat"]->isPlaying(), s.heartbeat) << "at fill " << s.fill;
    run(1);
  }
  // Takes the last 5, with the surplus dropped. The heartbeat must stop at zero even though zero
  // lies below the level that starts it.
  fighterHealth().HealthDeduct(10);
  EXPECT_FALSE(sounds_["heartbeat"]->isPlaying()) << "silent at 0";
  EXPECT_EQ(sounds_["hit"]->playCount(), 4);
  auto* stain = world.find("Stain");
  ASSERT_NE(stain, nullptr);
  // The fighter's position plus the mouth's offset: 3 + 0, 0 + 1.6 and 0 - 0.1.
  EXPECT_EQ(stain->position(), (Vec3{3, 1.6f, -0.1f}));
  int stains = 0;
  // Only root objects are counted, so the stains must stay unparented and not hang from the
  // fighter.
  for (auto* r : world.roots()) stains += r->name() == "Stain";
  EXPECT_EQ(stains, 4) << "one per taken hit, never removed";
}

TEST_F(Health, AnOpponentsDeathStopsItAndRemovesItsMarker) {
  writeLevel(1, levelJson(1));
  load();
  GameObject* o = opponents()[0];
  auto* ai = o->getComponent<EnemyAI>();
  auto* agent = o->getComponent<NavAgent>();
  // Switched on first, so that the checks after the defeat show death stopping them and not a
  // state they were already in.
  ai->setEnabled(true);
  agent->setEnabled(true);
  defeat(o);
  EXPECT_FALSE(ai->enabled());
  EXPECT_TRUE(agent->isStopped());
  EXPECT_FALSE(o->getComponent<MiniMapMarker>()->isActiveAndEnabled());
  EXPECT_EQ(Constants::enemiesKilled, 1);
}

// Trigger contacts come from the physics system; here they are handed over directly.
class Volumes : public LevelFixture {
 protected:
  // Makes something to hand to onTriggerEnter: the tag tells the volume what it touched, and the
  // collider is the argument itself.
  GameObject& body(const std::string& name, const std::string& tag) {
    GameObject& o = world.createObject(name);
    o.setTag(tag);
    o.addComponent<CapsuleCollider>();
    return o;
  }
  Collider& collider(GameObject& o) { return *o.getComponent<Collider>(); }
  GameObject& car(const std::string& name) {
    GameObject& c = body(name, "Car");
    // Away from the origin, so that a wreck which did not take over the car's position would show.
    c.setPosition({5, 0, 1});
    c.addComponent<NavMeshMovementTraffic>().DestructionTemplate = {
        "Wreck", [](World& w) -> GameObject& { return w.createObject("Wreck"); }};
    return c;
  }
};

TEST_F(Volumes, ALimbHurtsOnlyItsTargetTagAndWrecksCars) {
  writeLevel(1, levelJson(1, 100));
  load();
  GameObject& limb = world.createObject("R_Hand");
  limb.setTag("PlayerWeapon");
  auto& weapon = limb.addComponent<WeaponDamage>();
  weapon.OtherTag = "Enemy";
  weapon.damage = 12;
  weapon.CarExplosion = &limb.addComponent<AudioSource>("explosion");
  GameObject* enemy = opponents()[0];
  enemy->addComponent<CapsuleCollider>();
  fighter().addComponent<CapsuleCollider>();
  // Starts after the setup, so that only lines logged by the contacts are counted.
  LogCapture log;
  weapon.onTriggerEnter(collider(*enemy));
  EXPECT_EQ(health(enemy).power, 88);
  EXPECT_EQ(log.count("E PlayerWeapon has hit Enemy"), 1);
  weapon.onTriggerEnter(collider(fighter()));
  EXPECT_EQ(fighterHealth().power, 100) << "the fighter is not its target";

  GameObject& c = car("Taxi");
  weapon.onTriggerEnter(collider(c));
  // A second contact before any frame has run, while the car still exists. Both contacts are
  // logged, but the explosion may sound only once.
  weapon.onTriggerEnter(collider(c));
  EXPECT_EQ(log.count("E Car hit"), 2);
  // The car is gone from the world once a frame has passed, so the lookups wait for one.
  runFrames(1);
  EXPECT_EQ(world.find("Taxi"), nullptr);
  auto* wreck = world.find("Wreck");
  ASSERT_NE(wreck, nullptr);
  EXPECT_EQ(wreck->position(), (Vec3{5, 0, 1}));
  EXPECT_EQ(weapon.CarExplosion->playCount(), 1) << "wrecked once";
  EXPECT_EQ(health(enemy).power, 88) << "a car damages nobody";
}

TEST_F(Volumes, AKillVolumeFinishesOpponentsOnly) {
  writeLevel(1, levelJson(1, 100));
  load();
  GameObject& zone = world.createObject("Crusher");
  // Despite its name it spares the fighter, whose health stays at 100 below; opponents die
  // outright whatever health they have, and cars are removed.
  auto& kill = zone.addComponent<KillEverything>();
  GameObject* enemy = opponents()[0];
  enemy->addComponent<CapsuleCollider>();
  fighter().addComponent<CapsuleCollider>();
  LogCapture log;
  kill.onTriggerEnter(collider(*enemy));
  kill.onTriggerEnter(collider(fighter()));
  kill.onTriggerEnter(collider(car("Bus")));
  EXPECT_TRUE(health(enemy).isDead);
  EXPECT_EQ(fighterHealth().power, 100);
  EXPECT_EQ(log.count("E Enemy detected"), 1);
  EXPECT_EQ(log.count("E Car detected"), 1);
  runFrames(1);
  EXPECT_EQ(world.find("Bus"), nullptr);
}

}  // namespace
}  // namespace rumble::testing
