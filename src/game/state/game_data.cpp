/*
 * Keeps progress as integers in the key-value store, with defaults for keys not yet saved: 100
 * coins, level 1 and mission 1. CoinSum only computes; its result is saved when passed to
 * SetRewardCoin.
 */
#include "game/state/game_data.h"

#include <limits>

#include "platform/services.h"

namespace rumble {

std::int32_t GameData::GetRewardCoin() {
  return Services::store().getInt(TotalReward, 100);
}
void GameData::SetRewardCoin(std::int32_t value) {
  Services::store().setInt(TotalReward, value);
}

std::int32_t GameData::CoinSum(std::int32_t total, std::int32_t amount) {
  // Widening total first makes the addition 64-bit, so it cannot overflow: 2147483600 + 100 gives
  // 2147483700, which is then held at 2147483647.
  const std::int64_t sum = std::int64_t{total} + amount;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

std::int32_t GameData::GetCurrentLevel() {
  return Services::store().getInt(currentLevel, 1);
}
void GameData::SetCurrentLevel(std::int32_t value) {
  if (value <= kLastLevel) Services::store().setInt(currentLevel, value);
}

std::int32_t GameData::GetCurrentMission() {
  return Services::store().getInt(currentMission, 1);
}
void GameData::SetCurrentMission(std::int32_t value) {
  if (value <= kLastMission) Services::store().setInt(currentMission, value);
}

}  // namespace rumble
