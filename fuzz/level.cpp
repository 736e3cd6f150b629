// The level description loader: a level file of any bytes gives a description or one error, never a
// crash, and the spawn-point check holds for whatever it gives.
#include "fuzz_target.h"
#include "game/level/level_details.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rumble::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto r = rumble::LevelDetails::parse(rumble::fuzz::text(data, size), "lvl.json");
  if (r.details) r.details->pointOutside(120, 40);
  return 0;
}
