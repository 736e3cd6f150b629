#pragma once
// The persistent key-value store of 32-bit integers (saved progress). Each write is committed at once.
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
};

}  // namespace rumble
