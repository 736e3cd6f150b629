#pragma once
// Process-wide platform services: saved progress, leaderboard, remote configuration, ads, consent and
// application services. The engine installs real implementations at start-up; tests install their own.
// Every callback is delivered on the main thread, between frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/storage.h"

namespace rumble {

class Leaderboard {
 public:
  virtual ~Leaderboard() = default;
  virtual bool isSignedIn() const = 0;
  // Reports a score to a board; `done(success)` runs on the main thread once the report completes.
  virtual void reportScore(std::int64_t score, const std::string& board, std::function<void(bool)> done) = 0;
};

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;
  struct Response {
    bool ok = false;
    std::string status;  // "fetched", "cached", "failed: <reason>", ...
  };
  // Registers a handler called once for every completed fetch, whatever its outcome.
  virtual int addFetchCompleted(std::function<void(const Response&)> handler) = 0;
  virtual void removeFetchCompleted(int id) = 0;
  // Starts a fetch and returns at once.
  virtual void fetch() = 0;
  virtual std::string getString(const std::string& key, const std::string& defaultValue) const = 0;
  virtual bool getBool(const std::string& key, bool defaultValue) const = 0;
};

// The ads mediation kit.
class AdsKit {
 public:
  virtual ~AdsKit() = default;
  enum class BannerPosition { Top, Bottom };
  enum class BannerFormat { Standard, Smart, Adaptive };
  // Ignored after the first call. Network adapters copy their identifiers while it runs.
  virtual void initialize() = 0;
  virtual bool isInitialized() const = 0;
  virtual void showBanner(BannerPosition position, BannerFormat format) = 0;
  virtual void hideBanner() = 0;
  virtual void showInterstitial(std::function<void()> onClosed) = 0;
  virtual void showRewardedVideo(std::function<void(bool completed, std::string network)> onClosed) = 0;
};

// The user-consent SDK.
class ConsentSdk {
 public:
  virtual ~ConsentSdk() = default;
  enum class DebugGeography { Disabled, EEA, NotEEA };
  enum class Status { Undetermined, NotRequired, Required, Obtained };
  struct DebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
  };
  struct RequestParameters {
    bool tagForUnderAgeOfConsent = false;
    DebugSettings debugSettings;
  };
  struct Error {
    int code = 0;
    std::string message;
    std::string toString() const { return "ConsentError(" + std::to_string(code) + "): " + message; }
  };
  class Form {
   public:
    virtual ~Form() = default;
    virtual void show(std::function<void(const Error*)> onDismissed) = 0;
  };
  virtual void requestConsentInfoUpdate(const RequestParameters& params,
                                        std::function<void(const Error*)> done) = 0;
  virtual bool isConsentFormAvailable() const = 0;
  virtual void loadConsentForm(std::function<void(std::shared_ptr<Form>, const Error*)> done) = 0;
  virtual Status consentStatus() const = 0;
};

// A picture download in progress; polled by a waiting routine.
class Download {
 public:
  virtual ~Download() = default;
  virtual bool done() const = 0;
  virtual bool ok() const = 0;
  // The decoded picture, or a neutral placeholder when the download or the decoding failed.
  virtual std::shared_ptr<const Picture> picture() const = 0;
};

class AppServices {
 public:
  virtual ~AppServices() = default;
  // Opens an http or https address in the browser or store; anything else is refused with a warning.
  virtual bool openLink(const std::string& url) = 0;
  virtual std::string packageIdentifier() const = 0;
  virtual std::string storeHost() const = 0;  // e.g. "https://play.example.com"
  virtual void quit() = 0;
  // True once quit() has been asked for; the program's loop ends then.
  virtual bool quitRequested() const = 0;
  virtual std::shared_ptr<Download> downloadPicture(const std::string& url) = 0;
};

class Services {
 public:
  static KeyValueStore& store();
  static Leaderboard& leaderboard();
  static RemoteConfig& remoteConfig();
  static AdsKit& ads();
  static ConsentSdk& consent();
  static AppServices& app();

  static void setStore(std::shared_ptr<KeyValueStore> s);
  static void setLeaderboard(std::shared_ptr<Leaderboard> s);
  static void setRemoteConfig(std::shared_ptr<RemoteConfig> s);
  static void setAds(std::shared_ptr<AdsKit> s);
  static void setConsent(std::shared_ptr<ConsentSdk> s);
  static void setApp(std::shared_ptr<AppServices> s);
  // Hands work to the main thread: it runs at the start of the next frame (worker threads use this).
  static void post(std::function<void()> fn);
  // A short line for the player, shown on screen for a few seconds (a link that could not be opened):
  // what only the log said before is seen. Any thread. The screen's notice banner takes them each frame.
  static void notify(std::string text);
  static std::vector<std::string> takeNotices();
  // Runs what was posted; the world calls it once per frame.
  static void runPosted();
  static bool hasPosted();
  // Back to the built-in offline defaults (an in-memory store, nobody signed in, no ads).
  static void reset();
  // The end of the program: what was posted is dropped and the installed services are torn down, which
  // stops and joins their workers and saves what the store still holds. Every exit path calls it before
  // main returns, so no worker is still inside a library when the libraries clean up after main.
  static void shutdown();
};

}  // namespace rumble
