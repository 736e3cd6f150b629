// Scenario scripts: any text is read whole into commands or refused with its line number.
#include "app/script.h"

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rumble::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rumble::Script script;
  std::string error;
  rumble::Script::parse(rumble::fuzz::text(data, size), script, &error);
  return 0;
}
