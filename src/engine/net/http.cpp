/*
 * Checks addresses against the scheme rules and, outside the browser build, carries out GETs with
 * libcurl. A GET is a loop of single-hop transfers: each one is driven by perform, fills the
 * result's body through the callbacks, and ends either in an outcome or in a new address that must
 * pass the checks before the next round. HttpWorker feeds queued jobs to that loop on its own
 * thread; a mutex guards the queue, and the stop flag doubles as the abort signal of the running
 * transfer.
 */
#include "engine/net/http.h"

#ifndef __EMSCRIPTEN__  // the browser build downloads with the page's fetch (http_web.cpp)
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <mutex>

namespace rumble::net {
namespace {

std::string lower(std::string s) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char above 0x7f can be.
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

struct UrlParts {
  std::string scheme, host;
};

// Parsed by libcurl itself (in a page, by the browser's parser that fetch uses), so the host we check is
// the host it will connect to.
bool parseUrl(const std::string& url, UrlParts& out) {
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;  // no spaces or control characters smuggled into a request
#ifdef __EMSCRIPTEN__
  if (!browserUrlParts(url, out.scheme, out.host)) return false;
  out.scheme = lower(out.scheme);
  out.host = lower(out.host);
  return !out.host.empty();
#else
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return false;
  // Both start as null because the && below may stop before host is filled, and curl_free accepts
  // null.
  char* scheme = nullptr;
  char* host = nullptr;
  bool ok = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK;
  if (ok) {
    out.scheme = lower(scheme);
    out.host = lower(host);
  }
  curl_free(scheme);
  curl_free(host);
  return ok && !out.host.empty();
#endif
}

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "[::1]") return true;
  // A plain dotted quad in 127.0.0.0/8; names that merely start with "127." do not count.
  int parts[4];
  char tail = 0;
  if (std::sscanf(host.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
    return false;
  for (int p : parts)
    if (p < 0 || p > 255) return false;
  // %d also accepts signs and leading blanks, so "127.+0.0.1" gets this far; only digits and dots
  // may pass.
  for (char c : host)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
  return parts[0] == 127;
}

#ifndef __EMSCRIPTEN__
// State of one hop, shared with the callbacks. It owns nothing: body, abort and the struct itself
// must outlive the perform call.
struct Transfer {
  std::string* body;
  std::size_t maxBytes;
  bool tooBig = false;
  const std::atomic<bool>* abort;
};

std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Bodies without an announced length get past CURLOPT_MAXFILESIZE, so count here as well.
  if (t->body->size() + n > t->maxBytes) {
    // Returning less than n makes libcurl fail with a general write error; the flag lets httpGet
    // report the size instead. With a cap of 65536 and 60000 bytes held, a chunk of 8000 is
    // refused whole.
    t->tooBig = true;
    return 0;
  }
  t->body->append(data, n);
  return n;
}

// A non-zero return ends the transfer with CURLE_ABORTED_BY_CALLBACK, the code perform also uses
// for an abort, so both routes read as "cancelled".
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  return t->abort && t->abort->load() ? 1 : 0;
}

// Runs one transfer to its end through the multi interface, looking at `abort` between short waits: an
// easy transfer would only see it in the progress callback, which a stalled handshake may not call for
// a second.
CURLcode perform(CURLM* multi, CURL* easy, const std::atomic<bool>* abort) {
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode rc = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      rc = CURLE_FAILED_INIT;
      break;
    }
    int left = 0;
    bool done = false;
    while (CURLMsg* m = curl_multi_info_read(multi, &left))
      if (m->msg == CURLMSG_DONE && m->easy_handle == easy) {
        rc = m->data.result;
        done = true;
      }
    // Looked at before abort, so a transfer that has just finished keeps its own result.
    if (done) break;
    if (abort && abort->load()) {
      rc = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    // Sleeps until there is socket activity, or 20 ms at the longest, which bounds how late an
    // abort is noticed here.
    curl_multi_poll(multi, nullptr, 0, 20, nullptr);
  }
  // Every exit from the loop comes through here: the handle must leave the multi before the next
  // hop can add it again.
  curl_multi_remove_handle(multi, easy);
  return rc;
}
#endif

}  // namespace

#ifndef __EMSCRIPTEN__
void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
#endif

std::string urlScheme(const std::string& url) {
  UrlParts p;
  return parseUrl(url, p) ? p.scheme : std::string();
}

bool isAllowedUrl(const std::string& url, std::string* why) {
  UrlParts p;
  auto fail = [&](std::string reason) {
    if (why) *why = std::move(reason);
    return false;
  };
  if (url.empty()) return fail("empty address");
  if (!parseUrl(url, p)) return fail("not a valid address");
  if (p.scheme == "https") return true;
  if (p.scheme == "http")
    return isLoopbackHost(p.host) ? true : fail("plain http is allowed only for loopback hosts");
  return fail("scheme '" + p.scheme + "' is not allowed");
}

