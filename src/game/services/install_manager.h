#pragma once
// The install prompt: a remotely configured invitation to install a promoted app, with its picture and an
// install button that opens the app's store page. Once the player confirms on the follow-up panel it is never
// shown again.
#include <string>

#include "platform/scene.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace rumble {

class InstallManager : public Component {
  RUMBLE_COMPONENT(InstallManager)
 public:
  struct UserAttributes {};
  struct AppAttributes {};

  bool ic = true;          // the prompt is enabled ("appbool1")
  Ref<GameObject> canvas;  // the prompt: the picture and the install button
  Ref<GameObject> popup;   // the follow-up panel with yes and no
  std::string url;         // the promoted app's picture ("icimage")
  std::string url2;        // the promoted app's store page ("storeurl")
  Ref<RawImage> icon;      // shows the downloaded picture

  static constexpr const char* kInstalledKey = "ins";

  void awake() override;
  void start() override;

  void storeurl();
  void popupyes();
  void popupno();
  Routine loadIcon();

  static void reflect(Reflect<InstallManager>& r) {
    r.op("storeurl", &InstallManager::storeurl)
        .op("popupyes", &InstallManager::popupyes)
        .op("popupno", &InstallManager::popupno);
  }
};

}  // namespace rumble
