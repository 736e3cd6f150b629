// One level from set-up to its outcome, on the game clock: spawning, the countdown, the three endings,
// pause, coins, unlocks and the leaderboard post.
#include "level_fixture.h"

namespace rumble::testing {
namespace {

using MatchFlow = LevelFixture;

// The description asks for three opponents in two lists, two enemies and one gangster, so that the
// total and the spawn order are checked across both. Every value read back differs from its
// neighbours, so a mix-up shows.
TEST_F(MatchFlow, SetUpPlacesTheChosenFighterAndSpawnsEveryOpponentWithItsHealth) {
  writeLevel(3, R"({"type": "LevelDetails", "street": "streets/test",
    "player": {"position": [4, 0, 2], "rotation": [0, 90, 0]},
    "enemies": [{"position": [1, 0, -5], "health": 40, "reward": 999}, {"position": [2, 0, -5], "health": 55}],
    "gangsters": [{"position": [3, 0, -6], "rotation": [0, 180, 0], "health": 70}],
    "timer": 45, "reward": 120, "finish": {"position": [9, 0, 9]},
    "mainString": ["Beat them all."]})");
  // Chosen before load(), because set-up reads it: index 1 must wake the second fighter and leave
  // Player[0] asleep.
  Constants::selectedCharacter = 1;
  load(3);
  EXPECT_FALSE(Constants::levelComplete);
  EXPECT_EQ(Constants::totalEnemies, 3);
  EXPECT_EQ(Constants::enemiesKilled, 0);
  EXPECT_FALSE(spawner->Player[0]->activeSelf()) << "the other fighters are not touched";
  ASSERT_TRUE(fighter().activeSelf());
  EXPECT_EQ(fighter().position(), (Vec3{4, 0, 2}));
  // Compared by angle, since a quaternion and its negative are the same turn and the Euler
  // conversion rounds.
  EXPECT_LT(angleBetween(fighter().rotation(), Quat::euler(0, 90, 0)), 0.01f);
  EXPECT_EQ(hud->Player.get(), &fighter());
  EXPECT_EQ(hud->totalTime, 45);
  EXPECT_EQ(hud->levelReward, 120);
  EXPECT_EQ(hud->rewardText->text, "0");
  EXPECT_TRUE(spawner->finish->activeSelf());
  EXPECT_EQ(spawner->finish->position(), (Vec3{9, 0, 9}));
  ASSERT_TRUE(ins->mainString);
  EXPECT_EQ(ins->mainString.get(), &spawner->details()->mainString) << "the screen reads the same list";

