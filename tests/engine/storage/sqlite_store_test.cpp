#include "engine/storage/sqlite_store.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/storage/database.h"
#include "engine/storage/leaderboard.h"
#include "fixtures.h"
#include "platform/services.h"
#include "support/fault_vfs.h"

namespace rumble {
namespace {

using testing::FaultVfs;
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
  EXPECT_EQ(store->mode(), SqliteStore::Mode::Copy);
  EXPECT_FALSE(store->allSaved());
  EXPECT_EQ(readFile(dir.file("not-a-folder")), "x");
}

TEST(SqliteStore, AFolderWhereTheFileShouldBeIsLeftAlone) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.file("progress.db/inside"));
  LogCapture log;
  auto store = openProgressStore(dir.str());
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("progress.db/inside")));
  for (auto& e : dir.entries()) EXPECT_EQ(e.find("corrupt"), std::string::npos) << e;
}

TEST(SqliteStore, LockedAtStartIsNotMovedAsideAndItsValuesAreRead) {
  // Another process holding the database's lock is not damage: the user's file stays where it is, the
  // saved values are read, and the run's writes are saved once the lock is gone.
  ScratchDir dir;
  openProgressStore(dir.str())->setInt("TotalReward", 640);
  auto other = std::make_unique<RawDb>(storage::progressPath(dir.str()));
  ASSERT_EQ(other->exec("PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE"), SQLITE_OK);
  LogCapture log;
  auto store = openProgressStore(dir.str());
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  EXPECT_TRUE(log.contains("this run's progress is not being saved")) << log.all();
  for (auto& e : dir.entries()) EXPECT_EQ(e.find("corrupt"), std::string::npos) << e;
  EXPECT_EQ(store->getInt("TotalReward", 100), 640);
  store->setInt("TotalReward", 700);
  other->exec("COMMIT");
  other.reset();
  store->retryNow();
  EXPECT_TRUE(store->allSaved());
  EXPECT_EQ(
      RawDb(storage::progressPath(dir.str())).text("SELECT value FROM progress WHERE key='TotalReward'"),
      "700");
}

TEST(SqliteStore, AWriteThatMeetsALockIsQueuedWithoutWaitingAndSavedOnALaterFrame) {
  auto& vfs = FaultVfs::install();  // before the store opens: its connection counts its sleeps
  ScratchDir dir;
  auto store = openProgressStore(dir.str());
  store->setInt("TotalReward", 100);
  RawDb other(storage::progressPath(dir.str()));
  ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);  // holds the write lock

  LogCapture log;
  Services::takeNotices();
  vfs.arm({});
  store->setInt("TotalReward", 220);
  store->setInt("currentLevel", 2);
  // The main thread did not wait for the other program at all (it used to sleep through 205 ms of it).
  EXPECT_EQ(vfs.sleeps(), 0);
  vfs.disarm();
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();  // one line for the run of failures
  EXPECT_TRUE(log.contains("'TotalReward'")) << log.all();
  // The player is told too, once, on screen.
  EXPECT_EQ(Services::takeNotices(), std::vector<std::string>{"Not saved yet: the save file is in use"});
  EXPECT_EQ(store->getInt("TotalReward", 0), 220);  // play sees the new value meanwhile

  for (int frame = 0; frame < 5; ++frame) Services::runPosted();
  EXPECT_FALSE(store->allSaved());
  other.exec("COMMIT");
  // No further write is needed: the store's own tries on later frames save what waited.
  for (int frame = 0; frame < 64 && !store->allSaved(); ++frame) Services::runPosted();
  EXPECT_TRUE(store->allSaved());
  EXPECT_TRUE(log.contains("saved again")) << log.all();
  EXPECT_EQ(Services::takeNotices(), std::vector<std::string>{"Progress is being saved again"});
  store.reset();
  Services::reset();
  auto reopened = openProgressStore(dir.str());
  EXPECT_EQ(reopened->getInt("TotalReward", 0), 220);
  EXPECT_EQ(reopened->getInt("currentLevel", 0), 2);
}

TEST(SqliteStore, ABatchIsCommittedWholeAtItsEndAndNestedBatchesAtTheOutermost) {
  ScratchDir dir;
  auto store = openProgressStore(dir.str());
  store->setInt("TotalReward", 500);
  RawDb raw(storage::progressPath(dir.str()));
  auto onDisk = [&](const char* key) {
    return raw.text(
        ("SELECT coalesce((SELECT value FROM progress WHERE key='" + std::string(key) + "'), 'absent')")
            .c_str());
  };
  {
    StoreBatch outer(*store);
    store->setInt("P2", 1);
    {
      StoreBatch inner(*store);
      store->setInt("TotalReward", 200);
    }
    EXPECT_EQ(store->getInt("TotalReward", 0), 200);  // the game sees its writes at once
    EXPECT_EQ(onDisk("P2"), "absent");
    EXPECT_EQ(onDisk("TotalReward"), "500");
  }
  EXPECT_EQ(onDisk("P2"), "1");
  EXPECT_EQ(onDisk("TotalReward"), "200");
}

