/*
 * Holds one set of platform services for the process, filled at first use with offline versions
 * that keep values in memory, report failure or do nothing. Setters swap in others. Where an
 * offline service calls back, it does not do so inside the call: the answer is queued with post()
 * and delivered by runPosted(), which the world's frame calls. The queue and the notices share one
 * mutex, so worker threads can add to them.
 */
#include "platform/services.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/log.h"

namespace rumble {
namespace {

class MemoryStore final : public KeyValueStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t def) const override {
    auto it = values_.find(std::string(key));
    return it == values_.end() ? def : it->second;
  }
  void setInt(std::string_view key, std::int32_t v) override { values_[std::string(key)] = v; }
  bool hasKey(std::string_view key) const override { return values_.count(std::string(key)) != 0; }

 private:
  std::map<std::string, std::int32_t> values_;
};

class OfflineLeaderboard final : public Leaderboard {
 public:
  bool isSignedIn() const override { return false; }
  void reportScore(std::int64_t, const std::string&, std::function<void(bool)> done) override {
    // Posted and not called here, so that the caller gets its answer after reportScore has
    // returned, as it would from a network.
    Services::post([done = std::move(done)] { done(false); });
  }
};

class OfflineRemoteConfig final : public RemoteConfig {
 public:
  int addFetchCompleted(std::function<void(const Response&)> h) override {
    handlers_[next_] = std::move(h);
    return next_++;
  }
  void removeFetchCompleted(int id) override { handlers_.erase(id); }
  void fetch() override {
    Services::post([this] {
      Response r{false, "failed: no configuration endpoint"};
      // Handlers may add or remove handlers while they run, so the loop walks a copy; one removed
      // during the loop still gets this response.
      auto hs = handlers_;
      for (auto& [id, h] : hs) h(r);
    });
  }
  std::string getString(const std::string&, const std::string& def) const override { return def; }
  bool getBool(const std::string&, bool def) const override { return def; }

 private:
  std::map<int, std::function<void(const Response&)>> handlers_;
  int next_ = 1;
};

// The show calls drop their callbacks uncalled, so game flow must not wait for them.
class NoAds final : public AdsKit {
 public:
  void initialize() override { init_ = true; }
  bool isInitialized() const override { return init_; }
  void showBanner(BannerPosition, BannerFormat) override {}
  void hideBanner() override {}
  void showInterstitial(std::function<void()>) override {}
  void showRewardedVideo(std::function<void(bool, std::string)>) override {}

 private:
  bool init_ = false;
};

class NoConsent final : public ConsentSdk {
 public:
  void requestConsentInfoUpdate(const RequestParameters&, std::function<void(const Error*)> done) override {
    Services::post([done = std::move(done)] { done(nullptr); });
  }
  bool isConsentFormAvailable() const override { return false; }
  void loadConsentForm(std::function<void(std::shared_ptr<Form>, const Error*)> done) override {
    Services::post([done = std::move(done)] {
      // Lives only for the call, so the callback must not keep the pointer.
      Error e{1, "no consent form in this build"};
      done(nullptr, &e);
    });
  }
  Status consentStatus() const override { return Status::NotRequired; }
};

// Finished from the start and not ok, yet picture() still gives one opaque grey pixel, so a caller
// has something to draw.
class FailedDownload final : public Download {
 public:
  bool done() const override { return true; }
  bool ok() const override { return false; }
  std::shared_ptr<const Picture> picture() const override {
    auto p = std::make_shared<Picture>();
    p->width = p->height = 1;
    p->rgba = {128, 128, 128, 255};
    return p;
  }
};

class OfflineApp final : public AppServices {
 public:
  bool openLink(const std::string& url) override {
    logWarning("no link opener here: " + url);
    Services::notify("Links cannot be opened here");
    return false;
  }
  std::string packageIdentifier() const override { return "com.korvane.streetrumble"; }
  std::string storeHost() const override { return "https://play.google.com"; }
  // Only records the wish; whoever runs the loop has to poll quitRequested().
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  std::shared_ptr<Download> downloadPicture(const std::string&) override {
    return std::make_shared<FailedDownload>();
  }
  bool quit_ = false;
};