#ifndef __EMSCRIPTEN__
HttpResult httpGet(const std::string& startUrl, const HttpRules& rules, const std::atomic<bool>* abort) {
  globalInit();
  HttpResult result;
  std::string why;
  if (!isAllowedUrl(startUrl, &why)) {
    result.error = why;
    return result;
  }
  const std::string scheme = urlScheme(startUrl);
  // The lower bound matters because libcurl reads a time-out of 0 as "none" or "its default". A
  // total of 30000 becomes 10000, and a connect time of 5000 under a total of 3000 becomes 3000.
  const long total = std::clamp(rules.totalTimeoutMs, 1L, HttpRules::kMaxTimeoutMs);
  const long connect = std::clamp(rules.connectTimeoutMs, 1L, total);

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    result.error = "could not start a transfer";
    return result;
  }
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), &curl_multi_cleanup);
  if (!multi) {
    result.error = "could not start a transfer";
    return result;
  }
  std::string url = startUrl;
  for (int hop = 0;; ++hop) {
    CURL* h = curl.get();
    // Drops the previous hop's options, including pointers to its Transfer, so every option has to
    // be set again in each round.
    curl_easy_reset(h);
    result.body.clear();
    Transfer t{&result.body, rules.maxBytes, false, abort};
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for time-outs, which does not work with several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, scheme.c_str());
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, scheme.c_str());
    // Redirects are followed by hand below, so each hop is checked before anything is sent to it.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, connect);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, total);
    // Refuses early when the server announces a larger length; onWrite covers the rest.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(rules.maxBytes));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // Progress callbacks are off by default, and onProgress would not be called without this.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "StreetRumble");
    if (!rules.caFile.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, rules.caFile.c_str());
    CURLcode rc = perform(multi.get(), h, abort);
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    // Comes before the general check, since a refusal by onWrite also arrives as an rc other than
    // CURLE_OK.
    if (t.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
      result.body.clear();
      result.error = "body larger than " + std::to_string(rules.maxBytes) + " bytes";
      return result;
    }
    if (rc != CURLE_OK) {
      result.body.clear();
      result.error = (rc == CURLE_ABORTED_BY_CALLBACK) ? "cancelled" : curl_easy_strerror(rc);
      return result;
    }
    if (result.status >= 300 && result.status < 400) {
      char* next = nullptr;
      curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next);
      result.body.clear();
      if (!next) {
        result.error = "redirect without a location";
        return result;
      }
      // The string at next belongs to the curl handle, so it is copied before the handle is reset.
      std::string target = next;
      // With maxRedirects at 3, hops 0 to 2 may redirect and a redirect at hop 3 fails: four
      // requests at most.
      if (hop >= rules.maxRedirects) {
        result.error = "too many redirects";
        return result;
      }
      // Stricter than isAllowedUrl alone: https to http on loopback is refused here, as is a
      // target that does not parse, since its scheme comes back empty.
      if (urlScheme(target) != scheme) {
        result.error = "redirect to another scheme refused";
        return result;
      }
      if (!isAllowedUrl(target, &why)) {
        result.error = "redirect refused: " + why;
        return result;
      }
      url = std::move(target);
      continue;
    }
    if (result.status < 200 || result.status >= 300) {
      result.body.clear();
      result.error = "HTTP status " + std::to_string(result.status);
      return result;
    }
    result.ok = true;
    return result;
  }
}

// --- worker ---------------------------------------------------------------------------------------

HttpWorker::HttpWorker() {
  globalInit();
  thread_ = std::thread([this] { run(); });
}

// Must not run on the worker thread, for instance from a Done callback, because a thread cannot
// join itself.
HttpWorker::~HttpWorker() {
  {
    std::lock_guard lock(mu_);
    // Set under the lock so the worker cannot miss the wake-up between testing its condition and
    // going to sleep.
    stopping_ = true;
    jobs_.clear();
  }
  cv_.notify_all();
  thread_.join();
}

void HttpWorker::get(std::string url, HttpRules rules, Done done) {
  {
    std::lock_guard lock(mu_);
    if (stopping_) return;
    jobs_.push_back({std::move(url), rules, std::move(done)});
  }
  cv_.notify_one();
}

void HttpWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mu_);
      cv_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs without the lock, so get() can queue more meanwhile. Failures reach done as well, with
    // ok false.
    HttpResult r = httpGet(job.url, job.rules, &stopping_);
    if (!stopping_ && job.done) job.done(std::move(r));
  }
}
#endif

}  // namespace rumble::net
