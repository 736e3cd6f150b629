#include "engine/storage/database.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/log.h"

namespace rumble::storage {
namespace fs = std::filesystem;

namespace {

// How long opening waits for another connection's lock. Opening happens once, before the first frame;
// after that the store never waits (a write that meets a lock is queued and tried again next frame).
constexpr int kOpenBusyTimeoutMs = 100;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS progress("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value INTEGER NOT NULL"
    ") WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS scores("
    "  id INTEGER PRIMARY KEY,"
    "  board TEXT NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  time INTEGER NOT NULL"
    ");";

// Codes that say the file itself is not a database. Everything else (a refused permission, a read-only
// folder, a full disk, another program's lock, an I/O error) says nothing against the file, which is
// then left exactly as it is.
bool meansBrokenFile(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
      return true;
    default:
      return false;
  }
}

std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Renames the database and its write-ahead log out of the way. The log goes too: left behind, SQLite
// would replay its pages into the fresh database.
bool moveAside(const std::string& path, std::string* movedTo) {
  std::string base = path + ".corrupt-" + timeStamp();
  std::string target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(fs::symlink_status(target, ec)) && n < 1000; ++n)
    target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) return false;
  for (const char* side : {"-wal", "-shm"}) {
    std::error_code sideEc;
    if (fs::exists(path + side, sideEc)) fs::rename(path + side, target + side, sideEc);
  }
  *movedTo = target;
  return true;
}

// A path as a file: URI (for the immutable read below): the characters a URI gives meaning to are escaped.
std::string fileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : path) {
    if (c == '%' || c == '?' || c == '#' || c <= 0x20 || c >= 0x7f) {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// SQLite makes the write-ahead log and its index with the database's permissions. Once a read-only
// database has been read, they stay read-only after the database itself is made writable again, and
// every write would fail: they follow the database's own permissions.
void mendSideFiles(const std::string& path) {
  struct stat main {};
  if (::stat(path.c_str(), &main) != 0 || ::access(path.c_str(), R_OK | W_OK) != 0) return;
  for (const char* side : {"-wal", "-shm"}) {
    const std::string file = path + side;
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), W_OK) != 0)
      ::chmod(file.c_str(), main.st_mode & 0666);
  }
}

std::string describe(sqlite3* db, int code) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  if (db && sqlite3_system_errno(db) != 0)
    text += " (" + std::string(std::strerror(sqlite3_system_errno(db))) + ")";
  return oneLine(text);
}

}  // namespace

std::string oneLine(std::string text) {
  for (auto& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  if (text.size() > 160) text = text.substr(0, 157) + "...";
  return text;
}

std::string progressPath(const std::string& dataDir) {
  return (fs::path(dataDir) / kProgressFile).string();
}

// --- statements ------------------------------------------------------------------------------

Statement::Statement(sqlite3* db, std::string_view sql) {
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_,
                         nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    sqlite3_finalize(stmt_);
    stmt_ = o.stmt_;
    o.stmt_ = nullptr;
  }
  return *this;
}

void Statement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

// --- the connection --------------------------------------------------------------------------

Database::~Database() {
  // Statements belong to their owners and are finalized before this; a plain close refuses while one
  // is left, which would be a bug here: say so, and let SQLite close once the last one goes.
  if (db_ && sqlite3_close(db_) != SQLITE_OK) {
    logError("progress database: closed with statements still open (" + lastError() + ")");
    sqlite3_close_v2(db_);
  }
}

std::string Database::lastError() const {
  return db_ ? oneLine(sqlite3_errmsg(db_)) : "no connection";
}

void Database::setBusyTimeout(int ms) {
  sqlite3_busy_timeout(db_, ms);
}

// Reads only: a file we move aside stays exactly as we found it.
Database::Setup Database::check(std::string* why) {
  auto fail = [&](int code) {
    *why = describe(db_, code);
    return meansBrokenFile(code) ? Setup::Broken : Setup::Failed;
  };
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
  // The first statement is where a file that is not a database shows itself.
  {
    Statement check(db_, "PRAGMA quick_check(1)");
    if (!check) return fail(sqlite3_errcode(db_));
    int rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) return fail(rc);
    const unsigned char* text = sqlite3_column_text(check.get(), 0);
    std::string verdict = text ? reinterpret_cast<const char*>(text) : "";
    if (verdict != "ok") {
      *why = "integrity check: " + oneLine(verdict);
      return Setup::Broken;
    }
  }
  // Tables under our names with other columns (someone else's file) do not fit.
  for (auto [table, probe] : {std::pair{"progress", "SELECT key, value FROM progress LIMIT 0"},
                              std::pair{"scores", "SELECT board, score, time FROM scores LIMIT 0"}}) {
    Statement exists(db_, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    if (!exists) return fail(sqlite3_errcode(db_));
    sqlite3_bind_text(exists.get(), 1, table, -1, SQLITE_STATIC);
    int rc = sqlite3_step(exists.get());
    if (rc == SQLITE_DONE) continue;
    if (rc != SQLITE_ROW) return fail(rc);
    Statement s(db_, probe);
    if (!s) {
      if ((sqlite3_errcode(db_) & 0xff) != SQLITE_ERROR) return fail(sqlite3_errcode(db_));
      *why = "table '" + std::string(table) + "' is not ours (" + lastError() + ")";
      return Setup::Broken;
    }
  }
  return Setup::Ok;
}

