#pragma once
// Application services on a desktop: links opened in the browser (never through a shell), the store
// settings, the quit flag the program's loop reads, and picture downloads for the install prompt.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/http.h"
#include "platform/services.h"

namespace rumble {

class DesktopAppServices final : public AppServices {
 public:
  struct Options {
    std::string packageIdentifier = "com.korvane.streetrumble";
    std::string storeHost = "https://play.google.com";
    std::string opener = "xdg-open";  // the program handed the address, as its one argument
    net::HttpRules pictureRules = defaultPictureRules();
  };
  static net::HttpRules defaultPictureRules();

  explicit DesktopAppServices(Options options);
  ~DesktopAppServices() override;

  // Only http and https addresses are opened; anything else gets one warning line and false.
  bool openLink(const std::string& url) override;
  std::string packageIdentifier() const override { return options_.packageIdentifier; }
  std::string storeHost() const override { return options_.storeHost; }
  void quit() override { quit_ = true; }
  bool quitRequested() const override { return quit_; }
  // Completes on the main thread; anything that is not a picture, is too big or fails gives the placeholder
  // and one warning line.
  std::shared_ptr<Download> downloadPicture(const std::string& url) override;

  // True for an address that openLink would hand to the opener.
  static bool isOpenableLink(const std::string& url, std::string* why = nullptr);

 private:
  struct Core;
  Options options_;
  bool quit_ = false;
  std::shared_ptr<Core> core_;
  std::unique_ptr<net::HttpWorker> worker_;
};

}  // namespace rumble
