#pragma once
// A thin owner of one SQLite connection to the progress database, shared by the key-value store and the
// local leaderboard. Opening checks the file and moves a broken one aside so play can go on.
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

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when absent) the database at `path` with WAL and synchronous=NORMAL, and makes
  // sure the schema is there. A file that cannot be opened or fails its check is renamed to
  // "<path>.corrupt-<time>" with one error line, and a fresh database takes its place. Returns null
  // only when not even a fresh database can be made (the caller then keeps values in memory).
  static std::unique_ptr<Database> open(const std::string& path);

  sqlite3* handle() const { return db_; }
  const std::string& path() const { return path_; }
  // The journal mode SQLite reported after asking for WAL ("wal" unless the file system refuses it).
  const std::string& journalMode() const { return journalMode_; }
  // The connection's last error message.
  std::string lastError() const;

 private:
  Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  enum class Setup { Ok, Broken, Failed };
  Setup setUp(std::string* why);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string journalMode_;
};

}  // namespace rumble::storage
