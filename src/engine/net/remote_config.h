#pragma once
// The remote configuration service: a JSON object of keys to text and boolean values fetched over HTTP.
// The last good answer is kept in the data folder and answers reads until a fetch of this run completes, so
// the game starts with what it knew last time and runs offline when no endpoint is set.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/net/http.h"
#include "platform/services.h"

namespace rumble {

class HttpRemoteConfig final : public RemoteConfig {
 public:
  struct Options {
    std::string endpoint;  // empty: offline, every fetch completes as failed
    std::string dataDir;   // where remote_config.json is kept; empty: nothing is kept
    net::HttpRules rules;  // 64 KiB cap by default
  };
  static constexpr const char* kCacheFile = "remote_config.json";

  explicit HttpRemoteConfig(Options options);
  ~HttpRemoteConfig() override;

  int addFetchCompleted(std::function<void(const Response&)> handler) override;
  void removeFetchCompleted(int id) override;
  void fetch() override;
  std::string getString(const std::string& key, const std::string& defaultValue) const override;
  bool getBool(const std::string& key, bool defaultValue) const override;

  using Value = std::variant<std::string, bool>;
  // Parses an answer: a JSON object whose values are text or booleans. Keys of any other type are left
  // out and named in `badKeys`; false when the whole text is not such an object.
  static bool parseAnswer(const std::string& text, std::map<std::string, Value>& out,
                          std::vector<std::string>* badKeys, std::string* why);

 private:
  struct Core;
  void complete(const net::HttpResult& result);
  std::shared_ptr<Core> core_;
  std::unique_ptr<net::HttpWorker> worker_;
};

}  // namespace rumble
