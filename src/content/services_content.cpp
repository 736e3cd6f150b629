// The service objects of the boot and menu scenes: the advertising manager, consent gathering and the
// install prompt with its panels.
#include "content/services_content.h"

#include "content/frontend_widgets.h"
#include "content/scenes.h"
#include "content/ui_kit.h"
#include "game/frontend/notice_banner.h"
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
  addNoticeBanner(world);
}

void addNoticeBanner(World& world) {
  if (world.findObjectOfType<NoticeBanner>()) return;
  // Above every screen and the settings panel; on the menu, in the gap between PLAY and the row below.
  GameObject& canvas = makeCanvas(world, "NoticeBanner", 90);
  auto& banner = canvas.addComponent<NoticeBanner>();
  GameObject& box =
      makePanel(canvas, "Box", UiLayout::at({0.5f, 0}, {1100, 80}, {0, 785}), palette::kPanelLight, 40);
  box.getComponent<Image>()->outline = {palette::kAccent.r, palette::kAccent.g, palette::kAccent.b, 0.7f};
  banner.text = makeText(box, "Text", "", UiLayout::fill({30, 0}), 36).getComponent<Text>();
  banner.box = &box;
  box.setActive(false);
  world.dontDestroyOnLoad(canvas);
}

void addMenuServices(World& world) {
  addNoticeBanner(world);
  world.createObject("UmpManager").addComponent<UmpManager>();

  // The prompt: the promoted app's picture and an install button, a small card in the bottom right corner,
  // clear of every card, tile and button of the menu's pages on every screen shape. Its canvas sits above
  // the menu's; while a menu dialog or the loading overlay is up, the card is shaded as if it lay under it.
  GameObject& canvas = makeCanvas(world, "InstallPrompt", 5);
  GameObject& card = makePanel(canvas, "Card", UiLayout::at({1, 1}, {370, 140}, {-24, -24}, {1, 1}));
  card.getComponent<Image>()->outline = {palette::kAccent.r, palette::kAccent.g, palette::kAccent.b, 0.6f};
  GameObject& iconObj = card.world().createObject("Icon", &card);
  auto& icon = iconObj.addComponent<RawImage>();
  icon.layout = UiLayout::at({0, 0.5f}, {110, 110}, {15, 0}, {0, 0.5f});
  makeText(card, "Title", "NEW GAME", UiLayout::at({0, 0}, {220, 46}, {140, 12}, {0, 0}), 32,
           palette::kAccent, TextAlign::Left);
  GameObject& installBtn = makeButton(card, "InstallButton", "INSTALL",
                                      UiLayout::at({0, 1}, {215, 66}, {140, -14}, {0, 1}), palette::kGo, 34);
  GameObject& cardShade = makePanel(card, "Shade", UiLayout::fill(), {0, 0, 0, 0}, 24);
  frontend::blockPresses(cardShade, UiLayout::fill());
  cardShade.setActive(false);

  // The follow-up panel, shown once the store page has been opened: a dialog over a shaded screen.
  GameObject& popupShade = makePanel(canvas, "PopupShade", UiLayout::fill(), {0, 0, 0, 0.6f}, 0);
  frontend::blockPresses(popupShade, UiLayout::fill());
  frontend::toScreenEdges(popupShade);
  popupShade.setActive(false);
  GameObject& popup =
      makePanel(canvas, "Popup", UiLayout::at({0.5f, 0.5f}, {900, 460}), palette::kPanelLight);
  makeText(popup, "Question", "Did you install the game?", UiLayout::at({0.5f, 0.3f}, {820, 120}), 52);
  GameObject& yes = makeButton(popup, "YesButton", "YES",
                               UiLayout::at({0.3f, 1}, {300, 100}, {0, -40}, {0.5f, 1}), palette::kGo);
  GameObject& no = makeButton(popup, "NoButton", "NO",
                              UiLayout::at({0.7f, 1}, {300, 100}, {0, -40}, {0.5f, 1}), palette::kCool);
  no.getComponent<Button>()->cancel = true;
  popup.setActive(false);
  auto& layers = canvas.addComponent<frontend::UnderDialogs>();
  layers.shade = cardShade.getComponent<Image>();
  layers.dialog = &popup;
  layers.dialogShade = &popupShade;

  auto& prompt = world.createObject("InstallManager").addComponent<InstallManager>();
  prompt.canvas = &canvas;
  prompt.popup = &popup;
  prompt.icon = &icon;
  installBtn.getComponent<Button>()->bind(prompt, "storeurl");
  yes.getComponent<Button>()->bind(prompt, "popupyes");
  no.getComponent<Button>()->bind(prompt, "popupno");
}

}  // namespace rumble::content
