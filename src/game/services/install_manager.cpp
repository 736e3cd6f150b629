#include "game/services/install_manager.h"

#include "platform/log.h"

namespace rumble {

void InstallManager::awake() {
  // Nothing waits for this fetch: what it brings is read at the next creation.
  Services::remoteConfig().fetch();
  RemoteConfig& rc = Services::remoteConfig();
  url = rc.getString("icimage", "");
  url2 = rc.getString("storeurl", "");
  ic = rc.getBool("appbool1", true);
  startRoutine(loadIcon());
}

Routine InstallManager::loadIcon() {
  std::shared_ptr<Download> download = Services::app().downloadPicture(url);
  if (!download) {
    // A platform that cannot download at all: the prompt keeps its empty picture.
    logWarning("install prompt: no picture download could be started");
    co_return;
  }
  while (!download->done()) co_await nextFrame();
  // The outcome is not looked at: a failed download brings the placeholder picture.
  if (icon) icon->setPicture(download->picture());
}

void InstallManager::start() {
  std::int32_t installed = Services::store().getInt(kInstalledKey, 0);
  if (canvas) canvas->setActive(ic && installed != 1);
}

void InstallManager::storeurl() {
  Services::app().openLink(url2);
  if (popup) popup->setActive(true);
}

void InstallManager::popupyes() {
  if (canvas) canvas->setActive(false);
  Services::store().setInt(kInstalledKey, 1);
}

void InstallManager::popupno() {
  if (popup) popup->setActive(false);
}

}  // namespace rumble
