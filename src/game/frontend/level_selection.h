#pragma once
// The mission and level panels of the menu: buttons unlock from the saved progress, the newest unlocked
// level carries a marker, and a level button starts that level through the loading screen.
#include <cstdint>
#include <vector>

#include "platform/scene.h"

namespace rumble {

// Over the mission buttons, in mission order. Each button's first child is its lock overlay.
class MissionSelection : public Component {
  RUMBLE_COMPONENT(MissionSelection)
 public:
  std::vector<Ref<GameObject>> levelsContent;

  void awake() override;
  void update() override;

 private:
  std::int32_t unlockedMissions = 1;
};

// Over every level button, in level order whatever page shows it. Each button's first child is the
// newest-level marker and its second child the lock overlay.
class LevelIndex : public Component {
  RUMBLE_COMPONENT(LevelIndex)
 public:
  std::vector<Ref<GameObject>> levels;

  void start() override;
  void update() override;

  void LevelSelect(int level);

  static void reflect(Reflect<LevelIndex>& r) { r.op("LevelSelect", &LevelIndex::LevelSelect); }

 private:
  std::int32_t unlockedLevels = 1;
};

}  // namespace rumble
