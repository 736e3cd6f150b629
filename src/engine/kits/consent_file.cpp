#include "engine/kits/consent_file.h"

#include <nlohmann/json.hpp>

#include "engine/core/files.h"

namespace rumble {

bool readConsentAnswer(const std::string& path, std::string& answer) {
  std::string text;
  // A few bytes when it is ours; anything large is not worth reading.
  if (!files::readCapped(path, 64 * 1024, text)) return false;
  auto j = nlohmann::json::parse(text, nullptr, false);
  answer = (j.is_object() && j.contains("answer") && j["answer"].is_string()) ? j["answer"].get<std::string>()
                                                                              : std::string();
  return true;
}

bool writeConsentAnswer(const std::string& path, const std::string& answer, std::string* why) {
  nlohmann::json j = {{"answer", answer}};
  return files::writeAtomically(path, j.dump(), why);
}

}  // namespace rumble
