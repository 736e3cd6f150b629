/*
 * Runs the main menu, where button handlers move the player between panels by showing one and
 * hiding another. The way in goes from the menu buttons through fighter, mission and level panels,
 * and the back handler retraces it one step at a time. A loading overlay covers the menu at start
 * and after each back press; a routine takes it away while update animates its bar. The chosen
 * mission is left in Constants, and the coin text is read afresh from GameData every frame.
 */
#include "game/frontend/menu.h"

#include <string>

#include "game/frontend/progress_display.h"
#include "game/frontend/show.h"
#include "game/services/ad_manager.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble {

namespace {
constexpr float kOverlayTime = 2.0f;
constexpr const char* kStorePagePath = "/store/apps/details?id=";
constexpr const char* kDeveloperPagePath = "/store/apps/developer?id=Korvane+studio";

void askForInterstitial() {
  if (auto* ads = AdMAnagerRemote::instance()) ads->showInterstitial();
}

// The package identifier goes into a query string: anything outside the characters an identifier may
// hold is percent-encoded, so a strange value cannot add parameters or change the address.
std::string queryValue(const std::string& raw) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: a byte of 0x80 or more in a signed char would be negative, and the
  // shift below would index before the table.
  for (unsigned char c : raw) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '-';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High half first, then low: '&' is 0x26, so it becomes "%26".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}
}  // namespace

void Menu::awake() {
  if (auto* ads = AdMAnagerRemote::instance()) ads->showBanner();
}

void Menu::start() {
  startRoutine(HideLoadingPanel());
  // A level left while paused would otherwise keep time scale 0 here, and the overlay's wait would
  // never end.
  world().clock().setTimeScale(1);
  // The first fighter is always owned, whatever an old save says.
  Services::store().setInt("P1", 1);
  logError("mission: " + std::to_string(GameData::GetCurrentMission()));  // a trace line, at error level
}

void Menu::update() {
  if (Wallet) Wallet->text = "$ " + std::to_string(GameData::GetRewardCoin());
  // The bar advances only while the overlay is really visible, which also requires its parents to
  // be active.
  if (loadingPanel && loadingPanel->activeInHierarchy() && loadingBar && loadingText)
    showProgress(*loadingBar, *loadingText, deltaTime());
}

Routine Menu::HideLoadingPanel() {
  co_await wait(kOverlayTime);
  // Emptied before hiding, so the next back press does not bring up the old fill.
  if (loadingBar) loadingBar->setFill(0);
  setShown(loadingPanel, false);
}

void Menu::playClick() {
  if (ButtonClickSound) ButtonClickSound->play();
}

// Gives null for a number outside 1 to 4; a further mission needs its own case here.
GameObject* Menu::missionPage(int mission) const {
  switch (mission) {
    case 1:
      return Mission1.get();
    case 2:
      return Mission2.get();
    case 3:
      return Mission3.get();
    case 4:
      return Mission4.get();
    default:
      return nullptr;
  }
}

void Menu::OnPlayBtnPressed() {
  askForInterstitial();
  playClick();
  MenuBtnsEnable(false);
  setShown(menuBG, false);
  setShown(PlayerSelectionScreen, true);
}

// The name is that of the panel being left and must match exactly; any other name just clicks and
// shows the overlay.
void Menu::OnBackBtnPressed(const std::string& panelName) {
  playClick();
  setShown(loadingPanel, true);
  startRoutine(HideLoadingPanel());
  if (panelName == "PlayerSelection") {
    setShown(PlayerSelectionScreen, false);
    MenuBtnsEnable(true);
    setShown(menuBG, true);
  } else if (panelName == "MissionSelection") {
    setShown(MissionSelectionScreen, false);
    setShown(PlayerSelectionScreen, true);
  } else if (panelName == "LevelSelection") {
    setShown(LevelSelectionScreen, false);
    setShown(MissionSelectionScreen, true);
  }
}

void Menu::OnMissionPressed(int mission) {
  Constants::selectedMission = mission;
  setShown(LevelSelectionScreen, true);
  setShown(MissionSelectionScreen, false);
  setShown(missionPage(mission), true);
  askForInterstitial();
}

void Menu::OnExitPressed() {
  playClick();
  MenuBtnsEnable(false);
  setShown(exitScreen, true);
}

void Menu::OnExitYes() {
  Services::app().quit();
}

void Menu::OnExitNo() {
  setShown(exitScreen, false);
  MenuBtnsEnable(true);
}

void Menu::OnRateUs() {
  AppServices& app = Services::app();
  rateUsLink = app.storeHost() + kStorePagePath + queryValue(app.packageIdentifier());
  app.openLink(rateUsLink);
}

void Menu::MoreApps() {
  // The constant is already in query form, with + for the space, so it must not go through
  // queryValue, which would turn the + into "%2B".
  Services::app().openLink(Services::app().storeHost() + kDeveloperPagePath);
}

// Hides the buttons altogether instead of making them unpressable.
void Menu::MenuBtnsEnable(bool enable) {
  for (auto& button : menuBtns) setShown(button, enable);
}

}  // namespace rumble
