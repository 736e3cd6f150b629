#include "engine/storage/sqlite_store.h"

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/storage/database.h"
#include "platform/log.h"
#include "platform/services.h"

namespace rumble {
namespace {

using Access = storage::OpenResult::Access;
using Values = std::map<std::string, std::int32_t, std::less<>>;

// A fresh open of a file that could not be used: worth trying about once a second at first.
constexpr int kReopenFrames = 60;
// At exit there are no more frames to try in: a lock may be waited for a little.
constexpr int kExitBusyTimeoutMs = 500;

// What the notice banner tells the player, short enough for one line (the log line beside each says
// more).
constexpr const char* kNotSavedNotice = "Cannot save: the save file cannot be written";
constexpr const char* kUnreadNotice = "Cannot read the save file: this game is not saved";
constexpr const char* kBusyNotice = "Not saved yet: the save file is in use";
constexpr const char* kSavedAgainNotice = "Progress is being saved again";
constexpr const char* kBackNotice = "The saved progress is back";

std::string joinKeys(const std::set<std::string, std::less<>>& keys, std::size_t scores) {
  std::string out;
  for (auto& k : keys) out += (out.empty() ? "" : ", ") + ("'" + k + "'");
  if (scores > 0) out += (out.empty() ? "" : ", ") + std::to_string(scores) + " leaderboard scores";
  return out;
}

bool execOk(sqlite3* db, const char* sql, int* code) {
  *code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  return *code == SQLITE_OK;
}

}  // namespace

std::string defaultDataDir() {
  char* pref = SDL_GetPrefPath("Korvane", "StreetRumble");
  if (!pref) {
    logWarning(std::string("no preference folder (") + SDL_GetError() + "); saving in the current folder");
    return ".";
  }
  std::string dir = pref;
  SDL_free(pref);
  return dir;
}

std::shared_ptr<SqliteStore> openProgressStore(const std::string& dataDir) {
  std::string dir = dataDir.empty() ? defaultDataDir() : dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A folder that cannot be made shows up as a database that cannot be made, with the reason.
  auto store = std::make_shared<SqliteStore>(storage::progressPath(dir));
  store->scheduleRetry();
  return store;
}

SqliteStore::SqliteStore(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  adopt(storage::Database::open(path_), true);
}

SqliteStore::~SqliteStore() {
  if (!allSaved()) {
    if (mode_ == Mode::Unread) {
      logError("progress database " + path_ +
               ": this run's progress was not saved (the saved file could not be read at start)");
    } else {
      if (mode_ != Mode::Saving || !lastFailureBusy_) reopen();
      std::string why = "the file cannot be written";
      bool saved = false;
      failing_ = true;  // one line below says it all
      if (mode_ == Mode::Saving) {
        db_->setBusyTimeout(kExitBusyTimeoutMs);
        saved = commitDirty(&why);
      }
      if (!saved)
        logError("progress database " + path_ + ": could not save before exit (" + why +
                 "); lost: " + joinKeys(dirty_, scores_.size()));
    }
  }
  upsert_.reset();  // finalized before the connection closes
  db_.reset();
}

Values SqliteStore::loadAll(bool warn) {
  Values out;
  storage::Statement all(db_->handle(), "SELECT key, value FROM progress");
  if (!all) return out;
  int rc;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(all.get(), 0);
    std::string key = k ? reinterpret_cast<const char*>(k) : "";
    // The file may have been edited by hand: anything that is not a 32-bit integer reads as absent.
    sqlite3_int64 v = sqlite3_column_int64(all.get(), 1);
    if (sqlite3_column_type(all.get(), 1) != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
      if (warn) logWarning("progress database: value of '" + key + "' is not a 32-bit integer; ignored");
      continue;
    }
    out[key] = static_cast<std::int32_t>(v);
  }
  if (rc != SQLITE_DONE && warn)
    logError("progress database: reading saved values failed (" + db_->lastError() + ")");
  return out;
}

