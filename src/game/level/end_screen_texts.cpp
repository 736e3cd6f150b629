/*
 * Rewrites the captions from the HUD's current state, telling what the coin figure means by
 * comparing its text with known amounts. The other lines change only while their end screen is up.
 */
#include "game/level/end_screen_texts.h"

#include <string>

#include "game/level/hudscript.h"
#include "game/state/game_data.h"

namespace rumble {

void EndScreenTexts::update() {
  if (!hud) return;
  const int walletNow = GameData::GetRewardCoin();
  if (coinCaption && hud->rewardText) {
    // The figure is the level's takings at the start and on the complete screen, the wallet after each
    // defeat; it says which.
    const std::string& shown = hud->rewardText->text;
    const bool complete = hud->levelCompleteScreen && hud->levelCompleteScreen->activeInHierarchy();
    // If wallet and reward are both 300, the complete screen reads the figure as earned; elsewhere
    // it counts as the wallet.
    const bool isWallet =
        shown == std::to_string(walletNow) && !(complete && shown == std::to_string(hud->reward));
    coinCaption->text = isWallet ? kWalletCaption : kEarnedCaption;
  }
  auto up = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
  if (up(hud->levelCompleteScreen)) {
    // levelReward is already inside reward: 500 with a prize of 200 reads as 300 from opponents.
    if (breakdown)
      breakdown->text = std::to_string(hud->reward - hud->levelReward) + " from opponents + " +
                        std::to_string(hud->levelReward) + " level prize = " + std::to_string(hud->reward) +
                        " coins earned";
    if (wallet) wallet->text = "Wallet: $ " + std::to_string(walletNow);
  }
  if (failedLine && up(hud->levelFailedScreen))
    failedLine->text = hud->knockedOutByTheClock() ? kOutOfTime : kKnockedOut;
}

}  // namespace rumble
