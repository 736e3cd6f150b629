/*
 * Replaces remote configuration, the ads kit and the application services with in-memory versions
 * that need no network or device. Requests are counted or appended to public members for the test
 * to read back. Results that would normally arrive later are in the test's hands: a fetch ends
 * when the test completes it, an ad closes when the test calls the stored callback, and a download
 * is done after a set number of polls. A test keeps its own shared pointer to the fake it
 * installs, to script it before the scene loads and inspect it afterwards.
 */
#pragma once
// Stand-ins for the platform services the service behaviours talk to, recording what they were asked.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "platform/world.h"

namespace rumble::fakes {

// Remote configuration whose values change only when the test completes a fetch.
class Config final : public RemoteConfig {
 public:
  std::map<std::string, std::string> strings;
  std::map<std::string, bool> bools;
  int fetches = 0;
  // Ids count up from 1 and are not reused, so an id that has been removed cannot come to stand
  // for a later handler.
  int addFetchCompleted(std::function<void(const Response&)> h) override {
    handlers[next] = std::move(h);
    return next++;
  }
  void removeFetchCompleted(int id) override { handlers.erase(id); }
  // Only counted; handlers hear nothing until the test calls complete().
  void fetch() override { ++fetches; }
  std::string getString(const std::string& k, const std::string& d) const override {
    auto it = strings.find(k);
    return it == strings.end() ? d : it->second;
  }
  bool getBool(const std::string& k, bool d) const override {
    auto it = bools.find(k);
    return it == bools.end() ? d : it->second;
  }
  void complete(bool ok = true) {
    // The loop runs over a copy, because a handler may add or remove handlers while it is being
    // called, and that would disturb a loop over the map itself.
    auto hs = handlers;
    for (auto& [id, h] : hs) h({ok, ok ? "fetched" : "failed: test"});
  }
  std::map<int, std::function<void(const Response&)>> handlers;
  int next = 1;
};

// An ads kit that records every request; it can serve or not.
class Ads final : public AdsKit {
 public:
  int initializeCalls = 0;
  bool initialized = false;
  // When false, requests are still recorded but their callbacks are dropped, as they are before
  // initialize().
  bool serve = true;
  std::vector<std::string> requests;
  std::function<void()> pendingInterstitial;
  std::function<void(bool, std::string)> pendingVideo;
  void initialize() override {
    ++initializeCalls;
    initialized = true;
  }
  bool isInitialized() const override { return initialized; }
  void showBanner(BannerPosition p, BannerFormat f) override {
    requests.push_back(std::string("banner:") + (p == BannerPosition::Top ? "top" : "bottom") + ":" +
                       (f == BannerFormat::Standard ? "standard" : "other"));
  }
  void hideBanner() override { requests.push_back("hide"); }
  void showInterstitial(std::function<void()> cb) override {
    requests.push_back("interstitial");
    if (serve && initialized) pendingInterstitial = std::move(cb);
  }
  void showRewardedVideo(std::function<void(bool, std::string)> cb) override {
    requests.push_back("video");
    if (serve && initialized) pendingVideo = std::move(cb);
  }
};

class FinishedDownload final : public Download {
 public:
  explicit FinishedDownload(std::shared_ptr<const Picture> p, int framesLeft)
      : pic_(std::move(p)), left_(framesLeft) {}
  // Each call uses up one poll, which is why the counter is mutable. Starting from 2, the calls
  // compare 2, 1 and 0, so the first two say no and the third says yes.
  bool done() const override { return left_-- <= 0; }
  bool ok() const override { return true; }
  std::shared_ptr<const Picture> picture() const override { return pic_; }

 private:
  std::shared_ptr<const Picture> pic_;
  mutable int left_;
};

class App final : public AppServices {
 public:
  std::vector<std::string> opened;
  std::vector<std::string> downloads;
  // Every download hands out this same object, so a test can compare pointers to see that the
  // picture shown is the one downloaded.
  std::shared_ptr<Picture> picture = std::make_shared<Picture>();
  int downloadFrames = 2;  // polls until the download reads as done
  bool quitFlag = false;
  App() {
    picture->width = picture->height = 2;
    // Two by two pixels of four bytes each make 16.
    picture->rgba.assign(16, 7);
  }
  bool openLink(const std::string& url) override {
    opened.push_back(url);
    return true;
  }
  std::string packageIdentifier() const override { return "com.example"; }
  std::string storeHost() const override { return "https://store.example"; }
  void quit() override { quitFlag = true; }
  bool quitRequested() const override { return quitFlag; }
  std::shared_ptr<Download> downloadPicture(const std::string& url) override {
    downloads.push_back(url);
    return std::make_shared<FinishedDownload>(picture, downloadFrames);
  }
};

}  // namespace rumble::fakes
