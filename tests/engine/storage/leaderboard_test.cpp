#include "engine/storage/leaderboard.h"

#include <sqlite3.h>

#include <ctime>
#include <fstream>
#include <optional>

#include "engine/storage/database.h"
#include "engine/storage/sqlite_store.h"
#include "fixtures.h"

namespace rumble {
namespace {

using testing::LogCapture;
using testing::ScratchDir;

struct Outcome {
  int calls = 0;
  std::optional<bool> success;
};

std::function<void(bool)> recordInto(Outcome& o) {
  return [&o](bool ok) {
    ++o.calls;
    o.success = ok;
  };
}

class LocalLeaderboardTest : public ::testing::Test {
 protected:
  void SetUp() override { Services::reset(); }
  void TearDown() override { Services::reset(); }
  ScratchDir dir;
};

TEST_F(LocalLeaderboardTest, ScoreIsWrittenAndReportedOnTheMainThreadLater) {
  auto store = openProgressStore(dir.str());  // both share the one connection, as in the game
  store->setInt("TotalReward", 480);
  auto board = openLocalLeaderboard(store, true);
  ASSERT_TRUE(board->isSignedIn());

  Outcome first, second, other;
  const auto before = std::time(nullptr);
  board->reportScore(480, "0", recordInto(first));
  board->reportScore(950, "0", recordInto(second));
  board->reportScore(7, "weekly", recordInto(other));
  EXPECT_EQ(first.calls, 0);  // never from inside the call
  Services::runPosted();
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.success, true);
  EXPECT_EQ(second.success, true);
  EXPECT_EQ(other.success, true);

  // Reopened, the board still holds them, best first, each board on its own.
  board.reset();
  store.reset();
  store = openProgressStore(dir.str());
  auto reopened = openLocalLeaderboard(store, true);
  auto top = static_cast<LocalLeaderboard&>(*reopened).top("0", 10);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].score, 950);
  EXPECT_EQ(top[1].score, 480);
  EXPECT_GE(top[0].time, before);
  EXPECT_LE(top[0].time, std::time(nullptr));
  EXPECT_EQ(static_cast<LocalLeaderboard&>(*reopened).top("weekly", 10).size(), 1u);
  // The scores are not saved progress: the key-value table is untouched.
  EXPECT_FALSE(store->hasKey("0"));
  EXPECT_EQ(store->getInt("TotalReward", 0), 480);
}

struct FailureCase {
  const char* name;
  bool signedIn;
  bool lockHeld;   // another connection holds the write lock past the busy timeout
  bool badFolder;  // the data folder cannot be made
};
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

class LocalLeaderboardFailure : public ::testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override { Services::reset(); }
  void TearDown() override { Services::reset(); }
};

TEST_P(LocalLeaderboardFailure, ReportsFailureAndWritesNothing) {
  const auto& c = GetParam();
  ScratchDir dir;
  std::string dataDir = dir.str();
  if (c.badFolder) {
    std::ofstream(dir.file("file")) << "x";
    dataDir = dir.file("file") + "/sub";
  }
  auto store = openProgressStore(dataDir);
  auto board = openLocalLeaderboard(store, c.signedIn);
  EXPECT_EQ(board->isSignedIn(), c.signedIn);

  sqlite3* other = nullptr;
  if (c.lockHeld) {
    ASSERT_EQ(sqlite3_open(storage::progressPath(dataDir).c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  Outcome o;
  board->reportScore(300, "0", recordInto(o));
  Services::runPosted();
  EXPECT_EQ(o.calls, 1);
  EXPECT_EQ(o.success, false);
  EXPECT_TRUE(static_cast<LocalLeaderboard&>(*board).top("0", 10).empty());
  if (other) {
    // A score that met a lock waits with the store's values and lands on the store's next try.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    store->retryNow();
    EXPECT_EQ(static_cast<LocalLeaderboard&>(*board).top("0", 10).size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalLeaderboardFailure,
                         ::testing::Values(FailureCase{"signed_out", false, false, false},
                                           FailureCase{"write_locked", true, true, false},
                                           FailureCase{"no_database", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A score that met a lock is tried once more at exit, as the values waiting beside it are.
TEST_F(LocalLeaderboardTest, AScoreStillWaitingAtExitIsSavedThen) {
  auto store = openProgressStore(dir.str());
  auto board = openLocalLeaderboard(store, true);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(storage::progressPath(dir.str()).c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture log;
  board->reportScore(300, "0", {});
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_FALSE(store->allSaved());
  board.reset();
  store.reset();  // the game ends before the store's next try
  store = openProgressStore(dir.str());
  EXPECT_EQ(LocalLeaderboard(store, true).top("0", 10).size(), 1u) << log.all();
}

TEST_F(LocalLeaderboardTest, EmptyCallbackIsAllowed) {
  auto store = openProgressStore(dir.str());
  auto board = openLocalLeaderboard(store, true);
  board->reportScore(1, "0", {});
  Services::runPosted();
  EXPECT_EQ(static_cast<LocalLeaderboard&>(*board).top("0", 1).size(), 1u);
}

}  // namespace
}  // namespace rumble
