#pragma once
// The persistent key-value store of 32-bit integers (saved progress). Each write is committed at once,
// unless it is part of a batch: then the batch's writes are committed together when it closes, so that
// what the player sees as one change (a purchase: the fighter and its price) is saved whole or not at all.
#include <cstdint>
#include <string>
#include <string_view>

namespace rumble {

class KeyValueStore {
 public:
  virtual ~KeyValueStore() = default;
  virtual std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const = 0;
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;

  // Writes between the two land together. Reads in between see them at once. Batches nest: only the
  // outermost end commits. Use StoreBatch rather than calling these by hand.
  virtual void beginBatch() {}
  virtual void endBatch() {}
};

// Keeps the writes of one scope together:
//   { StoreBatch together(Services::store()); setInt(a); setInt(b); }  // a and b, or neither
class StoreBatch {
 public:
  explicit StoreBatch(KeyValueStore& store) : store_(store) { store_.beginBatch(); }
  ~StoreBatch() { store_.endBatch(); }
  StoreBatch(const StoreBatch&) = delete;
  StoreBatch& operator=(const StoreBatch&) = delete;

 private:
  KeyValueStore& store_;
};

}  // namespace rumble
