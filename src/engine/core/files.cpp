/*
 * Reads and replaces whole files through POSIX descriptors, each held by a small guard that closes
 * it on the way out. Failures come back as false with a text built from errno, so that text has to
 * be made before any cleanup call that could change errno.
 */
#include "engine/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace rumble::files {
namespace {

std::string reason(const std::string& what) {
  return what + " (" + std::strerror(errno) + ")";
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// write() may take only part of the text, so the loop goes on from where it stopped. A result of 0
// counts as failure, or the loop might never end.
bool writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// One generator per thread, so no lock is needed.
std::string randomSuffix() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  for (int i = 0; i < 12; ++i) s += digits[rng() % 36];
  return s;
}

}  // namespace

bool readCapped(const std::string& path, std::size_t maxBytes, std::string& out, std::string* why) {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)};
  if (f.fd < 0) return fail(reason("cannot open"));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return fail(reason("cannot read"));
  // Opening a folder read-only succeeds, so it has to be caught here.
  if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
  out.clear();
  char buf[16384];
  for (;;) {
    ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(reason("cannot read"));
    if (n == 0) return true;
    // Tested before appending, so `out` never grows past the cap; a file of exactly `maxBytes`
    // passes.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      out.clear();
      return fail("larger than " + std::to_string(maxBytes) + " bytes");
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

bool writeAtomically(const std::string& path, const std::string& content, std::string* why) {
  namespace fs = std::filesystem;
  const fs::path target(path);
  // A bare file name has an empty parent path and lies in the current folder.
  const std::string dir = target.parent_path().empty() ? "." : target.parent_path().string();
  Fd f;
  std::string tmp;
  // A fresh name each try: a file or link already there under it is never opened, let alone truncated.
  for (int attempt = 0; attempt < 8 && f.fd < 0; ++attempt) {
    tmp = path + ".tmp-" + randomSuffix();
    f.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // Only a name already taken is worth another try.
    if (f.fd < 0 && errno != EEXIST) break;
  }
  auto fail = [&](const std::string& what) {
    if (why) *why = reason(what + " " + path);
    if (f.fd >= 0) ::unlink(tmp.c_str());
    return false;
  };
  if (f.fd < 0) return fail("cannot create a temporary file for");
  if (!writeAll(f.fd, content) || ::fsync(f.fd) != 0) return fail("cannot write");
  // The descriptor leaves the guard before it is closed by hand, so that a late write error is
  // seen and the same number is not closed twice.
  int fd = f.fd;
  f.fd = -1;
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    if (why) *why = reason("cannot write " + path);
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    // The reason is taken before unlink, which may overwrite errno.
    const std::string text = reason("cannot replace " + path);
    ::unlink(tmp.c_str());
    if (why) *why = text;
    return false;
  }
  // The rename itself is made durable too.
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // The new content is already in place, so a failure here does not change the result.
  if (d.fd >= 0) ::fsync(d.fd);
  return true;
}

}  // namespace rumble::files
