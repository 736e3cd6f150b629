#pragma once
// Saved progress on SQLite: a table of text keys and 32-bit values in <data folder>/progress.db, each
// write its own committed transaction.
#include <map>
#include <memory>
#include <string>

#include "platform/storage.h"

namespace rumble {

namespace storage {
class Database;
class Statement;
}  // namespace storage

// SDL's per-user preference folder for this game (created when missing), or "." when SDL has none.
std::string defaultDataDir();

// Opens the progress store in `dataDir` (defaultDataDir() when empty). Never fails: a broken database is
// moved aside and replaced, and when no database can be made at all the values live in memory.
std::shared_ptr<KeyValueStore> openProgressStore(const std::string& dataDir);

class SqliteStore final : public KeyValueStore {
 public:
  explicit SqliteStore(std::unique_ptr<storage::Database> db);
  ~SqliteStore() override;

  std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  bool hasKey(std::string_view key) const override;

  // False when the store fell back to memory (nothing will outlive the process).
  bool persistent() const { return db_ != nullptr; }

 private:
  struct Entry {
    std::int32_t value = 0;
    bool committed = false;
  };
  void loadAll();
  bool commit(const std::string& key, Entry& entry, std::string* why);

  std::unique_ptr<storage::Database> db_;
  std::unique_ptr<storage::Statement> upsert_;
  std::map<std::string, Entry, std::less<>> values_;  // every key, read once at open
  std::size_t pending_ = 0;  // values not yet committed (a write failed); retried with the next write
  bool failing_ = false;     // the last write failed: its error line is out, the next ones stay quiet
};

}  // namespace rumble
