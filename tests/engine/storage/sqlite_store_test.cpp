#include "engine/storage/sqlite_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "engine/storage/database.h"
#include "fixtures.h"

namespace rumble {
namespace {

using testing::LogCapture;
using testing::ScratchDir;

// A second, independent connection to the file, to look at what really reached the disk.
struct RawDb {
  explicit RawDb(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
  ~RawDb() { sqlite3_close(db); }
  std::string text(const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
  }
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  sqlite3* db = nullptr;
};

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SqliteStore, ValuesSurviveReopenExactly) {
  ScratchDir dir;
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"TotalReward", 100},
      {"currentLevel", 20},
      {"P1", 1},
      {"negative", -250},
      {"min", INT32_MIN},
      {"max", INT32_MAX},
      {"", 7},
      {"it's \"quoted\"", 3},
      {"x'); DROP TABLE progress;--", 4},
      {"Pmünster", 5},
      {"zero", 0},
  };
  {
    auto store = openProgressStore(dir.str());
    for (auto& [k, v] : cases) store->setInt(k, v);
    store->setInt("currentLevel", 19);  // overwritten: the last write wins
    store->setInt("currentLevel", 20);
  }
  auto store = openProgressStore(dir.str());
  for (auto& [k, v] : cases) {
    EXPECT_TRUE(store->hasKey(k)) << k;
    EXPECT_EQ(store->getInt(k, -1), v) << k;
  }
  EXPECT_FALSE(store->hasKey("ins"));
  EXPECT_EQ(store->getInt("ins", 42), 42);

  // Only what the game wrote is in the file: no bookkeeping rows beside the keys.
  RawDb raw(storage::progressPath(dir.str()));
  EXPECT_EQ(raw.text("SELECT count(*) FROM progress"), std::to_string(cases.size()));
  EXPECT_EQ(raw.text("SELECT value FROM progress WHERE key = 'x''); DROP TABLE progress;--'"), "4");
}

TEST(SqliteStore, FileIsInWalModeAndEachWriteIsCommittedAtOnce) {
  ScratchDir dir;
  auto store = openProgressStore(dir.str());
  store->setInt("TotalReward", 350);
  // Read by another connection while the store is still open: nothing waits for a flush or a close.
  RawDb raw(storage::progressPath(dir.str()));
  EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.text("SELECT value FROM progress WHERE key = 'TotalReward'"), "350");
  store->setInt("TotalReward", 90);
  EXPECT_EQ(raw.text("SELECT value FROM progress WHERE key = 'TotalReward'"), "90");
}

struct BrokenFile {
  const char* name;
  void (*make)(const std::string& path);
};
void PrintTo(const BrokenFile& b, std::ostream* os) {
  *os << b.name;
}

class SqliteStoreBrokenFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(SqliteStoreBrokenFile, IsMovedAsideWithOneErrorAndPlayGoesOn) {
  ScratchDir dir;
  const std::string path = storage::progressPath(dir.str());
  GetParam().make(path);
  const std::string original = readFile(path);

  LogCapture log;
  auto store = openProgressStore(dir.str());
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  EXPECT_TRUE(log.contains("moved aside")) << log.all();
  EXPECT_EQ(store->getInt("TotalReward", 100), 100);

  // The broken file is kept, byte for byte, under a new name.
  std::string aside;
  for (auto& e : dir.entries())
    if (e.rfind("progress.db.corrupt-", 0) == 0 && e.find("-wal") == std::string::npos &&
        e.find("-shm") == std::string::npos)
      aside = e;
  ASSERT_FALSE(aside.empty()) << ::testing::PrintToString(dir.entries());
  EXPECT_TRUE(readFile(dir.file(aside)) == original) << "the moved file differs from the broken one";

