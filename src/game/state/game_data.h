#pragma once
// Saved progress: the wallet, the highest unlocked level and mission.
#include <cstdint>

namespace rumble {

class GameData {
 public:
  static constexpr const char* currentLevel = "currentLevel";
  static constexpr const char* currentMission = "currentMission";
  static constexpr const char* TotalReward = "TotalReward";
  static constexpr std::int32_t kLastLevel = 20;
  static constexpr std::int32_t kLastMission = 4;

  static std::int32_t GetRewardCoin();
  static void SetRewardCoin(std::int32_t value);
  // The coin total plus (or minus) an amount, held at the ends of the 32-bit range instead of wrapping:
  // a full wallet that wins more stays full.
  static std::int32_t CoinSum(std::int32_t total, std::int32_t amount);
  static std::int32_t GetCurrentLevel();
  // Kept only up to the last level; a larger value leaves the saved one as it was.
  static void SetCurrentLevel(std::int32_t value);
  static std::int32_t GetCurrentMission();
  // Kept only up to the last mission.
  static void SetCurrentMission(std::int32_t value);
};

}  // namespace rumble
