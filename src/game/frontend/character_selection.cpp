#include "game/frontend/character_selection.h"

#include "game/frontend/show.h"
#include "game/services/ad_manager.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/services.h"

namespace rumble {

// The card's look follows the flag and the wallet every frame, so a purchase on one card turns the
// others that the rest of the coins no longer cover to locked by the next frame.
void CharacterSelection::update() {
  const bool owned = Services::store().getInt(unlockKey(), 0) != 0;
  if (owned) {
    setShown(Select, true);
    setShown(BuyBtn, false);
    setShown(PriceText, false);
    setShown(Locked, false);
    return;
  }
  const bool affordable = GameData::GetRewardCoin() >= price;
  setShown(BuyBtn, affordable);
  setShown(Locked, !affordable);
  setShown(Select, false);
}

void CharacterSelection::BuyBtnPressed() {
  // The video is a courtesy: the purchase goes through at once whatever it does.
  if (auto* ads = AdMAnagerRemote::instance()) ads->showRewardedVideo();
  {
    // The fighter and its price are one purchase: saved together or not at all.
    StoreBatch purchase(Services::store());
    Services::store().setInt(unlockKey(), 1);
    GameData::SetRewardCoin(GameData::CoinSum(GameData::GetRewardCoin(), -price));
  }
  setShown(BuyBtn, false);
  setShown(Select, true);
  setShown(PriceText, false);
}

void CharacterSelection::SelectPressed() {
  Constants::selectedCharacter = PlayerIndex;
  setShown(MissionSelectionScreen, true);
  setShown(PlayerSelectionScreen, false);
  if (auto* ads = AdMAnagerRemote::instance()) ads->showInterstitial();
}

void PlayerSelection::showCharacter(std::size_t entry, bool shown) {
  if (entry < Characters.size()) setShown(Characters[entry], shown);
}

void PlayerSelection::start() {
  position = 1;
  showCharacter(0, true);
  showCharacter(1, false);
}

void PlayerSelection::update() {
  switch (position) {
    case 1:
      setShown(leftBtn, false);
      showCharacter(0, true);
      showCharacter(1, false);
      break;
    case 2:
      setShown(leftBtn, true);
      setShown(rightBtn, true);
      showCharacter(0, false);
      showCharacter(1, true);
      break;
    case 3:
      setShown(rightBtn, false);
      showCharacter(0, false);
      showCharacter(1, false);
      break;
    default:
      break;
  }
}

void PlayerSelection::rightBtnPressed() {
  if (position <= 2) ++position;
}

void PlayerSelection::leftBtnPressed() {
  if (position >= 2) --position;
}

}  // namespace rumble
