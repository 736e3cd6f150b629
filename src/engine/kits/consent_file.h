#pragma once
// The consent answer's own small file in the data folder: {"answer": "accepted"} or "declined". Kept
// apart from the dialog so that the JSON reader is compiled only where the file is read and written.
#include <string>

namespace rumble {

// False when there is no file to read (or it is too large to be ours). Otherwise true, with `answer` the
// file's answer, or empty when the file holds none.
bool readConsentAnswer(const std::string& path, std::string& answer);
bool writeConsentAnswer(const std::string& path, const std::string& answer, std::string* why);

}  // namespace rumble
