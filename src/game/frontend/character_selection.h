#pragma once
// The fighter panel: each card is shop and choice at once, and a carousel pages through the cards.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace rumble {

// One fighter card. Its object name keys its saved unlock flag: the card named "2" uses "P2".
class CharacterSelection : public Component {
  RUMBLE_COMPONENT(CharacterSelection)
 public:
  Ref<GameObject> BuyBtn;
  Ref<GameObject> PriceText;
  Ref<GameObject> Locked;
  Ref<GameObject> Select;
  Ref<GameObject> PlayerSelectionScreen;
  Ref<GameObject> MissionSelectionScreen;
  std::int32_t PlayerIndex = 0;
  std::int32_t price = 0;

  void update() override;

  void BuyBtnPressed();
  void SelectPressed();

  static void reflect(Reflect<CharacterSelection>& r) {
    r.op("BuyBtnPressed", &CharacterSelection::BuyBtnPressed)
        .op("SelectPressed", &CharacterSelection::SelectPressed);
  }

 private:
  std::string unlockKey() const { return "P" + gameObject().name(); }
};

// The carousel over three positions. It switches Characters entries 0 and 1; the third card sits where it
// shows once both are hidden.
class PlayerSelection : public Component {
  RUMBLE_COMPONENT(PlayerSelection)
 public:
  std::vector<Ref<GameObject>> Characters;
  Ref<GameObject> leftBtn;
  Ref<GameObject> rightBtn;

  void start() override;
  void update() override;

  void rightBtnPressed();
  void leftBtnPressed();

  static void reflect(Reflect<PlayerSelection>& r) {
    r.op("rightBtnPressed", &PlayerSelection::rightBtnPressed)
        .op("leftBtnPressed", &PlayerSelection::leftBtnPressed);
  }

 private:
  void showCharacter(std::size_t entry, bool shown);
  std::int32_t position = 1;
};

}  // namespace rumble
