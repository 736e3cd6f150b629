// The remote configuration's answers, as they come from the network or the saved copy.
#include "engine/net/remote_config.h"

#include <map>
#include <vector>

#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rumble::fuzz::quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::map<std::string, rumble::HttpRemoteConfig::Value> values;
  std::vector<std::string> bad;
  std::string why;
  rumble::HttpRemoteConfig::parseAnswer(rumble::fuzz::text(data, size), values, &bad, &why);
  return 0;
}
