// Downloads in a page go through the browser's own fetch, under the same rules as on the desktop: the
// address is checked before anything is sent, the time-out aborts the request, the body is counted as
// it streams in and dropped past the cap, and the address the browser finally answered from (after any
// redirects, which the browser follows itself) must pass the same check and keep the first scheme.
#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/net/http.h"

namespace rumble::net {

namespace {

struct Pending {
  HttpWorker* owner;
  std::string url;
  HttpRules rules;
  HttpWorker::Done done;
};

std::map<int, Pending>& pending() {
  static std::map<int, Pending> p;
  return p;
}
int gNextId = 1;

// Starts one GET; the page calls rumble_fetch_done with its outcome (or never, once aborted). (No arrow
// functions here: the preprocessor turns "=>" into "= >".)
EM_JS(void, rumble_fetch_start, (int id, const char* url, int timeoutMs, int maxBytes), {
  var address = UTF8ToString(url);
  var control = new AbortController();
  var timedOut = false;
  var timer = setTimeout(
      function() {
        timedOut = true;
        control.abort();
      },
      timeoutMs);
  Module.rumbleFetches = Module.rumbleFetches || {};
  Module.rumbleFetches[id] = control;
  var finish = function(status, finalUrl, bytes, error) {
    clearTimeout(timer);
    if (!Module.rumbleFetches[id]) return;  // aborted by the game: nobody waits for it
    delete Module.rumbleFetches[id];
    var body = bytes ? bytes : new Uint8Array(0);
    var bodyPtr = _malloc(Math.max(1, body.length));
    HEAPU8.set(body, bodyPtr);
    var urlPtr = allocateUTF8(finalUrl || "");
    var errorPtr = allocateUTF8(error || "");
    Module["_rumble_fetch_done"](id, status, urlPtr, bodyPtr, body.length, errorPtr);
    _free(bodyPtr);
    _free(urlPtr);
    _free(errorPtr);
  };
  var tooBig = "body larger than " + maxBytes + " bytes";
  fetch(address, {redirect : "follow", credentials : "omit", cache : "no-store", signal : control.signal})
      .then(function(response) {
        var announced = Number(response.headers.get("content-length") || "0");
        if (announced > maxBytes) {
          control.abort();
          return finish(response.status, response.url, null, tooBig);
        }
        var reader = response.body.getReader();
        var parts = [];
        var total = 0;
        var pump = function() {
          return reader.read().then(function(chunk) {
            if (chunk.done) {
              var bytes = new Uint8Array(total);
              var at = 0;
              parts.forEach(function(p) {
                bytes.set(p, at);
                at += p.length;
              });
              return finish(response.status, response.url, bytes, "");
            }
            total += chunk.value.length;
            if (total > maxBytes) {
              control.abort();
              return finish(response.status, response.url, null, tooBig);
            }
            parts.push(chunk.value);
            return pump();
          });
        };
        return pump();
      })
      .catch(function(e) {
        finish(0, "", null, timedOut ? "timed out" : ("network error: " + (e && e.message ? e.message : e)));
      });
});

// "scheme host" of an address as the browser reads it (malloc'd), or null when it is not one.
EM_JS(char*, rumble_url_parts, (const char* url), {
  try {
    const u = new URL(UTF8ToString(url));
    return allocateUTF8(u.protocol.slice(0, -1) + " " + u.hostname);
  } catch (e) {
    return 0;
  }
});

EM_JS(void, rumble_fetch_abort, (int id), {
  const control = Module.rumbleFetches && Module.rumbleFetches[id];
  if (!control) return;
  delete Module.rumbleFetches[id];
  control.abort();
});

}  // namespace

bool browserUrlParts(const std::string& url, std::string& scheme, std::string& host) {
  char* parts = rumble_url_parts(url.c_str());
  if (!parts) return false;
  std::string s = parts;
  std::free(parts);
  const auto space = s.find(' ');
  if (space == std::string::npos) return false;
  scheme = s.substr(0, space);
  host = s.substr(space + 1);
  return true;
}

void globalInit() {}

HttpWorker::HttpWorker() = default;

HttpWorker::~HttpWorker() {
  stopping_ = true;
  for (auto it = pending().begin(); it != pending().end();) {
    if (it->second.owner != this) {
      ++it;
      continue;
    }
    rumble_fetch_abort(it->first);
    it = pending().erase(it);
  }
}

void HttpWorker::get(std::string url, HttpRules rules, Done done) {
  if (stopping_) return;
  std::string why;
  if (!isAllowedUrl(url, &why)) {
    HttpResult r;
    r.error = why;
    if (done) done(std::move(r));
    return;
  }
  const int id = gNextId++;
  const long total = std::clamp(rules.totalTimeoutMs, 1L, HttpRules::kMaxTimeoutMs);
  const int cap = static_cast<int>(std::min<std::size_t>(rules.maxBytes, 1u << 30));
  pending()[id] = {this, url, rules, std::move(done)};
  rumble_fetch_start(id, url.c_str(), static_cast<int>(total), cap);
}

void HttpWorker::run() {}

}  // namespace rumble::net

extern "C" EMSCRIPTEN_KEEPALIVE void rumble_fetch_done(int id, int status, const char* finalUrl,
                                                       const char* body, int length, const char* error) {
  using namespace rumble::net;
  auto it = pending().find(id);
  if (it == pending().end()) return;
  Pending job = std::move(it->second);
  pending().erase(it);
  HttpResult r;
  r.status = status;
  std::string why;
  const std::string answered = finalUrl;
  if (*error) {
    r.error = error;
  } else if (!answered.empty() && answered != job.url &&
             (urlScheme(answered) != urlScheme(job.url) || !isAllowedUrl(answered, &why))) {
    r.error = "redirect refused: " + (why.empty() ? std::string("to another scheme") : why);
  } else if (status < 200 || status >= 300) {
    r.error = "HTTP status " + std::to_string(status);
  } else {
    r.ok = true;
    r.body.assign(body, static_cast<std::size_t>(length));
  }
  if (job.done) job.done(std::move(r));
}
