#include "engine/net/remote_config.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/files.h"
#include "platform/log.h"

namespace rumble {

// Everything here is touched only on the main thread; the worker hands its result over through
// Services::post and never sees this state.
struct HttpRemoteConfig::Core {
  Options options;
  std::map<std::string, Value> values;
  std::map<int, std::function<void(const Response&)>> handlers;
  int nextId = 1;
};

namespace {
std::string cachePath(const std::string& dir) {
  return dir.empty() ? std::string() : dir + "/" + HttpRemoteConfig::kCacheFile;
}

std::string serialise(const std::map<std::string, HttpRemoteConfig::Value>& values) {
  nlohmann::json j = nlohmann::json::object();
  for (auto& [key, value] : values) {
    // A structured binding cannot be captured by clang 14: name the key first.
    const std::string& k = key;
    std::visit([&](auto& x) { j[k] = x; }, value);
  }
  return j.dump(2);
}
}  // namespace

bool HttpRemoteConfig::parseAnswer(const std::string& text, std::map<std::string, Value>& out,
                                   std::vector<std::string>* badKeys, std::string* why) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    if (why) *why = "answer is not a JSON object";
    return false;
  }
  out.clear();
  for (auto& [k, v] : j.items()) {
    if (v.is_string()) {
      out[k] = v.get<std::string>();
    } else if (v.is_boolean()) {
      out[k] = v.get<bool>();
    } else if (badKeys) {
      badKeys->push_back(k);
    }
  }
  return true;
}

HttpRemoteConfig::HttpRemoteConfig(Options options) : core_(std::make_shared<Core>()) {
  core_->options = std::move(options);
  std::string path = cachePath(core_->options.dataDir), text, why;
  // Held to the same cap as an answer from the network: it is one, kept.
  std::error_code ec;
  if (!path.empty() && std::filesystem::exists(path, ec)) {
    if (!files::readCapped(path, core_->options.rules.maxBytes, text, &why) ||
        !parseAnswer(text, core_->values, nullptr, &why)) {
      core_->values.clear();
      logWarning("remote config: ignoring the saved configuration in " + path + ": " + why);
    }
  }
  if (!core_->options.endpoint.empty()) worker_ = std::make_unique<net::HttpWorker>();
}

HttpRemoteConfig::~HttpRemoteConfig() = default;

int HttpRemoteConfig::addFetchCompleted(std::function<void(const Response&)> handler) {
  int id = core_->nextId++;
  core_->handlers[id] = std::move(handler);
  return id;
}

void HttpRemoteConfig::removeFetchCompleted(int id) {
  core_->handlers.erase(id);
}

void HttpRemoteConfig::fetch() {
  std::weak_ptr<Core> weak = core_;
  if (!worker_) {
    Services::post([this, weak] {
      if (weak.lock()) complete({false, 0, {}, "no configuration endpoint"});
    });
    return;
  }
  worker_->get(core_->options.endpoint, core_->options.rules, [this, weak](net::HttpResult r) {
    Services::post([this, weak, r = std::move(r)] {
      if (weak.lock()) complete(r);
    });
  });
}

void HttpRemoteConfig::complete(const net::HttpResult& result) {
  Response response;
  if (!result.ok) {
    response.status = "failed: " + result.error;
    // Offline is the normal state of a build without an endpoint; only a real failure is worth a warning.
    if (worker_)
      logWarning("remote config: fetch failed (" + result.error + "), keeping the values there were");
  } else {
    std::map<std::string, Value> fresh;
    std::string why;
    std::vector<std::string> bad;
    if (!parseAnswer(result.body, fresh, &bad, &why)) {
      response.status = "failed: " + why;
      logWarning("remote config: " + why + ", keeping the values there were");
    } else {
      if (!bad.empty()) {
        // A key of the wrong type keeps whatever value it had, rather than silently falling to its default.
        std::string names;
        for (auto& key : bad) {
          if (auto it = core_->values.find(key); it != core_->values.end()) fresh[key] = it->second;
          names += (names.empty() ? "" : ", ") + key;
        }
        logWarning("remote config: wrong type for " + names + ", keeping the values there were for them");
      }
      core_->values = std::move(fresh);
      response.ok = true;
      response.status = "fetched";
      logInfo("remote config: fetched " + std::to_string(core_->values.size()) + " values");
      std::string path = cachePath(core_->options.dataDir);
      if (!path.empty() && !files::writeAtomically(path, serialise(core_->values), &why))
        logWarning("remote config: could not keep the answer: " + why);
    }
  }
  auto handlers = core_->handlers;  // a handler may add or remove handlers
  for (auto& [id, h] : handlers)
    if (h) h(response);
}

std::string HttpRemoteConfig::getString(const std::string& key, const std::string& def) const {
  auto it = core_->values.find(key);
  if (it == core_->values.end()) return def;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return def;
}

bool HttpRemoteConfig::getBool(const std::string& key, bool def) const {
  auto it = core_->values.find(key);
  if (it == core_->values.end()) return def;
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  return def;
}

}  // namespace rumble
