#pragma once
// A thin owner of one SQLite connection to the progress database, shared by the key-value store and the
// local leaderboard. Opening tells the faults apart: only a file that is not a database, fails its
// integrity check or holds someone else's tables is moved aside; a file that may not be written (or even
// read), a full disk or another program's lock leave the file exactly as it is.
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rumble::storage {

// The database's file name inside the data folder.
inline constexpr const char* kProgressFile = "progress.db";

std::string progressPath(const std::string& dataDir);

// A prepared statement, finalized when it goes out of scope (always before its connection closes).
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }
  // Clears the previous run's bindings and state, ready for a new one.
  void reset();

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class Database;

struct OpenResult {
  enum class Access {
    ReadWrite,  // the file can be read and written
    ReadOnly,   // the values can be read, nothing can be written now (permissions, read-only folder, disk)
    None,       // the file is there but cannot be read now (permissions, another program's lock): untouched
    NoFile,     // there is no file and none can be made now
  };
  std::unique_ptr<Database> db;  // set for ReadWrite and ReadOnly
  Access access = Access::None;
  std::string why;      // what stood in the way, for the log (empty when ReadWrite)
  std::string movedTo;  // where a broken file was moved, when one was
};

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when absent) the database at `path` with WAL and synchronous=NORMAL, and makes sure
  // the schema is there. A broken file is renamed to "<path>.corrupt-<time>" and a fresh database takes
  // its place; any other fault gives the best access that can be had without touching the file. Logs
  // nothing: the store says what it means for the player.
  static OpenResult open(const std::string& path);

  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }
  // The journal mode SQLite reported after asking for WAL ("wal" unless the file system refuses it).
  const std::string& journalMode() const { return journalMode_; }
  // The connection's last error message, on one line.
  std::string lastError() const;
  // How long a statement may wait for another connection's lock (0: fail at once with SQLITE_BUSY).
  void setBusyTimeout(int ms);

 private:
  Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  enum class Setup { Ok, Broken, Failed };
  Setup check(std::string* why);
  Setup setUpForWriting(std::string* why);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string journalMode_;
};

// SQLite's reports can run over many lines; the log wants one short one.
std::string oneLine(std::string text);

}  // namespace rumble::storage