// --- faults of the disk and of permissions --------------------------------------------------------

// Runs `body` in a child process as an ordinary user: root reads and writes any file, so permissions
// prove nothing for it. `body` returns what went wrong, empty when everything held.
std::string asOrdinaryUser(const std::string& dir, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    std::string out;
    if (geteuid() == 0) {
      if (chown(dir.c_str(), 65534, 65534) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
        out = "cannot become an ordinary user";
    }
    if (out.empty()) out = body();
    if (write(fds[1], out.data(), out.size()) < 0) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the child died: " + out;
  return out;
}

// Collects what a check in the child found wrong.
struct Findings {
  std::string text;
  void check(bool ok, const std::string& what) {
    if (!ok) text += what + "\n";
  }
};

struct PermissionCase {
  const char* name;
  // Makes the fault once a store has saved TotalReward = 555 and currentLevel = 7, and mends it.
  void (*make)(const std::string& dir);
  void (*mend)(const std::string& dir);
  SqliteStore::Mode mode;  // what the store runs in while the fault lasts
};
void PrintTo(const PermissionCase& c, std::ostream* os) {
  *os << c.name;
}

class SqliteStorePermission : public ::testing::TestWithParam<PermissionCase> {};

// A file or folder the game may not use is not a corrupt file: it is kept as it is, its values are read
// where they can be, one line says that progress is not being saved, and once the fault is mended the
// values the run wrote are saved, never anything the run made up over what it could not read.
TEST_P(SqliteStorePermission, KeepsTheFileSaysSoOnceAndSavesOnceMended) {
  const PermissionCase c = GetParam();
  ScratchDir dir;
  const std::string path = storage::progressPath(dir.str());
  std::string problems = asOrdinaryUser(dir.str(), [&] {
    Findings f;
    {
      auto store = openProgressStore(dir.str());
      store->setInt("TotalReward", 555);
      store->setInt("currentLevel", 7);
    }
    const std::string original = readFile(path);
    c.make(dir.str());
    Services::reset();
    LogCapture log;
    auto store = openProgressStore(dir.str());
    auto board = openLocalLeaderboard(store, true);  // shares the store's connection: no second line
    f.check(log.count(LogLevel::Error) == 1, "one error line expected, got:\n" + log.all());
    const bool readable = c.mode != SqliteStore::Mode::Unread;
    // The player, who never reads the log, is told on screen.
    const std::vector<std::string> told = Services::takeNotices();
    f.check(told == std::vector<std::string>{readable ? "Cannot save: the save file cannot be written"
                                                      : "Cannot read the save file: this game is not saved"},
            "one notice for the player, got " + ::testing::PrintToString(told));
    f.check(store->mode() == c.mode, "unexpected mode " + std::to_string(static_cast<int>(store->mode())));
    for (auto& e : dir.entries()) f.check(e.find("corrupt") == std::string::npos, "moved aside: " + e);
    f.check(store->getInt("TotalReward", 100) == (readable ? 555 : 100), "coins as read");
    store->setInt("TotalReward", 600);
    for (int frame = 0; frame < 200; ++frame) Services::runPosted();  // tries on later frames fail quietly
    f.check(log.count(LogLevel::Error) == 1, "the failing tries must stay quiet:\n" + log.all());
    f.check(Services::takeNotices().empty(), "the failing tries must not tell the player again");
    c.mend(dir.str());
    f.check(readFile(path) == original || !readable, "the file changed while it could not be used");
    store->retryNow();
    f.check(store->allSaved() == readable, "saved once mended:\n" + log.all());
    f.check(Services::takeNotices() == (readable ? std::vector<std::string>{"Progress is being saved again"}
                                                 : std::vector<std::string>{}),
            "told once it saves again");
    store.reset();
    board.reset();
    Services::reset();
    auto reopened = openProgressStore(dir.str());
    // A run that could not read the file played a new game: it is never written over the saved one.
    f.check(reopened->getInt("TotalReward", 0) == (readable ? 600 : 555), "coins after mending");
    f.check(reopened->getInt("currentLevel", 0) == 7, "the level is kept");
    return f.text;
  });
  EXPECT_EQ(problems, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqliteStorePermission,
    ::testing::Values(
        PermissionCase{"unreadable_file",
                       [](const std::string& d) { chmod(storage::progressPath(d).c_str(), 0); },
                       [](const std::string& d) { chmod(storage::progressPath(d).c_str(), 0644); },
                       SqliteStore::Mode::Unread},
        PermissionCase{"read_only_file",
                       [](const std::string& d) { chmod(storage::progressPath(d).c_str(), 0444); },
                       [](const std::string& d) { chmod(storage::progressPath(d).c_str(), 0644); },
                       SqliteStore::Mode::Copy},
        PermissionCase{"read_only_folder", [](const std::string& d) { chmod(d.c_str(), 0555); },
                       [](const std::string& d) { chmod(d.c_str(), 0755); }, SqliteStore::Mode::Copy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, AFileThatCouldNotBeReadComesBackWhenTheRunHasWrittenNothing) {
  ScratchDir dir;
  std::string problems = asOrdinaryUser(dir.str(), [&] {
    Findings f;
    openProgressStore(dir.str())->setInt("TotalReward", 555);
    const std::string path = storage::progressPath(dir.str());
    chmod(path.c_str(), 0);
    Services::reset();
    auto store = openProgressStore(dir.str());
    f.check(store->getInt("TotalReward", 100) == 100, "nothing to read yet");
    chmod(path.c_str(), 0644);
    for (int frame = 0;
         frame < 2 * SqliteStore::kMaxRetryFrames && store->mode() == SqliteStore::Mode::Unread; ++frame)
      Services::runPosted();
    f.check(store->mode() == SqliteStore::Mode::Saving, "the file is tried again on later frames");
    f.check(store->getInt("TotalReward", 100) == 555, "the saved progress is back");
    return f.text;
  });
  EXPECT_EQ(problems, "");
}

TEST(SqliteStore, AReadOnlyFolderWithNoFileStartsANewGameAndSavesItOnceWritable) {
  ScratchDir dir;
  std::string problems = asOrdinaryUser(dir.str(), [&] {
    Findings f;
    chmod(dir.str().c_str(), 0555);
    LogCapture log;
    auto store = openProgressStore(dir.str());
    f.check(log.count(LogLevel::Error) == 1, "one line:\n" + log.all());
    store->setInt("currentLevel", 2);
    chmod(dir.str().c_str(), 0755);
    store->retryNow();
    f.check(store->allSaved(), "saved once the folder can be written");
    store.reset();
    Services::reset();
    f.check(openProgressStore(dir.str())->getInt("currentLevel", 0) == 2, "reopened");
    return f.text;
  });
  EXPECT_EQ(problems, "");
}

struct DiskCase {
  const char* name;
  int code;
  bool atStart;  // the disk fails from before the store opens
};
void PrintTo(const DiskCase& c, std::ostream* os) {
  *os << c.name;
}

class SqliteStoreDisk : public ::testing::TestWithParam<DiskCase> {};

// A full or failing disk keeps the saved values readable and the run's writes in memory, says once
// which values wait, saves them all when the disk recovers, and at exit names what could not be saved.
TEST_P(SqliteStoreDisk, KeepsWritesInMemoryNamesThemAndSavesThemWhenItRecovers) {
  const DiskCase c = GetParam();
  auto& vfs = FaultVfs::install();
  ScratchDir dir;
  {
    auto store = openProgressStore(dir.str());
    store->setInt("TotalReward", 555);
    store->setInt("currentLevel", 7);
  }
  Services::reset();
  LogCapture log;
  if (c.atStart) vfs.arm({0, 1, c.code});
  auto store = openProgressStore(dir.str());
  if (!c.atStart) vfs.arm({0, 1, c.code});
  EXPECT_EQ(store->getInt("TotalReward", 100), 555);
  EXPECT_EQ(store->getInt("currentLevel", 1), 7);
  store->setInt("TotalReward", 575);
  store->setInt("currentLevel", 8);
  EXPECT_EQ(store->getInt("currentLevel", 1), 8);
  for (int frame = 0; frame < 100; ++frame) Services::runPosted();
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  EXPECT_TRUE(log.contains("'TotalReward'")) << "the line names the values that wait:\n" << log.all();
  EXPECT_EQ(Services::takeNotices(),
            std::vector<std::string>{"Cannot save: the save file cannot be written"});
  vfs.disarm();
  for (int frame = 0; frame < 2 * SqliteStore::kMaxRetryFrames && !store->allSaved(); ++frame)
    Services::runPosted();
  EXPECT_TRUE(store->allSaved());
  EXPECT_EQ(Services::takeNotices(), std::vector<std::string>{"Progress is being saved again"});
  store.reset();
  Services::reset();
  auto reopened = openProgressStore(dir.str());
  EXPECT_EQ(reopened->getInt("TotalReward", 0), 575);
  EXPECT_EQ(reopened->getInt("currentLevel", 0), 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteStoreDisk,
                         ::testing::Values(DiskCase{"full_during_play", SQLITE_FULL, false},
                                           DiskCase{"io_error_during_play", SQLITE_IOERR_WRITE, false},
                                           DiskCase{"full_at_start", SQLITE_FULL, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, ValuesThatCannotBeSavedByExitAreNamedInOneLine) {
  auto& vfs = FaultVfs::install();
  ScratchDir dir;
  auto store = openProgressStore(dir.str());
  vfs.arm({0, 1, SQLITE_FULL});
  store->setInt("TotalReward", 575);
  store->setInt("currentLevel", 8);
  LogCapture log;
  store.reset();
  vfs.disarm();
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  EXPECT_TRUE(log.contains("lost: 'TotalReward', 'currentLevel'") ||
              log.contains("lost: 'currentLevel', 'TotalReward'"))
      << log.all();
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