  // The checks below rely on spawn order: the two enemies first, then the gangster as all[2],
  // which gives healths of 40, 55 and 70.
  auto all = opponents();
  ASSERT_EQ(all.size(), 3u);
  std::vector<float> healths, maxima;
  for (auto* o : all) {
    healths.push_back(health(o).power);
    maxima.push_back(health(o).maxHealth());
    EXPECT_EQ(health(o).reward, 20) << "the template's reward, not the spawn record's";
  }
  EXPECT_EQ(healths, (std::vector<float>{40, 55, 70}));
  EXPECT_EQ(maxima, healths) << "full health is the spawn point's";
  EXPECT_EQ(all[2]->name(), "Gangster");
  EXPECT_EQ(all[2]->position(), (Vec3{3, 0, -6}));
  EXPECT_EQ(hud->No_of_enemies->text, "Enemies: 0/3");
}

// Each defeat starts a 3 s wait, at whose end the beaten and total counts are compared. The 4 s
// runs let the first two waits end at 1 of 3 and 2 of 3, which must not finish the level.
TEST_F(MatchFlow, TheLevelIsWonThreeSecondsAfterTheLastDefeat) {
  writeLevel(1, levelJson(3));
  load();
  auto all = opponents();
  defeat(all[0]);
  run(4);
  defeat(all[1]);
  run(4);
  EXPECT_EQ(Constants::enemiesKilled, 2);
  EXPECT_EQ(opponents().size(), 1u) << "a beaten body goes 3 s after its defeat";
  defeat(all[2]);
  // 3 s are 180 frames at 60 a second: frame 179 must still show nothing and frame 180 the win.
  runFrames(179);
  EXPECT_FALSE(hud->isLevelEnd);
  EXPECT_FALSE(shown(hud->levelCompleteScreen));
  runFrames(1);
  EXPECT_TRUE(Constants::levelComplete);
  EXPECT_TRUE(hud->isLevelEnd);
  EXPECT_TRUE(shown(hud->levelCompleteScreen));
  EXPECT_EQ(sounds_["complete"]->playCount(), 1);
  EXPECT_EQ(hud->No_of_enemies->text, "Enemies: 3/3");
  EXPECT_TRUE(opponents().empty());
}

// The defeats come at 0 s and 1 s. The first wait ends at 3 s and already finds 2 of 2, so it
// completes the level; the second ends at 4 s and must neither play the sound nor pay the prize
// again.
TEST_F(MatchFlow, TwoDefeatsCloseTogetherCompleteTheLevelOnce) {
  writeLevel(1, levelJson(2));
  load();
  auto all = opponents();
  defeat(all[0]);
  run(1);
  defeat(all[1]);
  run(2);
  EXPECT_TRUE(shown(hud->levelCompleteScreen)) << "the earlier sequence already finds the counters equal";
  run(2);
  EXPECT_EQ(sounds_["complete"]->playCount(), 1);
  EXPECT_EQ(hud->reward, 20 + 20 + 50) << "the level prize is added once";
}

TEST_F(MatchFlow, TheLevelFailsThreeSecondsAfterTheFightersDeath) {
  writeLevel(1, levelJson(2));
  load();
  // Switched on first, so that finding the play screens hidden below shows that the death hid
  // them.
  ins->touchControlsUI->setActive(true);
  ins->gamescreen->setActive(true);
  // 150 is more than the fighter has: health stops at 0 and does not go negative.
  fighterHealth().HealthDeduct(150);
  EXPECT_EQ(fighterHealth().power, 0);
  // This flag means that the level is over, not that it is won: a death raises it at once, while
  // the failed screen waits another 3 s.
  EXPECT_TRUE(Constants::levelComplete);
  EXPECT_TRUE(hud->isLevelEnd);
  EXPECT_FALSE(shown(hud->gameplayUI));
  EXPECT_FALSE(shown(hud->touchControlsUI));
  runFrames(179);
  EXPECT_FALSE(shown(hud->levelFailedScreen));
  runFrames(1);
  EXPECT_TRUE(shown(hud->levelFailedScreen));
  EXPECT_EQ(sounds_["failed"]->playCount(), 1);
  EXPECT_TRUE(fighter().activeSelf()) << "the fighter stays in the scene";
  EXPECT_EQ(GameData::GetCurrentLevel(), 1);
  EXPECT_EQ(GameData::GetRewardCoin(), 100);
}

// The win would fall due 3 s after the defeat, but the fighter dies at 1 s. The death settles the
// outcome, so the win's wait must end without effect and the failed screen comes at 4 s. Running
// on to 6 s passes both moments.
TEST_F(MatchFlow, TheFightersDeathDuringTheLastDefeatWaitFailsTheLevel) {
  writeLevel(1, levelJson(1));
  load();
  defeat(opponents()[0]);
  run(1);
  fighterHealth().HealthDeduct(100);
  run(5);
  EXPECT_TRUE(shown(hud->levelFailedScreen));
  EXPECT_FALSE(shown(hud->levelCompleteScreen));
  EXPECT_EQ(GameData::GetCurrentLevel(), 1);
}

struct TimeoutCase {
  const char* name;
  float fighterHealth;
  bool hitGateClosed;  // the fighter took a hit just before the time-out
  bool wonBefore;
  const char* screen;  // shown once it all settles
  // Zero skips the timing check, for a level whose screen is up before the time-out.
  double screenAfter;  // seconds after the time-out
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// without it a failure prints the raw bytes of the case.
void PrintTo(const TimeoutCase& c, std::ostream* os) {
  *os << c.name;
}

// LevelFixture is a plain fixture, so the parameter comes in through WithParamInterface rather
// than TestWithParam.
class Timeout : public LevelFixture, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(Timeout, TheCountdownEndsTheLevelAsItShould) {
  const TimeoutCase& c = GetParam();
  writeLevel(1, levelJson(1, 30, 5));
  load();  // start time at frame 1; the countdown begins 1 s later and times out 5 s after that
  fighterHealth().power = c.fighterHealth;
  // This win completes at frame 180, well before the time-out at frame 360. The countdown is still
  // expected to run down to 0.
  if (c.wonBefore) defeat(opponents()[0]);
  // One second of lead and five of countdown make 360 frames; at 359 the display still reads 1.
  runFrames(359);
  EXPECT_EQ(hud->remTime, 1);
  // The flag reads backwards: false means that hits are refused for now. It is cleared one frame
  // before the time-out, so the time-out's own damage meets a closed gate.
  if (c.hitGateClosed) fighterHealth().isHit = false;
  runFrames(1);
  EXPECT_EQ(hud->remTime, 0);
  // The time-out deals 100 damage unless the gate is closed or the level is won: 150 leaves 50 and
  // the fighter survives, 100 leaves 0 and he dies.
  const bool damaged = !c.hitGateClosed && !c.wonBefore;
  EXPECT_EQ(fighterHealth().power, damaged ? std::max(0.0f, c.fighterHealth - 100) : c.fighterHealth);
  if (c.screenAfter > 0) {
    // Stops one frame short of the due time, for 2 s at frame 119 of 120, so that a screen shown
    // early is caught as well as a late one. Rounding keeps the frame count exact.
    runFrames(static_cast<int>(std::lround(c.screenAfter * 60)) - 1);
    EXPECT_FALSE(shown(hud->timesUpScreen) || shown(hud->levelFailedScreen));
    runFrames(1);
  }
  // All three screens are compared with the expected name, so the right one must show and the
  // other two must not.
  EXPECT_EQ(shown(hud->timesUpScreen), std::string(c.screen) == "timesup");
  EXPECT_EQ(shown(hud->levelFailedScreen), std::string(c.screen) == "failed");
  EXPECT_EQ(shown(hud->levelCompleteScreen), std::string(c.screen) == "complete");
  run(5);
  EXPECT_EQ(shown(hud->timesUpScreen), std::string(c.screen) == "timesup") << "nothing changes afterwards";
  EXPECT_EQ(shown(hud->levelFailedScreen), std::string(c.screen) == "failed");
}

// The two cases that must escape damage start at 50 health: had the 100 got through, the fighter
// would die and the wrong screen would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, Timeout,
    ::testing::Values(TimeoutCase{"SurvivorSeesTimesUpTwoSecondsLater", 150, false, false, "timesup", 2.0},
                      TimeoutCase{"HitGateClosedSwallowsTheDamage", 50, true, false, "timesup", 2.0},
                      TimeoutCase{"DamageKillsAndTheLevelFailsThreeSecondsLater", 100, false, false, "failed",
                                  3.0},
                      TimeoutCase{"AWonLevelIgnoresTheTimeout", 50, false, true, "complete", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFlow, TheClockTicksOnlyBelowTenAndStopsAtTheEnd) {
  writeLevel(1, levelJson(1, 30, 12));
  load();
  run(1);  // countdown starts
  std::vector<std::pair<float, bool>> seen;
  // From 12 the readings are 11, 10, 9 and so on to 0. The tick is silent at 11 and 10, sounds at
  // the nine values from 9 to 1, and is stopped at 0.
  for (int s = 0; s < 12; ++s) {
    run(1);
    seen.push_back({hud->remTime, sounds_["clock_tick"]->isPlaying()});
  }
  for (auto [rem, ticking] : seen) EXPECT_EQ(ticking, rem > 0 && rem < 10) << "at " << rem;
  EXPECT_EQ(sounds_["clock_tick"]->playCount(), 9) << "restarted every second from 9 down to 1";
  EXPECT_EQ(hud->timeBar->fill(), 0);
}

TEST_F(MatchFlow, PausingHoldsTheCountdownAndResumingGoesOn) {
  writeLevel(1, levelJson(1, 30, 30));
  load();
  // One second of lead and three of countdown take 30 to 27.
  run(4.0);
  const float before = hud->remTime;
  EXPECT_EQ(before, 27);
  hud->Paused();
  EXPECT_EQ(world.clock().timeScale(), 0);
  EXPECT_TRUE(shown(hud->pauseScreen));
  EXPECT_TRUE(hud->paused());
  // These frames still run, but with the time scale at 0 they add no game time.
  run(10);
  EXPECT_EQ(hud->remTime, before);
  hud->OnResumePressed();
  EXPECT_EQ(world.clock().timeScale(), 1);
  EXPECT_FALSE(shown(hud->pauseScreen));
  EXPECT_TRUE(shown(hud->gameplayUI));
  run(1.0);
  EXPECT_EQ(hud->remTime, before - 1);
  EXPECT_EQ(sounds_["click"]->playCount(), 2);
}

TEST_F(MatchFlow, EachDefeatPaysItsRewardAtOnceAndThePrizeIsBankedAtTheEnd) {
  // The saved total starts at 300, so it can be told apart from what this level earns: it goes to
  // 320, 340 and, with the prize of 75, to 415, while hud->reward ends at 115.
  store->setInt("TotalReward", 300);
  writeLevel(1, levelJson(2, 30, 60, 75));
  load();
  EXPECT_EQ(hud->rewardText->text, "0");
  auto all = opponents();
  defeat(all[0]);
  EXPECT_EQ(GameData::GetRewardCoin(), 320);
  EXPECT_EQ(hud->reward, 20);
  EXPECT_EQ(hud->rewardText->text, "320") << "the saved total";
  // The hit gate is opened again, so that only the earlier defeat can keep this second one from
  // paying.
  all[0]->getComponent<HealthController>()->isHit = true;
  defeat(all[0]);
  EXPECT_EQ(GameData::GetRewardCoin(), 320) << "a beaten opponent pays once";
  defeat(all[1]);
  run(3.5);
  EXPECT_EQ(hud->reward, 20 + 20 + 75);
  EXPECT_EQ(GameData::GetRewardCoin(), 415) << "the level prize is banked when the level completes";
  // After a defeat the text showed the saved total; this call switches it to the level's own
  // earnings and plays the reward sound.
  hud->UpdateScore();
  EXPECT_EQ(hud->rewardText->text, "115");
  EXPECT_EQ(sounds_["reward"]->playCount(), 1);
}

struct UnlockCase {
  int savedLevel, savedMission, selectedLevel, selectedMission;
  int expectLevel, expectMission;
};
void PrintTo(const UnlockCase& c, std::ostream* os) {
  *os << "saved " << c.savedLevel << "/" << c.savedMission << " playing " << c.selectedLevel << "/"
      << c.selectedMission;
}

class Unlocks : public LevelFixture, public ::testing::WithParamInterface<UnlockCase> {};

// LevelComplete() is called directly, without a fight, so each row tests only the saving rules.
// The saved progress goes into the store before the level loads.
TEST_P(Unlocks, LevelCompleteSavesTheNextLevelAndMission) {
  const UnlockCase& c = GetParam();
  store->setInt("currentLevel", c.savedLevel);
  store->setInt("currentMission", c.savedMission);
  Constants::selectedMission = c.selectedMission;
  writeLevel(c.selectedLevel, levelJson(1));
  load(c.selectedLevel);
  hud->LevelComplete();
  EXPECT_EQ(GameData::GetCurrentLevel(), c.expectLevel);
  EXPECT_EQ(GameData::GetCurrentMission(), c.expectMission);
}

// In the fourth row level 3 is not the saved level, so 10 stays, but the mission played is the
// saved one and moves from 2 to 3. In the second row the mission matches too, yet it stays at 2,
// as the saved level only reaches 6.
INSTANTIATE_TEST_SUITE_P(Rules, Unlocks,
                         ::testing::Values(UnlockCase{4, 1, 4, 1, 5, 2},    // reaching 5 opens mission 2
                                           UnlockCase{5, 2, 5, 2, 6, 2},    // then level 6, mission stays
                                           UnlockCase{7, 2, 3, 1, 7, 2},    // an older level changes nothing
                                           UnlockCase{10, 2, 3, 2, 10, 3},  // mission step without level step
                                           UnlockCase{10, 2, 3, 1, 10, 2},  // ...only from the saved mission
                                           UnlockCase{19, 4, 19, 4, 20, 4},    // mission 4 is the last
                                           UnlockCase{20, 4, 20, 4, 20, 4}));  // level 20 is the last

TEST_F(MatchFlow, TheLeaderboardGetsTheSavedTotalOnlyWhenSignedIn) {
  struct Board : Leaderboard {
    bool signedIn = false;
    bool succeed = true;
    std::vector<std::pair<std::int64_t, std::string>> posts;
    bool isSignedIn() const override { return signedIn; }
    void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) override {
      posts.push_back({score, board});
      // The answer is posted for a later frame, not given inside the call. The result is copied
      // now, so setting succeed to false later does not change the answer to an earlier post.
      Services::post([done, ok = succeed] { done(ok); });
    }
  };
  auto board = std::make_shared<Board>();
  Services::setLeaderboard(board);
  store->setInt("TotalReward", 640);
  writeLevel(1, levelJson(1));
  load();
  LogCapture log;
  // Signed out, completing the level still banks the prize, 640 + 50, but only logs an error in
  // place of a post.
  hud->LevelComplete();
  EXPECT_EQ(log.count("E leaderboard working"), 1);
  EXPECT_TRUE(board->posts.empty());
  board->signedIn = true;
  hud->postScore(GameData::GetRewardCoin());
  board->succeed = false;
  hud->postScore(7);
  // Both answers are delivered in this frame; the log counts below would be 0 without it.
  runFrames(1);
  ASSERT_EQ(board->posts.size(), 2u);
  EXPECT_EQ(board->posts[0], (std::pair<std::int64_t, std::string>{640 + 50, "0"}))
      << "with the level's prize";
  EXPECT_EQ(log.count("I Score post Success"), 1);
  EXPECT_EQ(log.count("I Score post Failed"), 1);
}

TEST_F(MatchFlow, EndButtonsLoadTheirScenes) {
  std::vector<std::string> built;
  // These scenes only record that they were built, which lets the end of the test check the exact
  // sequence.
  for (const char* name : {"LoadingScene", "MenuScene"})
    world.registerScene(name, [&built, name](World&) { built.push_back(name); });
  writeLevel(20, levelJson(1));
  load(20);
  // Leaving from the pause screen must set the clock going again, or the next scene would start
  // frozen.
  hud->Paused();
  hud->OnMenuPressed();
  EXPECT_EQ(world.clock().timeScale(), 1);
  runFrames(1);
  EXPECT_EQ(world.sceneName(), "MenuScene");

  load(20);
  hud->OnNextPressed();
  EXPECT_EQ(Constants::selectedLevel, 20) << "next at the last level plays it again";
  runFrames(3);
  EXPECT_EQ(world.sceneName(), "GamePlay");

  hud->OnRestartPressed();
  runFrames(1);
  EXPECT_EQ(world.sceneName(), "LoadingScene");
  // LoadingScene appears once, for the restart: "next" went to GamePlay without passing through
  // it.
  EXPECT_EQ(built, (std::vector<std::string>{"MenuScene", "LoadingScene"}));
}

}  // namespace
}  // namespace rumble::testing