Database::Setup Database::setUpForWriting(std::string* why) {
  auto fail = [&](int code) {
    *why = describe(db_, code);
    return Setup::Failed;
  };
  // SQLite opens a file it may not write read-only without a word.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    *why = "the file is read-only";
    return Setup::Failed;
  }
  {
    Statement mode(db_, "PRAGMA journal_mode=WAL");
    if (!mode) return fail(sqlite3_errcode(db_));
    int rc = sqlite3_step(mode.get());
    if (rc != SQLITE_ROW) return fail(rc);
    const unsigned char* text = sqlite3_column_text(mode.get(), 0);
    journalMode_ = text ? reinterpret_cast<const char*>(text) : "";
  }
  if (journalMode_ != "wal")
    logWarning("progress database: journal mode is '" + journalMode_ + "', not WAL; writes are slower");
  // Not stored in the file: every connection has to ask. NORMAL in WAL mode survives a killed process.
  if (int rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr); rc != SQLITE_OK)
    return fail(rc);
  if (int rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr); rc != SQLITE_OK) return fail(rc);
  return Setup::Ok;
}

OpenResult Database::open(const std::string& path) {
  using Access = OpenResult::Access;
  OpenResult out;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  const bool existed = fs::exists(status);
  if (existed && !fs::is_regular_file(status)) {
    out.access = Access::None;
    out.why = "it is not a file";
    return out;
  }

  auto connect = [&](const std::string& name, int flags, int* code) {
    sqlite3* raw = nullptr;
    *code = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    std::unique_ptr<Database> db(new Database(raw, path));
    return db;
  };

  // 1. Read and write, the normal case.
  if (existed) mendSideFiles(path);
  int code = SQLITE_OK;
  std::string why;
  auto db = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &code);
  Setup result = Setup::Failed;
  if (code == SQLITE_OK) {
    result = db->check(&why);
    if (result == Setup::Ok) result = db->setUpForWriting(&why);
  } else {
    why = describe(db->handle(), code);
    result = meansBrokenFile(code) ? Setup::Broken : Setup::Failed;
  }
  if (result == Setup::Ok) {
    out.db = std::move(db);
    out.access = Access::ReadWrite;
    return out;
  }
  db.reset();

  if (result == Setup::Broken && existed) {
    std::string movedTo;
    if (moveAside(path, &movedTo)) {
      out.movedTo = movedTo;
      out.why = why;
      std::string freshWhy;
      db = connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &code);
      if (code == SQLITE_OK && db->check(&freshWhy) == Setup::Ok &&
          db->setUpForWriting(&freshWhy) == Setup::Ok) {
        out.db = std::move(db);
        out.access = Access::ReadWrite;
        return out;
      }
      out.access = Access::NoFile;
      out.why = why + "; a fresh one failed too: " + (code != SQLITE_OK ? sqlite3_errstr(code) : freshWhy);
      return out;
    }
    out.access = Access::None;
    out.why = why + "; it could not be moved aside";
    return out;
  }
  if (!existed) {
    // Nothing of the player's is there: whatever we may have created is not worth keeping.
    std::error_code rmEc;
    if (fs::exists(path, rmEc) && fs::file_size(path, rmEc) == 0) fs::remove(path, rmEc);
    out.access = Access::NoFile;
    out.why = why;
    return out;
  }

  // 2. The file is kept as it is; its values may still be read. A read-only folder stops SQLite from
  // making the write-ahead log's index, which even reading needs; an immutable read does without.
  out.why = why;
  for (const std::string& name : {path, fileUri(path) + "?mode=ro&immutable=1"}) {
    std::string roWhy;
    db = connect(name, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, &code);
    if (code == SQLITE_OK && db->check(&roWhy) == Setup::Ok) {
      out.db = std::move(db);
      out.access = Access::ReadOnly;
      return out;
    }
    db.reset();
  }
  out.access = Access::None;
  return out;
}

}  // namespace rumble::storage
