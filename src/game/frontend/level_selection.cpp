#include "game/frontend/level_selection.h"

#include <cstddef>

#include "game/frontend/show.h"
#include "game/services/ad_manager.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {

namespace {
// Unlocking never locks again: make the entry's button pressable and hide one of its overlay children.
void unlockEntry(const Ref<GameObject>& entry, std::size_t overlayChild) {
  if (!entry) return;
  if (auto* button = entry->getComponent<Button>()) button->interactable = true;
  setShown(entry->child(overlayChild), false);
}

// How many leading entries a saved "highest unlocked" value opens: none below 1, never more than the list.
std::size_t unlockedCount(std::int32_t highest, std::size_t listSize) {
  if (highest <= 0) return 0;
  return static_cast<std::size_t>(highest) < listSize ? static_cast<std::size_t>(highest) : listSize;
}
}  // namespace

void MissionSelection::awake() {
  unlockedMissions = GameData::GetCurrentMission();
}

void MissionSelection::update() {
  const std::size_t n = unlockedCount(unlockedMissions, levelsContent.size());
  for (std::size_t j = 0; j < n; ++j) unlockEntry(levelsContent[j], 0);
}

void LevelIndex::start() {
  unlockedLevels = GameData::GetCurrentLevel();
  // A saved value with no button (below 1 or past the last level) gets no marker.
  if (unlockedLevels >= 1 && static_cast<std::size_t>(unlockedLevels) <= levels.size()) {
    if (const Ref<GameObject>& newest = levels[static_cast<std::size_t>(unlockedLevels) - 1])
      setShown(newest->child(0), true);
  }
}

void LevelIndex::update() {
  const std::size_t n = unlockedCount(unlockedLevels, levels.size());
  for (std::size_t j = 0; j < n; ++j) unlockEntry(levels[j], 1);
}

void LevelIndex::LevelSelect(int level) {
  if (auto* ads = AdMAnagerRemote::instance()) ads->showInterstitial();
  Constants::selectedLevel = level;
  world().loadScene("LoadingScene");
}

}  // namespace rumble
