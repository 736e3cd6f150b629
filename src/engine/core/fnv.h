#pragma once
// FNV-1a, 64 bits: an order-sensitive fingerprint of bytes, for telling two runs or two inputs apart (not
// for anything an attacker chooses). Floats count by their bits.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/math.h"

namespace rumble {

struct Fnv1a {
  static constexpr std::uint64_t kOffsetBasis = 14695981039346656037ull;
  static constexpr std::uint64_t kPrime = 1099511628211ull;

  std::uint64_t h;

  explicit Fnv1a(std::uint64_t basis = kOffsetBasis) : h(basis) {}

  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * kPrime;
  }
  void f(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    bytes(&bits, sizeof bits);
  }
  void v3(Vec3 v) {
    f(v.x);
    f(v.y);
    f(v.z);
  }
  void u64(std::uint64_t v) { bytes(&v, sizeof v); }
};

}  // namespace rumble