  // The fresh store is a real one.
  store->setInt("TotalReward", 130);
  store.reset();
  LogCapture again;
  EXPECT_EQ(openProgressStore(dir.str())->getInt("TotalReward", 0), 130);
  EXPECT_EQ(again.count(LogLevel::Error), 0) << again.all();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteStoreBrokenFile,
    ::testing::Values(
        BrokenFile{
            "garbage",
            [](const std::string& p) { std::ofstream(p) << "this is not a database at all, just text"; }},
        BrokenFile{"truncated_header",
                   [](const std::string& p) {
                     std::ofstream(p, std::ios::binary)
                         << std::string("SQLite format 3\0", 16) << std::string(40, '\x7f');
                   }},
        BrokenFile{
            "damaged_pages",
            [](const std::string& p) {
              {
                RawDb raw(p);
                raw.exec(
                    "PRAGMA journal_mode=DELETE; CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000)"
                    " INSERT INTO progress SELECT 'key' || i, i FROM n;");
              }
              std::string bytes = readFile(p);
              for (std::size_t i = 4096 + 100; i < bytes.size(); i += 97) bytes[i] = static_cast<char>(0xA5);
              std::ofstream(p, std::ios::binary) << bytes;
            }},
        BrokenFile{
            "foreign_table",
            [](const std::string& p) {
              RawDb raw(p);
              raw.exec(
                  "CREATE TABLE progress(name TEXT, score REAL); INSERT INTO progress VALUES('a', 1.5);");
            }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, HandEditedValuesThatAreNotIntegersReadAsAbsent) {
  ScratchDir dir;
  openProgressStore(dir.str())->setInt("TotalReward", 1);
  {
    RawDb raw(storage::progressPath(dir.str()));
    raw.exec(
        "INSERT OR REPLACE INTO progress VALUES('TotalReward', 'lots'), ('currentLevel', 3.5),"
        " ('currentMission', 9999999999), ('P2', 1)");
  }
  LogCapture log;
  auto store = openProgressStore(dir.str());
  EXPECT_EQ(store->getInt("TotalReward", 100), 100);
  EXPECT_EQ(store->getInt("currentLevel", 1), 1);
  EXPECT_EQ(store->getInt("currentMission", 1), 1);
  EXPECT_EQ(store->getInt("P2", 0), 1);
  EXPECT_EQ(log.count(LogLevel::Warning), 3) << log.all();
  EXPECT_EQ(log.count(LogLevel::Error), 0) << log.all();
}

TEST(SqliteStore, UnusableFolderFallsBackToMemoryWithOneError) {
  ScratchDir dir;
  std::ofstream(dir.file("not-a-folder")) << "x";
  LogCapture log;
  auto store = openProgressStore(dir.file("not-a-folder"));
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  store->setInt("currentLevel", 4);
  EXPECT_EQ(store->getInt("currentLevel", 1), 4);
  EXPECT_FALSE(static_cast<SqliteStore&>(*store).persistent());
  EXPECT_EQ(readFile(dir.file("not-a-folder")), "x");
}

TEST(SqliteStore, LockedDatabaseIsNotMovedAside) {
  // Another process holding the write lock is not damage: the user's file must stay where it is.
  ScratchDir dir;
  openProgressStore(dir.str())->setInt("TotalReward", 640);
  RawDb other(storage::progressPath(dir.str()));
  ASSERT_EQ(other.exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"), SQLITE_OK);
  LogCapture log;
  auto store = openProgressStore(dir.str());
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  for (auto& e : dir.entries()) EXPECT_EQ(e.find("corrupt"), std::string::npos) << e;
  EXPECT_EQ(readFile(storage::progressPath(dir.str())).empty(), false);
  other.exec("COMMIT");
}

TEST(SqliteStore, FailedWriteIsKeptAndRetriedWithTheNextOne) {
  ScratchDir dir;
  auto store = openProgressStore(dir.str());
  store->setInt("TotalReward", 100);
  RawDb other(storage::progressPath(dir.str()));
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock past the busy timeout

  LogCapture log;
  store->setInt("TotalReward", 220);
  store->setInt("currentLevel", 2);
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();  // one line for the run of failures
  EXPECT_EQ(store->getInt("TotalReward", 0), 220);        // play sees the new value meanwhile

  other.exec("COMMIT");
  store->setInt("currentMission", 1);  // succeeds and takes the waiting values with it
  store.reset();
  auto reopened = openProgressStore(dir.str());
  EXPECT_EQ(reopened->getInt("TotalReward", 0), 220);
  EXPECT_EQ(reopened->getInt("currentLevel", 0), 2);
  EXPECT_EQ(reopened->getInt("currentMission", 0), 1);
}

// A writer killed with SIGKILL mid-stream: every value it was told had been written must be on disk.
class SqliteStoreKilled : public ::testing::TestWithParam<int> {};

TEST_P(SqliteStoreKilled, LosesNoAcknowledgedValue) {
  const int killAfter = GetParam();
  ScratchDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    auto store = openProgressStore(dir.str());
    for (std::int32_t i = 1;; ++i) {
      store->setInt("k" + std::to_string(i % 97), i);  // keys overwritten again and again
      store->setInt("last", i);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
    }
  }
  close(fds[1]);
  std::int32_t acked = 0, got = 0;
  while (acked < killAfter && read(fds[0], &got, sizeof got) == sizeof got) acked = got;
  kill(child, SIGKILL);
  while (read(fds[0], &got, sizeof got) == sizeof got) acked = got;  // acks already in the pipe count too
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GE(acked, killAfter);

  LogCapture log;
  auto store = openProgressStore(dir.str());
  EXPECT_EQ(log.count(LogLevel::Error), 0) << log.all();
  // The writer may have committed one step past its last acknowledgement, never fewer.
  const std::int32_t last = store->getInt("last", -1);
  EXPECT_TRUE(last == acked || last == acked + 1) << "last=" << last << " acked=" << acked;
  for (std::int32_t i = std::max(1, acked - 96); i <= acked; ++i) {
    std::int32_t v = store->getInt("k" + std::to_string(i % 97), -1);
    EXPECT_TRUE(v == i || v == i + 97) << "key k" << i % 97 << " = " << v << ", acknowledged " << i;
  }
  RawDb raw(storage::progressPath(dir.str()));
  EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok");
}

INSTANTIATE_TEST_SUITE_P(Points, SqliteStoreKilled, ::testing::Values(1, 500, 3000));

}  // namespace
}  // namespace rumble
