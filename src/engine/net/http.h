#pragma once
// HTTP GET for the engine's outside services (remote configuration, picture downloads), run on worker
// threads. The rules are deliberately narrow: https only (plain http is allowed for loopback addresses, which
// is what tests and local development use), TLS verification on, short time-outs, a hard size cap and
// redirects followed only within the same scheme and checked against the same rules at every hop.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rumble::net {

// Once per process, before any worker thread starts (libcurl's global state is not thread-safe).
void globalInit();

struct HttpRules {
  long connectTimeoutMs = 5000;
  long totalTimeoutMs = 10000;  // never more than kMaxTimeoutMs, whatever is asked
  std::size_t maxBytes = 64 * 1024;
  int maxRedirects = 3;
  // Certificates to trust instead of the system's (a configuration server of one's own, a local test
  // server); empty: the system's.
  std::string caFile;
  static constexpr long kMaxTimeoutMs = 10000;
};

struct HttpResult {
  bool ok = false;  // the transfer completed with a 2xx status and the body is within the cap
  long status = 0;  // HTTP status of the last hop, 0 when none arrived
  std::string body;
  std::string error;  // why it failed, for the log
};

// True for https addresses, and for http ones whose host is a loopback address (127.0.0.0/8, ::1,
// localhost). `why` says what is wrong otherwise.
bool isAllowedUrl(const std::string& url, std::string* why = nullptr);
// The lower-case scheme of an address that parses, or empty.
std::string urlScheme(const std::string& url);
// The browser build only: the scheme and host of an address as the browser reads it (http_web.cpp).
bool browserUrlParts(const std::string& url, std::string& scheme, std::string& host);

// Blocking GET under `rules`; `abort`, when given, stops a transfer in progress within a few
// milliseconds of turning true (whatever the transfer is doing: resolving, connecting, a TLS handshake).
HttpResult httpGet(const std::string& url, const HttpRules& rules, const std::atomic<bool>* abort = nullptr);

// One worker thread running GETs in order. The destructor abandons queued requests, aborts the one in
// progress and joins, so that no transfer outlives its owner (nor the libraries under it at exit);
// completions that did not run are simply dropped.
class HttpWorker {
 public:
  using Done = std::function<void(HttpResult)>;  // runs on the worker thread
  HttpWorker();
  ~HttpWorker();
  HttpWorker(const HttpWorker&) = delete;
  HttpWorker& operator=(const HttpWorker&) = delete;

  void get(std::string url, HttpRules rules, Done done);

 private:
  struct Job {
    std::string url;
    HttpRules rules;
    Done done;
  };
  void run();

  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace rumble::net
