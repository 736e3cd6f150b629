// A decided level stays decided: once time's up, failed or complete is reached, nothing that happens later
// (a late defeat, a blow, a car still flying) changes the outcome, the wallet, the unlocks or the
// leaderboard. Every order of the time-out, the fighter's knock-out and the last defeat, on the game clock.
#include "game/level/end_screen_texts.h"
#include "level_fixture.h"
#include "platform/physics.h"

namespace rumble::testing {
namespace {

class CountingBoard final : public Leaderboard {
 public:
  bool isSignedIn() const override { return true; }
  void reportScore(std::int64_t score, const std::string&, std::function<void(bool)> done) override {
    posts.push_back(score);
    Services::post([done] { done(true); });
  }
  std::vector<std::int64_t> posts;
};

struct Event {
  double at;  // seconds after the level scene loaded; the time-out falls at 6.02 s, time's up at 8.02 s
  const char* what;  // "win": the last opponent is beaten; "ko": a blow knocks the fighter out
};
struct OrderCase {
  const char* name;
  float fighterHealth;  // above 100 the time-out blow leaves the fighter standing
  std::vector<Event> events;
  const char* screen;  // the one end screen up at the end
  int wallet;          // 100 at the start; the opponent pays 20, the level 50
  int savedLevel;
  bool clockKnockedOut;
};
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class DecidedLevel : public LevelFixture, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DecidedLevel, EveryOrderOfTheEndingsGivesOneOutcome) {
  const OrderCase& c = GetParam();
  auto board = std::make_shared<CountingBoard>();
  Services::setLeaderboard(board);
  writeLevel(1, levelJson(1, 30, 5));
  load();
  fighterHealth().power = c.fighterHealth;
  GameObject* opponent = opponents()[0];
  long frame = 1;
  auto runTo = [&](double seconds) {
    for (long target = std::lround(seconds * 60); frame < target; ++frame) world.frame(kFrame);
  };
  for (const Event& e : c.events) {
    runTo(e.at);
    if (std::string(e.what) == "win") defeat(opponent);
    if (std::string(e.what) == "ko") {
      fighterHealth().isHit = true;
      fighterHealth().HealthDeduct(1000);
    }
  }
  runTo(20);
  const std::string want = c.screen;
  EXPECT_EQ(shown(hud->levelCompleteScreen), want == "complete");
  EXPECT_EQ(shown(hud->levelFailedScreen), want == "failed");
  EXPECT_EQ(shown(hud->timesUpScreen), want == "timesup");
  EXPECT_EQ(GameData::GetRewardCoin(), c.wallet);
  EXPECT_EQ(GameData::GetCurrentLevel(), c.savedLevel);
  EXPECT_EQ(board->posts.size(), want == "complete" ? 1u : 0u);
  if (want == "complete") {
    EXPECT_EQ(board->posts[0], c.wallet) << "the banked total is posted";
  }
  EXPECT_EQ(hud->knockedOutByTheClock(), c.clockKnockedOut);
  EXPECT_EQ(sounds_["complete"]->playCount() + sounds_["failed"]->playCount(), 1) << "one ending";
  EXPECT_TRUE(Constants::levelComplete);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DecidedLevel,
    ::testing::Values(
        OrderCase{"WinLongBeforeTheTimeOut", 150, {{1, "win"}}, "complete", 170, 2, false},
        OrderCase{"WinWhoseWaitEndsBeforeTimesUp", 150, {{4.5, "win"}}, "complete", 170, 2, false},
        OrderCase{"WinWhoseWaitEndsAfterTimesUp", 150, {{5.5, "win"}}, "timesup", 120, 1, false},
        OrderCase{"WinAfterTimesUp", 150, {{9, "win"}}, "timesup", 100, 1, false},
        OrderCase{"KnockOutThenWin", 150, {{3, "ko"}, {4, "win"}}, "failed", 100, 1, false},
        OrderCase{"WinThenKnockOutDuringItsWait", 150, {{3, "win"}, {4, "ko"}}, "failed", 120, 1, false},
        OrderCase{"TheTimeOutKnocksOutThenAWin", 80, {{7, "win"}}, "failed", 100, 1, true},
        OrderCase{"KnockOutBetweenTheTimeOutAndTimesUp", 150, {{7, "ko"}}, "failed", 100, 1, false},
        OrderCase{"KnockOutBeforeTheTimeOut", 150, {{2, "ko"}}, "failed", 100, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// After time's up the opponents leave the fighter alone: no new attack, and limbs already switched on for
// a blow go off.
TEST_F(LevelFixture, OpponentsStopAttackingADecidedFighter) {
  writeLevel(1, levelJson(1, 30, 10000));
  load();
  GameObject* enemy = opponents()[0];
  enemy->setPosition({0, 0, 0});
  fighter().setPosition({0, 0, 1});
  GameObject& arm = world.createObject("LeftArm", enemy);
  auto& volume = arm.addComponent<SphereCollider>(0.5f, true);
  auto* ai = enemy->getComponent<EnemyAI>();
  ai->L_Arm = &arm;
  ai->setEnabled(true);
  auto* anim = enemy->getComponent<Animator>();
  runFrames(2);
  const int before = anim->timesFired("leftPunch") + anim->timesFired("rightPunch");
  ai->L_Arm_collider_enable();
  EXPECT_TRUE(volume.enabled());
  hud->TimesUp();
  runFrames(1);
  EXPECT_FALSE(volume.enabled()) << "a blow on its way does not land";
  ai->L_Arm_collider_enable();  // an attack animation's event
  EXPECT_FALSE(volume.enabled());
  anim->setBool("isAttacking", false);
  for (int i = 0; i < 180; ++i) {
    world.frame(kFrame);
    EXPECT_FALSE(anim->getBool("isAttacking"));
  }
  EXPECT_EQ(anim->timesFired("leftPunch") + anim->timesFired("rightPunch"), before);
  EXPECT_EQ(fighterHealth().power, 100);
}

// The words around the numbers: the coin figure's caption, the complete screen's sum and wallet, and why
// the failed screen is up.
class EndTexts : public LevelFixture {
 protected:
  void attach() {
    GameObject& o = world.createObject("EndTexts", world.find("HUD"));
    texts = &o.addComponent<EndScreenTexts>();
    texts->hud = hud;
    for (Ref<Text>* t : {&texts->coinCaption, &texts->breakdown, &texts->wallet, &texts->failedLine})
      *t = &world.createObject("Text", &o).addComponent<Text>();
  }
  EndScreenTexts* texts = nullptr;
};

TEST_F(EndTexts, TheCompleteScreenAddsUpWhatTheWalletGot) {
  store->setInt("TotalReward", 300);
  writeLevel(1, levelJson(2, 30, 60, 75));
  load();
  attach();
  runFrames(1);
  EXPECT_EQ(texts->coinCaption->text, "EARNED THIS LEVEL") << "the figure starts as the level's 0";
  auto all = opponents();
  defeat(all[0]);
  runFrames(1);
  EXPECT_EQ(hud->rewardText->text, "320");
  EXPECT_EQ(texts->coinCaption->text, "WALLET");
  defeat(all[1]);
  run(3.1);
  ASSERT_TRUE(shown(hud->levelCompleteScreen));
  EXPECT_EQ(GameData::GetRewardCoin(), 300 + 20 + 20 + 75) << "the prize is banked";
  hud->UpdateScore();
  runFrames(1);
  EXPECT_EQ(hud->rewardText->text, "115");
  EXPECT_EQ(texts->coinCaption->text, "EARNED THIS LEVEL");
  EXPECT_EQ(texts->breakdown->text, "40 from opponents + 75 level prize = 115 coins earned");
  EXPECT_EQ(texts->wallet->text, "Wallet: $ 415");
}

TEST_F(EndTexts, TheFailedScreenSaysWhy) {
  struct Case {
    const char* name;
    float health;
    bool knockOutFirst;
    const char* line;
  } cases[] = {{"a blow", 150, true, "You were knocked out."},
               {"the time-out blow", 80, false, "The clock ran out."}};
  for (const Case& c : cases) {
    writeLevel(1, levelJson(1, 30, 5));
    load();
    attach();
    fighterHealth().power = c.health;
    if (c.knockOutFirst) fighterHealth().HealthDeduct(1000);
    run(12);
    ASSERT_TRUE(shown(hud->levelFailedScreen)) << c.name;
    EXPECT_EQ(texts->failedLine->text, c.line) << c.name;
  }
}

}  // namespace
}  // namespace rumble::testing
