#include "engine/kits/app_services.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/kits/browser_tab.h"
#include "engine/net/picture.h"
#include "platform/log.h"

extern char** environ;

namespace rumble {

struct DesktopAppServices::Core {};

namespace {

class PictureDownload final : public Download {
 public:
  bool done() const override { return done_; }
  bool ok() const override { return ok_; }
  std::shared_ptr<const Picture> picture() const override {
    return picture_ ? picture_ : net::placeholderPicture();
  }

  // Main thread only.
  void finish(std::shared_ptr<const Picture> pic, const std::string& url, const std::string& why) {
    ok_ = static_cast<bool>(pic);
    picture_ = ok_ ? std::move(pic) : net::placeholderPicture();
    if (!ok_) logWarning("picture download from '" + url + "' failed: " + why);
    done_ = true;
  }

 private:
  bool done_ = false;
  bool ok_ = false;
  std::shared_ptr<const Picture> picture_;
};

// Waits for the opener so it leaves no zombie behind; xdg-open hands over to the browser and exits, with
// a failing status when it found nothing to open the link with.
void reapLater(pid_t pid, std::string opener) {
  std::thread([pid, opener = std::move(opener)] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const std::string how =
        WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : std::string("killed");
    Services::notify("Could not open the link: no web browser answered");
    Services::post([opener, how] { logWarning("'" + opener + "' could not open a link (" + how + ")"); });
  }).detach();
}

}  // namespace

net::HttpRules DesktopAppServices::defaultPictureRules() {
  net::HttpRules r;
  r.maxBytes = net::kMaxPictureBytes;
  return r;
}

DesktopAppServices::DesktopAppServices(Options options)
    : options_(std::move(options)),
      core_(std::make_shared<Core>()),
      worker_(std::make_unique<net::HttpWorker>()) {}

DesktopAppServices::~DesktopAppServices() = default;

bool DesktopAppServices::isOpenableLink(const std::string& url, std::string* why) {
  std::string scheme = net::urlScheme(url);
  if (scheme == "http" || scheme == "https") return true;
  if (why)
    *why = url.empty() ? "empty address"
                       : (scheme.empty() ? "not a valid address" : "scheme '" + scheme + "' is not opened");
  return false;
}

bool DesktopAppServices::openLink(const std::string& url) {
  std::string why;
  if (!isOpenableLink(url, &why)) {
    logWarning("not opening link '" + url + "': " + why);
    Services::notify("That link cannot be opened");
    return false;
  }
#ifdef __EMSCRIPTEN__
  // In a page the browser opens it, beside the game.
  if (openInNewTab(url)) return true;
  Services::notify("The browser did not open the link");
  return false;
#endif
  // The address is one argument of its own: no shell ever sees it.
  std::vector<char*> argv = {const_cast<char*>(options_.opener.c_str()), const_cast<char*>(url.c_str()),
                             nullptr};
  // What the opener says (xdg-open names each browser it did not find) is not the player's console: the
  // outcome comes back as its exit status, a notice and one warning.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, options_.opener.c_str(), &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (rc != 0) {
    logWarning("could not start '" + options_.opener + "' to open a link: " + std::string(std::strerror(rc)));
    Services::notify("Could not open the link: no web browser was found");
    return false;
  }
  reapLater(pid, options_.opener);
  return true;
}

std::shared_ptr<Download> DesktopAppServices::downloadPicture(const std::string& url) {
  auto download = std::make_shared<PictureDownload>();
  std::weak_ptr<Core> life = core_;
  std::string why;
  if (!net::isAllowedUrl(url, &why)) {
    Services::post([download, url, why] { download->finish(nullptr, url, why); });
    return download;
  }
  worker_->get(url, options_.pictureRules, [download, url, life](net::HttpResult r) {
    std::shared_ptr<const Picture> pic;
    std::string why = r.error;
    if (r.ok) pic = net::decodePicture(r.body, &why);  // decoded here, off the main thread
    Services::post([download, url, pic, why, life] {
      if (!life.expired()) download->finish(pic, url, why);
    });
  });
  return download;
}

}  // namespace rumble