// postMu guards posted and notices. The service pointers are read and set without it, so swap them
// while no other thread uses a service.
struct Registry {
  std::shared_ptr<KeyValueStore> store;
  std::shared_ptr<Leaderboard> leaderboard;
  std::shared_ptr<RemoteConfig> remote;
  std::shared_ptr<AdsKit> ads;
  std::shared_ptr<ConsentSdk> consent;
  std::shared_ptr<AppServices> app;
  std::mutex postMu;
  std::vector<std::function<void()>> posted;
  std::vector<std::string> notices;  // under postMu too
  Registry() { reset(); }
  void reset() {
    store = std::make_shared<MemoryStore>();
    leaderboard = std::make_shared<OfflineLeaderboard>();
    remote = std::make_shared<OfflineRemoteConfig>();
    ads = std::make_shared<NoAds>();
    consent = std::make_shared<NoConsent>();
    app = std::make_shared<OfflineApp>();
  }
};

Registry& reg() {
  static Registry r;
  return r;
}

}  // namespace

// The reference lasts until setStore() or reset() replaces the service, so fetch it anew instead
// of keeping it.
KeyValueStore& Services::store() {
  return *reg().store;
}
Leaderboard& Services::leaderboard() {
  return *reg().leaderboard;
}
RemoteConfig& Services::remoteConfig() {
  return *reg().remote;
}
AdsKit& Services::ads() {
  return *reg().ads;
}
ConsentSdk& Services::consent() {
  return *reg().consent;
}
AppServices& Services::app() {
  return *reg().app;
}

// The service must not be null, as store() dereferences the pointer unchecked.
void Services::setStore(std::shared_ptr<KeyValueStore> s) {
  reg().store = std::move(s);
}
void Services::setLeaderboard(std::shared_ptr<Leaderboard> s) {
  reg().leaderboard = std::move(s);
}
void Services::setRemoteConfig(std::shared_ptr<RemoteConfig> s) {
  reg().remote = std::move(s);
}
void Services::setAds(std::shared_ptr<AdsKit> s) {
  reg().ads = std::move(s);
}
void Services::setConsent(std::shared_ptr<ConsentSdk> s) {
  reg().consent = std::move(s);
}
void Services::setApp(std::shared_ptr<AppServices> s) {
  reg().app = std::move(s);
}

void Services::post(std::function<void()> fn) {
  std::lock_guard lock(reg().postMu);
  reg().posted.push_back(std::move(fn));
}

// The batch runs with the lock released, because post() takes the same mutex and a posted function
// may post again. What it adds waits for the next call.
void Services::runPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(reg().postMu);
    batch.swap(reg().posted);
  }
  for (auto& fn : batch) fn();
}

void Services::notify(std::string text) {
  std::lock_guard lock(reg().postMu);
  reg().notices.push_back(std::move(text));
}

std::vector<std::string> Services::takeNotices() {
  std::lock_guard lock(reg().postMu);
  return std::exchange(reg().notices, {});
}

bool Services::hasPosted() {
  std::lock_guard lock(reg().postMu);
  return !reg().posted.empty();
}

// reset() locks postMu itself, so the lock here can be taken only after it returns.
void Services::shutdown() {
  reset();
  // A worker that was finishing while its owner went may have posted once more.
  std::lock_guard lock(reg().postMu);
  reg().posted.clear();
}

// The queue is emptied before the services are replaced, since a posted call may hold a bare
// pointer to one, as fetch() does.
void Services::reset() {
  {
    std::lock_guard lock(reg().postMu);
    reg().posted.clear();
    reg().notices.clear();
  }
  reg().reset();
}

}  // namespace rumble
