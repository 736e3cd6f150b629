#pragma once
// The words around the level's numbers: what the HUD's coin figure is (the wallet, or what this level
// earned), how the complete screen's takings add up, and why the failed screen is up. Recomputed every
// frame from the HUD, as the rest of the display is; the figures themselves stay the HUD's.
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class Hudscript;

class EndScreenTexts : public Component {
  RUMBLE_COMPONENT(EndScreenTexts)
 public:
  Ref<Hudscript> hud;
  Ref<Text> coinCaption;  // over the HUD's coin figure
  Ref<Text> breakdown;    // complete screen: opponents + level prize = earned
  Ref<Text> wallet;       // complete screen: the wallet after the level
  Ref<Text> failedLine;   // failed screen: knocked out, or the clock ran out

  static constexpr const char* kWalletCaption = "WALLET";
  static constexpr const char* kEarnedCaption = "EARNED THIS LEVEL";
  static constexpr const char* kKnockedOut = "You were knocked out.";
  static constexpr const char* kOutOfTime = "The clock ran out.";

  void update() override;
};

}  // namespace rumble