// Takes what an open gave: the file's values and whether they can be written. On a reopen the run's own
// writes stay on top of whatever the file holds.
void SqliteStore::adopt(storage::OpenResult opened, bool first) {
  upsert_.reset();
  db_ = std::move(opened.db);
  const Mode before = mode_;
  if (!opened.movedTo.empty())
    logError("progress database " + path_ + " is unreadable (" + opened.why + "); moved aside to " +
             opened.movedTo + (db_ ? " and starting fresh" : ""));

  if (db_) {
    Values file = loadAll(first || before == Mode::Unread);
    if (first || before == Mode::Unread) {
      values_ = file;
      dirty_.clear();
    } else {
      for (auto& [k, v] : file) values_.try_emplace(k, v);
      dirty_.clear();
      for (auto& [k, v] : values_)
        if (auto it = file.find(k); it == file.end() || it->second != v) dirty_.insert(k);
    }
    saved_ = std::move(file);
    if (opened.access == Access::ReadWrite) {
      upsert_ = std::make_unique<storage::Statement>(
          db_->handle(),
          "INSERT INTO progress(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
      if (!*upsert_) {
        opened.access = Access::ReadOnly;
        opened.why = "cannot prepare writes (" + db_->lastError() + ")";
        upsert_.reset();
      }
    }
    if (opened.access == Access::ReadWrite) {
      mode_ = Mode::Saving;
      db_->setBusyTimeout(0);  // the main thread never waits for a lock: a busy write waits for a later frame
    } else {
      mode_ = Mode::Copy;
      db_.reset();  // the values are copied; a later try opens afresh
    }
  } else if (opened.access == Access::None) {
    // Values we could not read are not ours to replace: a store already playing from a copy keeps it.
    if (first || before == Mode::Unread)
      mode_ = Mode::Unread;
    else
      mode_ = Mode::Copy;
  } else {  // NoFile
    if (!first && before != Mode::Unread) {
      saved_.clear();
      for (auto& [k, v] : values_) dirty_.insert(k);
    }
    mode_ = before == Mode::Unread && !first ? Mode::Unread : Mode::Copy;
  }

  // Say once what it means for the player: in the log, and on screen for whoever never reads it.
  if (first) {
    if (mode_ == Mode::Copy && opened.access == Access::ReadOnly) {
      logError("progress database " + path_ + " cannot be written (" + opened.why +
               "): the saved progress is read, but this run's progress is not being saved; it is kept in "
               "memory and saved once the file can be written");
      Services::notify(kNotSavedNotice);
    } else if (mode_ == Mode::Copy) {
      logError("progress database " + path_ + " cannot be made (" + opened.why +
               "); progress is kept in memory only, and saved once it can be");
      Services::notify(kNotSavedNotice);
    } else if (mode_ == Mode::Unread) {
      logError("progress database " + path_ + " cannot be read (" + opened.why +
               "); the file is left as it is, and this run plays a new game that is not saved over it");
      Services::notify(kUnreadNotice);
    }
  } else if (before != Mode::Saving && mode_ == Mode::Saving) {
    if (before == Mode::Unread) {
      logInfo("progress database " + path_ + " can be read again; the saved progress is back");
      Services::notify(kBackNotice);
    } else {
      logInfo("progress database " + path_ + " can be written again; saving " +
              std::to_string(dirty_.size()) + " values that were waiting");
      Services::notify(kSavedAgainNotice);
    }
  } else if (before == Mode::Unread && mode_ == Mode::Copy) {
    logInfo("progress database " + path_ +
            " can be read again (but not written); the saved progress is back");
  }
}

std::int32_t SqliteStore::getInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool SqliteStore::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void SqliteStore::setInt(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), value).first;
  it->second = value;
  wroteThisRun_ = true;
  // Writing back what the file already holds would only cost a disk sync.
  if (auto s = saved_.find(key); s != saved_.end() && s->second == value)
    dirty_.erase(it->first);
  else
    dirty_.insert(it->first);
  flush();
}

void SqliteStore::beginBatch() {
  ++batchDepth_;
}

void SqliteStore::endBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0) flush();
}

bool SqliteStore::waiting() const {
  if (mode_ == Mode::Unread) return !wroteThisRun_;
  return !dirty_.empty() || !scores_.empty();
}

bool SqliteStore::addScore(const std::string& board, std::int64_t score, std::int64_t time) {
  if (mode_ != Mode::Saving) return false;
  scores_.push_back({board, score, time});
  flush();
  return true;
}

