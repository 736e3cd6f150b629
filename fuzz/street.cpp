// The street loader, reading and building: a street file of any bytes builds its street or the bare
// fallback street, never crashes.
#include "content/level_parts.h"
#include "fuzz_target.h"
#include "platform/world.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rumble::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rumble::World world;
  rumble::content::buildStreetFromText(world, rumble::fuzz::text(data, size), "street.json");
  return 0;
}
