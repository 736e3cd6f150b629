#pragma once
// Whole-file reads and writes for the engine's own files (scenarios, settings, data files, the cached
// configuration). Reads are capped, so a huge or endless file (/dev/zero) costs nothing; writes replace
// the file in one step through a temporary file that is created fresh and never followed through a link.
#include <cstddef>
#include <string>

namespace rumble::files {

// The whole file, when it is one (not a folder) of at most `maxBytes`. False with the reason otherwise.
bool readCapped(const std::string& path, std::size_t maxBytes, std::string& out, std::string* why = nullptr);

// Writes `content` to a new temporary file beside `path` (O_CREAT | O_EXCL | O_NOFOLLOW, a name no one
// can guess ahead), flushes it and renames it over `path`, so that a crash leaves either the old or the
// new content and a link planted in the folder is never written through. False with the reason.
bool writeAtomically(const std::string& path, const std::string& content, std::string* why = nullptr);

}  // namespace rumble::files
