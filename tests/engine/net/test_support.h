/*
 * Serves canned HTTP answers from a background thread while the test's own thread pumps posted
 * work and checks results. A test registers replies with route(), passes url() to the code under
 * test, waits in pumpUntil(), then reads hits() or the captured log. Routes and hit counts are
 * shared between the two threads under one mutex, and log lines have a mutex of their own. The
 * image makers return encoded bytes that can serve directly as a reply body.
 */
#pragma once
// Helpers for tests that talk to a real HTTP server: a small listener on 127.0.0.1 that the test starts and
// stops, a log capture, a PNG encoder and a pump that runs main-thread completions until a condition holds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log.h"
#include "platform/services.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rumble::nettest {

// One thread accepts and answers connections in turn, so a delayed reply also holds up the
// requests queued behind it.
class TestHttpServer {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    bool sendLength = true;  // false: the body ends when the connection closes
    int delayMs = 0;         // before anything is sent
  };

  TestHttpServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname() reads back below. Parallel test
    // runs therefore don't collide.
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    // Started last, when the socket already listens and the port is known, so the thread sees
    // finished state.
    thread_ = std::thread([this] { run(); });
  }
  ~TestHttpServer() { stop(); }

  void stop() {
    // Makes a second call harmless: after the join the thread is no longer joinable, so the
    // destructor may follow an explicit stop().
    if (!thread_.joinable()) return;
    stopping_ = true;
    char c = 1;
    // Nobody reads this byte back, so the pipe stays readable and every later poll on it returns
    // at once. The flag is set first so that the woken thread finds it true.
    if (::write(wake_[1], &c, 1) < 0) {
    }
    // The thread polls these descriptors, so they are closed only after it has ended.
    thread_.join();
    ::close(fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  void route(const std::string& path, Reply reply) {
    std::lock_guard lock(mu_);
    routes_[path] = std::move(reply);
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int hits(const std::string& path) const {
    std::lock_guard lock(mu_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

 private:
  // Waits for `fd` to be readable or the server to stop; false on stop or time-out.
  bool waitReadable(int fd, int ms) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int n = ::poll(p, 2, ms);
    // The wake pipe wins when both are ready. Hang-up and error count as readable so that the
    // following recv() reports them.
    return n > 0 && !(p[1].revents & POLLIN) && (p[0].revents & (POLLIN | POLLHUP | POLLERR));
  }

  void run() {
    while (!stopping_) {
      // The 200 ms limit makes the loop look at stopping_ again even without a wake-up.
      if (!waitReadable(fd_, 200)) continue;
      int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      serve(c);
      ::close(c);
    }
  }

  void serve(int c) {
    std::string req;
    char buf[4096];
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // A request may arrive in pieces, so bytes are gathered until the blank line that ends the
    // headers, for five seconds at most.
    while (req.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      if (!waitReadable(c, 100)) {
        if (stopping_) return;
        continue;
      }
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      req.append(buf, static_cast<std::size_t>(n));
    }
    std::size_t sp1 = req.find(' '), sp2 = req.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos) return;
    // For "GET /a.png HTTP/1.1" the spaces are at 3 and 10, giving six characters from 4:
    // "/a.png". A query string stays part of the path and must match the route exactly.
    std::string path = req.substr(sp1 + 1, sp2 - sp1 - 1);
    Reply r{404, "not found", {}, true, 0};
    {
      std::lock_guard lock(mu_);
      // Counted before any delay or sending, and for unrouted paths too, so a client holding its
      // answer is already in hits().
      ++hits_[path];
      // The reply is copied so that the lock isn't held while sleeping or sending, and route() can
      // replace it meanwhile.
      if (auto it = routes_.find(path); it != routes_.end()) r = it->second;
    }
    if (r.delayMs > 0) {
      // Sleeping on the wake pipe lets stop() end a slow answer at once.
      pollfd w{wake_[0], POLLIN, 0};
      if (::poll(&w, 1, r.delayMs) > 0) return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n";
    for (auto& [k, v] : r.headers) head += k + ": " + v + "\r\n";
    if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    head += "\r\n";
    std::string all = head + r.body;
    std::size_t off = 0;
    while (off < all.size() && !stopping_) {
      // send() may take only part of the data, hence the offset. MSG_NOSIGNAL turns a client that
      // hung up into an error return instead of a SIGPIPE that would end the test program.
      ssize_t n = ::send(c, all.data() + off, all.size() - off, MSG_NOSIGNAL);
      if (n <= 0) break;
      off += static_cast<std::size_t>(n);
    }
  }

  int fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  // Joined by stop() in the destructor body, before the mutex and maps it uses are destroyed.
  std::thread thread_;
  mutable std::mutex mu_;
  std::map<std::string, Reply> routes_;
  std::map<std::string, int> hits_;
};

// Every log line written while it lives.
class LogCapture {
 public:
  LogCapture() {
    id_ = log::addSink([this](LogLevel level, const std::string& line) {
      std::lock_guard lock(mu_);
      lines_.emplace_back(level, line);
    });
  }
  // The sink holds a pointer to this object, so it is removed before the members go.
  ~LogCapture() { log::removeSink(id_); }
  int count(LogLevel level) const {
    std::lock_guard lock(mu_);
    int n = 0;
    for (auto& l : lines_) n += l.first == level;
    return n;
  }
  bool contains(const std::string& text, LogLevel level) const {
    std::lock_guard lock(mu_);
    for (auto& l : lines_)
      if (l.first == level && l.second.find(text) != std::string::npos) return true;
    return false;
  }
  // Returns copies, so the caller can walk them while new lines arrive.
  std::vector<std::string> lines(LogLevel level) const {
    std::lock_guard lock(mu_);
    std::vector<std::string> out;
    for (auto& l : lines_)
      if (l.first == level) out.push_back(l.second);
    return out;
  }
  void clear() {
    std::lock_guard lock(mu_);
    lines_.clear();
  }

 private:
  int id_;
  mutable std::mutex mu_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
};

// Runs posted main-thread work until `done` holds; this waits on real I/O only, never on game time.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 8000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Work runs before the check, so a completion posted just now counts, and `done` is tried at
    // least once even with a zero time-out.
    Services::runPosted();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// A w x h PNG of one colour.
inline std::string makePng(int w, int h, unsigned char r = 200, unsigned char g = 40, unsigned char b = 40) {
  // Four bytes per pixel, RGBA: a 2 x 2 image takes 16. The cast comes first so the product is
  // computed in size_t.
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        // The explicit size matters because encoded data contains zero bytes.
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
      },
      &out, w, h, 4, px.data(), w * 4);
  return out;
}

// A w x h JPEG of one colour.
inline std::string makeJpeg(int w, int h, unsigned char r = 200, unsigned char g = 40, unsigned char b = 40) {
  // Three bytes per pixel, as JPEG has no alpha. Compression is lossy even at quality 95, so
  // decoded colours may differ slightly from those given.
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < px.size(); i += 3) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
  }
  std::string out;
  stbi_write_jpg_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size);
      },
      &out, w, h, 3, px.data(), 95);
  return out;
}

// A fresh, empty folder under the system's temporary folder, removed when the test program ends.
inline std::string makeTempDir() {
  struct Made {
    std::vector<std::string> dirs;
    ~Made() {
      // With an error code remove_all() reports failure without throwing a filesystem error out of
      // the destructor.
      std::error_code ec;
      for (auto& d : dirs) std::filesystem::remove_all(d, ec);
    }
  };
  static Made made;
  // A writable array, because mkdtemp() replaces the X characters in place.
  char tmpl[] = "/tmp/rumble-test-XXXXXX";
  char* p = ::mkdtemp(tmpl);
  // The fallback isn't recorded in `made`, so the clean-up never deletes /tmp itself.
  if (!p) return "/tmp";
  made.dirs.push_back(p);
  return p;
}

}  // namespace rumble::nettest
