#include "engine/storage/sqlite_store.h"

#include <SDL.h>

#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/storage/database.h"
#include "platform/log.h"

namespace rumble {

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

std::shared_ptr<KeyValueStore> openProgressStore(const std::string& dataDir) {
  std::string dir = dataDir.empty() ? defaultDataDir() : dataDir;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    logError("data folder " + dir + " cannot be made (" + ec.message() +
             "); progress is kept in memory only");
    return std::make_shared<SqliteStore>(nullptr);
  }
  return std::make_shared<SqliteStore>(storage::Database::open(storage::progressPath(dir)));
}

SqliteStore::SqliteStore(std::unique_ptr<storage::Database> db) : db_(std::move(db)) {
  if (!db_) return;
  upsert_ = std::make_unique<storage::Statement>(
      db_->handle(),
      "INSERT INTO progress(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
  if (!*upsert_) {
    logError("progress database: cannot prepare writes (" + db_->lastError() +
             "); progress is kept in memory only");
    upsert_.reset();
    db_.reset();
    return;
  }
  loadAll();
}

SqliteStore::~SqliteStore() {
  upsert_.reset();  // finalized before the connection closes
  db_.reset();
}

void SqliteStore::loadAll() {
  storage::Statement all(db_->handle(), "SELECT key, value FROM progress");
  if (!all) return;
  int rc;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(all.get(), 0);
    std::string key = k ? reinterpret_cast<const char*>(k) : "";
    // The file may have been edited by hand: anything that is not a 32-bit integer reads as absent.
    sqlite3_int64 v = sqlite3_column_int64(all.get(), 1);
    if (sqlite3_column_type(all.get(), 1) != SQLITE_INTEGER || v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max()) {
      logWarning("progress database: value of '" + key + "' is not a 32-bit integer; ignored");
      continue;
    }
    values_[key] = Entry{static_cast<std::int32_t>(v), true};
  }
  if (rc != SQLITE_DONE)
    logError("progress database: reading saved values failed (" + db_->lastError() + ")");
}

std::int32_t SqliteStore::getInt(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second.value;
}

bool SqliteStore::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void SqliteStore::setInt(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  bool wasPending = false;
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), Entry{}).first;
  } else {
    // Rewriting a committed value would only cost a disk sync.
    if (it->second.committed && it->second.value == value) return;
    wasPending = !it->second.committed;
  }
  it->second = Entry{value, false};
  if (!wasPending) ++pending_;
  if (!db_) return;

  std::string why;
  if (!commit(it->first, it->second, &why)) {
    // The value stays in memory and is retried with the next write; one line per run of failures
    // keeps the log readable.
    if (!failing_)
      logError("progress database: saving '" + it->first + "' failed (" + why + "); kept in memory for now");
    failing_ = true;
    return;
  }
  failing_ = false;
  if (pending_ == 0) return;
  for (auto& [k, e] : values_)
    if (!e.committed && !commit(k, e, &why)) return;
}

bool SqliteStore::commit(const std::string& key, Entry& entry, std::string* why) {
  sqlite3_stmt* s = upsert_->get();
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(s, 2, entry.value);
  int rc = sqlite3_step(s);
  if (rc != SQLITE_DONE) *why = db_->lastError();
  upsert_->reset();
  if (rc != SQLITE_DONE) return false;
  entry.committed = true;
  --pending_;
  return true;
}

}  // namespace rumble
