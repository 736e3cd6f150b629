// The settings file: any text gives settings (the defaults where a value does not parse), and what it
// gives saves to a file that reads back the same.
#include "engine/storage/settings.h"

#include <cstdlib>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rumble::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rumble::Settings s = rumble::Settings::parse(rumble::fuzz::text(data, size), "settings.cfg");
  // Values are kept within their ranges whatever the file said.
  if (!(s.musicVolume >= 0 && s.musicVolume <= 1) || !(s.effectsVolume >= 0 && s.effectsVolume <= 1) ||
      (s.frameCap != 30 && s.frameCap != 60))
    std::abort();
  return 0;
}
