#include "engine/storage/leaderboard.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include "engine/storage/database.h"
#include "engine/storage/sqlite_store.h"
#include "platform/log.h"

namespace rumble {

std::shared_ptr<Leaderboard> openLocalLeaderboard(const std::string& dataDir, bool signedIn) {
  std::string dir = dataDir.empty() ? defaultDataDir() : dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::unique_ptr<storage::Database> db;
  // A folder that cannot be made was reported by the progress store already; scores just fail then.
  if (!ec) db = storage::Database::open(storage::progressPath(dir));
  return std::make_shared<LocalLeaderboard>(std::move(db), signedIn);
}

LocalLeaderboard::LocalLeaderboard(std::unique_ptr<storage::Database> db, bool signedIn)
    : db_(std::move(db)), signedIn_(signedIn) {
  if (!db_) return;
  insert_ = std::make_unique<storage::Statement>(db_->handle(),
                                                 "INSERT INTO scores(board, score, time) VALUES(?1, ?2, ?3)");
  if (!*insert_) {
    logError("leaderboard: cannot prepare writes (" + db_->lastError() + ")");
    insert_.reset();
    db_.reset();
  }
}

LocalLeaderboard::~LocalLeaderboard() {
  insert_.reset();  // finalized before the connection closes
  db_.reset();
}

bool LocalLeaderboard::insert(std::int64_t score, const std::string& board) {
  if (!insert_) return false;
  sqlite3_stmt* s = insert_->get();
  sqlite3_bind_text(s, 1, board.data(), static_cast<int>(board.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(s, 2, score);
  sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(std::time(nullptr)));
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) logWarning("leaderboard: saving a score failed (" + db_->lastError() + ")");
  insert_->reset();
  return rc == SQLITE_DONE;
}

void LocalLeaderboard::reportScore(std::int64_t score, const std::string& board,
                                   std::function<void(bool)> done) {
  const bool ok = signedIn_ && insert(score, board);
  // Completion always comes later, on the main thread, like a remote board's would.
  Services::post([done = std::move(done), ok] {
    if (done) done(ok);
  });
}

std::vector<LocalLeaderboard::Entry> LocalLeaderboard::top(const std::string& board, int count) const {
  std::vector<Entry> out;
  if (!db_ || count <= 0) return out;
  storage::Statement q(db_->handle(),
                       "SELECT score, time FROM scores WHERE board = ?1 ORDER BY score DESC, id LIMIT ?2");
  if (!q) return out;
  sqlite3_bind_text(q.get(), 1, board.data(), static_cast<int>(board.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(q.get(), 2, count);
  while (sqlite3_step(q.get()) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(q.get(), 0), sqlite3_column_int64(q.get(), 1)});
  return out;
}

}  // namespace rumble
