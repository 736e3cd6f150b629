#pragma once
// What every fuzz target shares: libFuzzer's entry points, and a quiet log (a fuzzer feeds millions of
// faulty inputs, each of which is meant to give an error line).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace rumble::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The one-time set-up each target does from LLVMFuzzerInitialize.
inline void quiet() {
  log::setStderr(false);
}

}  // namespace rumble::fuzz
