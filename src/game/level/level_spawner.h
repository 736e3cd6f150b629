#pragma once
// Sets a level up at load time: resets the level's match state, loads the chosen level's description,
// places the chosen fighter, copies one opponent per spawn point with that point's health, and hands the
// instruction texts to the instructions screen.
#include <memory>
#include <string>
#include <vector>

#include "game/level/level_details.h"
#include "platform/scene.h"

namespace rumble {

class Hudscript;
class instructions;

class LevelSpawner : public Component {
  RUMBLE_COMPONENT(LevelSpawner)
 public:
  std::vector<Ref<GameObject>> Player;  // one fighter object per fighter index
  Template Enemy;
  Template Gangster;
  Ref<GameObject> finish;
  int selectedLevel = 0;
  Ref<instructions> ins;
  Ref<GameObject> Liftables;

  void awake() override;

  // The description loaded at set-up, or none when the level could not be set up.
  const LevelDetails* details() const { return levelDetails.get(); }
  // Why the last set-up in this process failed (empty after a good one). The runner checks it when there
  // is no menu to fall back to.
  static const std::string& lastSetupError() { return setupError(); }
  // A level that cannot be played after all (its street does not hold its spawn points): one error line,
  // and back to the menu as for a faulty file.
  void refuse(const std::string& error);

 private:
  void spawn(const Template& tpl, const LevelPoint& at, float health);
  void giveUp(const std::string& error);
  static std::string& setupError();

  std::shared_ptr<LevelDetails> levelDetails;
  Ref<Hudscript> hud;
};

}  // namespace rumble
