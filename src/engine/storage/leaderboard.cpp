#include "engine/storage/leaderboard.h"

#include <ctime>

#include "engine/storage/database.h"
#include "engine/storage/sqlite_store.h"
#include "platform/log.h"

namespace rumble {

std::shared_ptr<Leaderboard> openLocalLeaderboard(std::shared_ptr<SqliteStore> store, bool signedIn) {
  return std::make_shared<LocalLeaderboard>(std::move(store), signedIn);
}

LocalLeaderboard::LocalLeaderboard(std::shared_ptr<SqliteStore> store, bool signedIn)
    : store_(std::move(store)), signedIn_(signedIn) {}

bool LocalLeaderboard::insert(std::int64_t score, const std::string& board) {
  // The row goes through the store, so a score posted while a level's completion is being saved lands in
  // the same transaction as its coins and unlocks: the board never holds a score the wallet has not.
  // Nothing is kept while the progress file cannot be written; the store has said so already.
  return store_ && store_->addScore(board, score, static_cast<std::int64_t>(std::time(nullptr)));
}

void LocalLeaderboard::reportScore(std::int64_t score, const std::string& board,
                                   std::function<void(bool)> done) {
  const bool kept = signedIn_ && insert(score, board);
  // Completion always comes later, on the main thread, like a remote board's would. It says whether the
  // score is on disk by then; one that waits (the file is locked, the disk full) is saved with the
  // progress once it can be, but the answer is a failure.
  Services::post([done = std::move(done), kept, weak = std::weak_ptr<SqliteStore>(store_)] {
    auto store = weak.lock();
    if (done) done(kept && store && !store->scoresWaiting());
  });
}

std::vector<LocalLeaderboard::Entry> LocalLeaderboard::top(const std::string& board, int count) const {
  std::vector<Entry> out;
  storage::Database* db = store_ ? store_->database() : nullptr;
  if (!db || count <= 0) return out;
  storage::Statement q(db->handle(),
                       "SELECT score, time FROM scores WHERE board = ?1 ORDER BY score DESC, id LIMIT ?2");
  if (!q) return out;
  sqlite3_bind_text(q.get(), 1, board.data(), static_cast<int>(board.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(q.get(), 2, count);
  while (sqlite3_step(q.get()) == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(q.get(), 0), sqlite3_column_int64(q.get(), 1)});
  return out;
}

}  // namespace rumble
