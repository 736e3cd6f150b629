// Saved progress and the match state of a fresh process.
#include "game/state/game_data.h"

#include <gtest/gtest.h>

#include "game/state/constants.h"
#include "platform/services.h"

namespace rumble {
namespace {

// Checks the saved coins, level and mission, and the match values a new process starts with. Both
// live in static state that outlasts a single test, so SetUp resets the services and the constants
// before each body runs, and TearDown clears the services again. The tests go from untouched
// defaults, through setters read back by their getters, to the coin arithmetic at the limits of 32
// bits.
struct GameDataTest : ::testing::Test {
  void SetUp() override {
    Services::reset();
    Constants::resetForNewProcess();
  }
  void TearDown() override { Services::reset(); }
};

TEST_F(GameDataTest, AFreshInstallReadsTheDefaults) {
  EXPECT_EQ(GameData::GetRewardCoin(), 100);
  EXPECT_EQ(GameData::GetCurrentLevel(), 1);
  EXPECT_EQ(GameData::GetCurrentMission(), 1);
  // Has to follow the getters above: it shows that the 100 coins were a default handed back, not a
  // value stored by the read.
  EXPECT_FALSE(Services::store().hasKey("TotalReward")) << "reading writes nothing";
  EXPECT_TRUE(Constants::levelComplete) << "undecided only between a level's set-up and its outcome";
  EXPECT_EQ(Constants::totalEnemies, 0);
  EXPECT_EQ(Constants::enemiesKilled, 0);
  EXPECT_EQ(Constants::selectedLevel, 1);
  EXPECT_EQ(Constants::selectedMission, 1);
  EXPECT_EQ(Constants::selectedCharacter, 0);
}

TEST_F(GameDataTest, SettersKeepTheUpperBoundsAndNoLowerOne) {
  // Each row pairs a setter with its getter. The start value passes through the same setter, so it
  // must itself be within bounds: level 20 is accepted, then 21 leaves 20 in place.
  struct Case {
    void (*set)(std::int32_t);
    std::int32_t (*get)();
    std::int32_t start, write, expect;
  };
  const Case cases[] = {
      {GameData::SetCurrentLevel, GameData::GetCurrentLevel, 20, 21, 20},
      {GameData::SetCurrentLevel, GameData::GetCurrentLevel, 19, 20, 20},
      {GameData::SetCurrentLevel, GameData::GetCurrentLevel, 5, -3, -3},
      {GameData::SetCurrentMission, GameData::GetCurrentMission, 4, 5, 4},
      {GameData::SetCurrentMission, GameData::GetCurrentMission, 3, 4, 4},
      {GameData::SetRewardCoin, GameData::GetRewardCoin, 100, -40, -40},
      {GameData::SetRewardCoin, GameData::GetRewardCoin, 100, 2000000000, 2000000000},
  };
  for (const Case& c : cases) {
    c.set(c.start);
    c.set(c.write);
    EXPECT_EQ(c.get(), c.expect) << "start " << c.start << " write " << c.write;
  }
  EXPECT_STREQ(GameData::TotalReward, "TotalReward");
  EXPECT_STREQ(GameData::currentLevel, "currentLevel");
  EXPECT_STREQ(GameData::currentMission, "currentMission");
}

TEST_F(GameDataTest, CoinSumsHoldAtTheEndsOfTheRangeInsteadOfWrapping) {
  struct Case {
    std::int32_t total, amount, expect;
  };
  // 2147483600 + 100 would pass the maximum by 53, so the maximum is expected. The minimum is
  // spelled -2147483647 - 1 because 2147483648 does not fit in 32 signed bits.
  const Case cases[] = {
      {100, 20, 120},
      {300, -300, 0},
      {-40, 10, -30},
      {2147483647, 20, 2147483647},
      {2147483600, 100, 2147483647},
      {-2147483647 - 1, -1, -2147483647 - 1},
      {-2147483600, -300, -2147483647 - 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameData::CoinSum(c.total, c.amount), c.expect) << c.total << " + " << c.amount;
}

}  // namespace
}  // namespace rumble
