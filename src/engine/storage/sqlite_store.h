#pragma once
// Saved progress on SQLite: a table of text keys and 32-bit values in <data folder>/progress.db. Every
// write, or every batch of writes, is one committed transaction.
//
// The game always sees its own writes at once; the disk follows when it can. A write that cannot be
// committed (another program's lock, a full disk, a file or folder made read-only) stays in memory and
// is tried again on later frames, never by waiting on the main thread. A file that cannot be written at
// start is read and left alone, and this run's progress is kept in memory until it can be written; one
// that cannot even be read is left alone too, and the run starts from a new game that is never written
// over it.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/storage.h"

namespace rumble {

namespace storage {
class Database;
class Statement;
struct OpenResult;
}  // namespace storage

// SDL's per-user preference folder for this game (created when missing), or "." when SDL has none.
std::string defaultDataDir();

class SqliteStore;
// Opens the progress store in `dataDir` (defaultDataDir() when empty). Never fails; see above.
std::shared_ptr<SqliteStore> openProgressStore(const std::string& dataDir);

class SqliteStore final : public KeyValueStore, public std::enable_shared_from_this<SqliteStore> {
 public:
  // What the store can do with its file at the moment.
  enum class Mode {
    Saving,  // writes are committed to the file
    Copy,    // the saved values were read (or there were none); writes wait in memory to be saved
    Unread,  // a file is there that could not be read: the run plays a new game that is not saved
  };
  // `path` empty: a store in memory only (no file at all, ever).
  explicit SqliteStore(std::string path);
  ~SqliteStore() override;

  std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  bool hasKey(std::string_view key) const override;
  void beginBatch() override;
  void endBatch() override;

  Mode mode() const { return mode_; }
  // False while some of the run's values are not on disk (yet).
  bool allSaved() const { return dirty_.empty() && scores_.empty(); }
  // The connection the leaderboard shares, or null while the file cannot be written.
  storage::Database* database() const { return mode_ == Mode::Saving ? db_.get() : nullptr; }
  // A row for the leaderboard's scores table, written in the same transaction as the values waiting
  // beside it: a score posted inside a batch (a level's completion) lands with that batch or not at all.
  // False, and nothing kept, while the file cannot be written.
  bool addScore(const std::string& board, std::int64_t score, std::int64_t time);
  bool scoresWaiting() const { return !scores_.empty(); }
  // One more try at whatever is waiting. The store schedules its own tries on later frames (through
  // Services::post, so it must be owned by a shared_ptr); tests call this to try at once.
  void retryNow();
  // Schedules the next try when something waits; openProgressStore calls it once the store is shared.
  void scheduleRetry();

  // Frames between tries, doubling after each failed one up to the cap (about ten seconds).
  static constexpr int kMaxRetryFrames = 600;

 private:
  void adopt(storage::OpenResult opened, bool first);
  std::map<std::string, std::int32_t, std::less<>> loadAll(bool warn);
  bool flush();
  bool commitDirty(std::string* why);
  void failed(const std::string& why, int code);
  bool waiting() const;
  void reopen();
  void onFrame();

  std::string path_;
  std::unique_ptr<storage::Database> db_;
  std::unique_ptr<storage::Statement> upsert_;
  Mode mode_ = Mode::Copy;
  std::map<std::string, std::int32_t, std::less<>> values_;  // what the game sees
  std::map<std::string, std::int32_t, std::less<>> saved_;   // what the file holds, as far as we know
  std::set<std::string, std::less<>> dirty_;                 // keys whose value differs from the file's
  struct Score {
    std::string board;
    std::int64_t score, time;
  };
  std::vector<Score> scores_;  // leaderboard rows that wait with the values
  bool wroteThisRun_ = false;
  int batchDepth_ = 0;
  bool failing_ = false;          // the failure line is out; the next failures stay quiet until it recovers
  bool retryPosted_ = false;      // a frame callback is waiting
  int framesToRetry_ = 0;         // frames left before the next try
  int retryInterval_ = 1;         // frames between tries, doubling
  bool lastFailureBusy_ = false;  // a lock clears by itself; anything else is worth a fresh open
};

}  // namespace rumble
