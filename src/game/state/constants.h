#pragma once
// The match state: the player's choices carried into the level, and the running level's counters.
// Process-wide, never saved; a scene change does not reset it.
#include <cstdint>

namespace rumble {

class Constants {
 public:
  static inline std::int32_t selectedLevel = 1;
  static inline std::int32_t selectedMission = 1;
  static inline std::int32_t selectedCharacter = 0;
  static inline std::int32_t totalEnemies = 0;
  static inline std::int32_t enemiesKilled = 0;
  static inline bool isEscapeLevel = false;
  static inline std::int32_t numbOfAds = 0;
  static inline bool levelComplete = true;

  // Back to the values of a fresh process (tests start from here).
  static void resetForNewProcess() {
    selectedLevel = 1;
    selectedMission = 1;
    selectedCharacter = 0;
    totalEnemies = 0;
    enemiesKilled = 0;
    isEscapeLevel = false;
    numbOfAds = 0;
    levelComplete = true;
  }
};

}  // namespace rumble
