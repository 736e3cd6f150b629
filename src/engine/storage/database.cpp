#include "engine/storage/database.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/log.h"

namespace rumble::storage {
namespace fs = std::filesystem;

namespace {

// How long a statement waits for another connection's write lock before giving up. Kept short: the
// store is written from the main thread and a long stall would freeze a frame.
constexpr int kBusyTimeoutMs = 200;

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

// Codes that say the file itself is not a usable database (as opposed to a busy lock, a full disk or
// a read-only folder, where the file is fine and must not be touched).
bool meansBrokenFile(int code) {
  switch (code & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_FORMAT:
    case SQLITE_ERROR:  // schema that does not fit ours
      return true;
    default:
      return false;
  }
}

// SQLite's reports can run over many lines; the log wants one short one.
std::string oneLine(std::string text) {
  for (auto& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  if (text.size() > 160) text = text.substr(0, 157) + "...";
  return text;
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
  for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
  fs::rename(path, target, ec);
  if (ec) return false;
  for (const char* side : {"-wal", "-shm"}) {
    std::error_code sideEc;
    if (fs::exists(path + side, sideEc)) fs::rename(path + side, target + side, sideEc);
  }
  *movedTo = target;
  return true;
}

sqlite3* openConnection(const std::string& path, int* code) {
  sqlite3* db = nullptr;
  *code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                          nullptr);
  return db;
}

}  // namespace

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
  return db_ ? sqlite3_errmsg(db_) : "no connection";
}

Database::Setup Database::setUp(std::string* why) {
  auto fail = [&](int code) {
    *why = oneLine(sqlite3_errmsg(db_));
    return meansBrokenFile(code) ? Setup::Broken : Setup::Failed;
  };
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // Checks first, while nothing has been written: a file we move aside stays exactly as we found it.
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
    if (!s) return fail(sqlite3_errcode(db_));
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

std::unique_ptr<Database> Database::open(const std::string& path) {
  std::error_code ec;
  const bool existed = fs::exists(path, ec);
  int code = SQLITE_OK;
  sqlite3* raw = openConnection(path, &code);
  std::unique_ptr<Database> db(new Database(raw, path));
  std::string why;
  Setup result = Setup::Failed;
  if (code == SQLITE_OK) {
    result = db->setUp(&why);
  } else {
    why = oneLine(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(code));
    result = existed && meansBrokenFile(code) ? Setup::Broken : Setup::Failed;
  }
  if (result == Setup::Ok) return db;
  db.reset();

  if (result == Setup::Failed || !existed) {
    logError("progress database " + path + " cannot be used (" + why + "); progress is kept in memory only");
    return nullptr;
  }
  std::string movedTo;
  if (!moveAside(path, &movedTo)) {
    logError("progress database " + path + " is unreadable (" + why +
             ") and could not be moved aside; progress is kept in memory only");
    return nullptr;
  }
  raw = openConnection(path, &code);
  db.reset(new Database(raw, path));
  std::string freshWhy;
  if (code != SQLITE_OK || db->setUp(&freshWhy) != Setup::Ok) {
    logError("progress database " + path + " is unreadable (" + why + "), moved aside to " + movedTo +
             ", and a fresh one failed too (" + (code != SQLITE_OK ? sqlite3_errstr(code) : freshWhy) +
             "); progress is kept in memory only");
    return nullptr;
  }
  logError("progress database " + path + " is unreadable (" + why + "); moved aside to " + movedTo +
           " and starting fresh");
  return db;
}

}  // namespace rumble::storage
