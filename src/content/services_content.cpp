// The service objects of the boot and menu scenes: the advertising manager, consent gathering and the
// install prompt with its panels.
#include "content/services_content.h"

#include "content/scenes.h"
#include "content/ui_kit.h"
#include "game/services/ad_manager.h"
#include "game/services/install_manager.h"
#include "game/services/ump_manager.h"

namespace rumble::content {

std::function<AdNetworkIds()> adManagerIdentifiers() {
  return [] {
    AdNetworkIds ids;
    if (AdMAnagerRemote* m = AdMAnagerRemote::instance()) {
      ids.BrisaBannerID = m->BrisaBannerID;
      ids.BrisaInterstitialID = m->BrisaInterstitialID;
      ids.BrisaRewaredID = m->BrisaRewaredID;
      ids.CorvoAppID = m->CorvoAppID;
      ids.CorvoBannerID = m->CorvoBannerID;
      ids.CorvoInterstitialID = m->CorvoInterstitialID;
      ids.CorvoRewaredID = m->CorvoRewaredID;
    }
    return ids;
  };
}

void addBootServices(World& world) {
  world.createObject("AdManager").addComponent<AdMAnagerRemote>();
}

void addMenuServices(World& world) {
  world.createObject("UmpManager").addComponent<UmpManager>();

  // The prompt: the promoted app's picture and an install button, in a corner of the menu, under the settings
  // panel.
  GameObject& canvas = makeCanvas(world, "InstallPrompt", 5);
  GameObject& card = makePanel(canvas, "Card", UiLayout::at({1, 1}, {360, 460}, {-30, -150}, {1, 1}));
  makeText(card, "Title", "NEW GAME", UiLayout::at({0.5f, 0}, {320, 60}, {0, 16}, {0.5f, 0}), 36,
           palette::kAccent);
  GameObject& iconObj = card.world().createObject("Icon", &card);
  auto& icon = iconObj.addComponent<RawImage>();
  icon.layout = UiLayout::at({0.5f, 0}, {240, 240}, {0, 84}, {0.5f, 0});
  GameObject& installBtn = makeButton(card, "InstallButton", "INSTALL",
                                      UiLayout::at({0.5f, 1}, {280, 90}, {0, -24}, {0.5f, 1}), palette::kGo);

  // The follow-up panel, shown once the store page has been opened.
  GameObject& popup =
      makePanel(canvas, "Popup", UiLayout::at({0.5f, 0.5f}, {900, 460}), palette::kPanelLight);
  makeText(popup, "Question", "Did you install the game?", UiLayout::at({0.5f, 0.3f}, {820, 120}), 52);
  GameObject& yes = makeButton(popup, "YesButton", "YES",
                               UiLayout::at({0.3f, 1}, {300, 100}, {0, -40}, {0.5f, 1}), palette::kGo);
  GameObject& no = makeButton(popup, "NoButton", "NO",
                              UiLayout::at({0.7f, 1}, {300, 100}, {0, -40}, {0.5f, 1}), palette::kCool);
  no.getComponent<Button>()->cancel = true;
  popup.setActive(false);

  auto& prompt = world.createObject("InstallManager").addComponent<InstallManager>();
  prompt.canvas = &canvas;
  prompt.popup = &popup;
  prompt.icon = &icon;
  installBtn.getComponent<Button>()->bind(prompt, "storeurl");
  yes.getComponent<Button>()->bind(prompt, "popupyes");
  no.getComponent<Button>()->bind(prompt, "popupno");
}

}  // namespace rumble::content