bool SqliteStore::flush() {
  if (batchDepth_ > 0 || (dirty_.empty() && scores_.empty())) return true;
  if (mode_ != Mode::Saving) {
    scheduleRetry();
    return false;
  }
  std::string why;
  if (!commitDirty(&why)) return false;
  if (failing_) {
    logInfo("progress is being saved again");
    Services::notify(kSavedAgainNotice);
  }
  failing_ = false;
  retryInterval_ = 1;
  return true;
}

// Every waiting value in one transaction: values written together (a batch) are never split, whatever
// fails, and a crash leaves the file as it was before or after.
bool SqliteStore::commitDirty(std::string* why) {
  sqlite3* h = db_->handle();
  int rc = SQLITE_OK;
  auto fail = [&](int code) {
    *why = db_->lastError();
    if (!sqlite3_get_autocommit(h)) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    failed(*why, code);
    return false;
  };
  if (!execOk(h, "BEGIN IMMEDIATE", &rc)) return fail(rc);
  sqlite3_stmt* s = upsert_->get();
  for (const std::string& key : dirty_) {
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(s, 2, values_.find(key)->second);
    rc = sqlite3_step(s);
    upsert_->reset();
    if (rc != SQLITE_DONE) return fail(rc);
  }
  if (!scores_.empty()) {
    storage::Statement insert(h, "INSERT INTO scores(board, score, time) VALUES(?1, ?2, ?3)");
    if (!insert) return fail(sqlite3_errcode(h));
    for (const Score& row : scores_) {
      sqlite3_bind_text(insert.get(), 1, row.board.data(), static_cast<int>(row.board.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert.get(), 2, row.score);
      sqlite3_bind_int64(insert.get(), 3, row.time);
      rc = sqlite3_step(insert.get());
      sqlite3_reset(insert.get());
      if (rc != SQLITE_DONE) return fail(rc);
    }
  }
  if (!execOk(h, "COMMIT", &rc)) return fail(rc);
  for (const std::string& key : dirty_) saved_[key] = values_.find(key)->second;
  dirty_.clear();
  scores_.clear();
  return true;
}

void SqliteStore::failed(const std::string& why, int code) {
  lastFailureBusy_ = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
  if (!failing_) {
    logError("progress is not being saved (" + why + "); " + std::to_string(dirty_.size()) +
             " values wait in memory and are tried again: " + joinKeys(dirty_, scores_.size()));
    Services::notify(lastFailureBusy_ ? kBusyNotice : kNotSavedNotice);
  }
  failing_ = true;
  scheduleRetry();
}

void SqliteStore::reopen() {
  upsert_.reset();
  db_.reset();
  adopt(storage::Database::open(path_), false);
}

void SqliteStore::retryNow() {
  if (batchDepth_ > 0 || path_.empty()) return;
  if (!waiting()) {
    retryInterval_ = 1;
    return;
  }
  if (mode_ != Mode::Saving || !lastFailureBusy_) reopen();
  if (mode_ == Mode::Saving) flush();
  if (!waiting()) {
    retryInterval_ = 1;
    return;
  }
  // Tries that keep failing come less and less often.
  const int first = mode_ == Mode::Saving && lastFailureBusy_ ? 1 : kReopenFrames;
  retryInterval_ = std::min(kMaxRetryFrames, std::max(first, retryInterval_ * 2));
  scheduleRetry();
}

void SqliteStore::scheduleRetry() {
  if (retryPosted_ || path_.empty() || !waiting()) return;
  std::weak_ptr<SqliteStore> self = weak_from_this();
  if (self.expired()) return;  // not shared: nobody runs frames for it
  if (mode_ != Mode::Saving) retryInterval_ = std::max(retryInterval_, kReopenFrames);
  retryPosted_ = true;
  framesToRetry_ = retryInterval_;
  Services::post([self] {
    if (auto store = self.lock()) store->onFrame();
  });
}

void SqliteStore::onFrame() {
  retryPosted_ = false;
  if (--framesToRetry_ > 0) {
    const int left = framesToRetry_;
    scheduleRetry();
    framesToRetry_ = left;
    return;
  }
  retryNow();
}

}  // namespace rumble
