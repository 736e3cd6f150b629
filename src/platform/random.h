#pragma once
// The one seeded source of chance: the same seed and the same input give the same run.
#include <cstdint>
#include <random>

namespace rumble {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
  void seed(std::uint64_t s) { gen_.seed(s); }
  // A whole number drawn uniformly from [minInclusive, maxInclusive].
  int rangeInt(int minInclusive, int maxInclusive);
  // A float drawn uniformly from [lo, hi).
  float rangeFloat(float lo, float hi);
  std::mt19937_64& engine() { return gen_; }

 private:
  std::mt19937_64 gen_;
};

}  // namespace rumble
