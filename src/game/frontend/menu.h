#pragma once
// The main menu: switches the panels of "MenuScene" by showing and hiding them, keeps the wallet text,
// runs the exit confirmation, the store links and the short loading overlay shown after each back press.
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class Menu : public Component {
  RUMBLE_COMPONENT(Menu)
 public:
  Ref<GameObject> menuBG;
  Ref<GameObject> loadingPanel;
  Ref<GameObject> exitScreen;
  Ref<GameObject> MissionSelectionScreen;
  Ref<GameObject> LevelSelectionScreen;
  Ref<GameObject> PlayerSelectionScreen;
  Ref<Image> loadingBar;
  Ref<Text> loadingText;
  Ref<AudioSource> ButtonClickSound;
  std::vector<Ref<GameObject>> menuBtns;
  Ref<Text> Wallet;
  Ref<GameObject> Mission1, Mission2, Mission3, Mission4;
  std::string rateUsLink;

  void awake() override;
  void start() override;
  void update() override;

  void OnPlayBtnPressed();
  void OnBackBtnPressed(const std::string& panelName);
  void OnMissionPressed(int mission);
  void OnExitPressed();
  void OnExitYes();
  void OnExitNo();
  void OnRateUs();
  void MoreApps();
  void MenuBtnsEnable(bool enable);

  static void reflect(Reflect<Menu>& r) {
    r.op("OnPlayBtnPressed", &Menu::OnPlayBtnPressed)
        .op("OnBackBtnPressed", &Menu::OnBackBtnPressed)
        .op("OnMissionPressed", &Menu::OnMissionPressed)
        .op("OnExitPressed", &Menu::OnExitPressed)
        .op("OnExitYes", &Menu::OnExitYes)
        .op("OnExitNo", &Menu::OnExitNo)
        .op("OnRateUs", &Menu::OnRateUs)
        .op("MoreApps", &Menu::MoreApps)
        .op("MenuBtnsEnable", &Menu::MenuBtnsEnable);
  }

 private:
  Routine HideLoadingPanel();
  void playClick();
  GameObject* missionPage(int mission) const;
};

}  // namespace rumble
