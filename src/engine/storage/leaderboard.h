#pragma once
// The leaderboard kept on this machine: every reported score is a row (board, score, time) in the
// progress database's own "scores" table, written through the progress store's one connection.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services.h"

namespace rumble {

class SqliteStore;

// `signedIn` comes from the settings ("leaderboard_signed_in"); signed out, every report fails.
std::shared_ptr<Leaderboard> openLocalLeaderboard(std::shared_ptr<SqliteStore> store, bool signedIn);

class LocalLeaderboard final : public Leaderboard {
 public:
  LocalLeaderboard(std::shared_ptr<SqliteStore> store, bool signedIn);

  bool isSignedIn() const override { return signedIn_; }
  // Writes at once, without waiting for another program's lock; `done` runs on the main thread at the
  // start of the next frame, true only once the row is committed.
  void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) override;

  struct Entry {
    std::int64_t score = 0;
    std::int64_t time = 0;  // seconds since 1970
  };
  // The board's best scores, highest first (earlier first among equals).
  std::vector<Entry> top(const std::string& board, int count) const;

 private:
  bool insert(std::int64_t score, const std::string& board);

  std::shared_ptr<SqliteStore> store_;
  bool signedIn_;
};

}  // namespace rumble
