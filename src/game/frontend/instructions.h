#pragma once
// The instructions screen that opens every level: the level's texts are typed out one character at a
// time, each keeps the screen for 7 s, and then the level opens: the panel goes, the in-level screen and
// the touch controls appear, and every opponent comes alive.
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class EnemyAI;

class instructions : public Component {
  RUMBLE_COMPONENT(instructions)
 public:
  // The level's texts, shared with the level description that the set-up loaded.
  std::shared_ptr<const std::vector<std::string>> mainString;
  Ref<Text> text;  // its parent object is the instruction panel
  Ref<GameObject> gamescreen;
  Ref<GameObject> touchControlsUI;

  void start() override;

  Routine displayInstructions();
  Routine traverse(std::string str);

  bool finished() const { return done; }

 private:
  std::vector<Ref<EnemyAI>> enemies;
  bool done = false;
};

}  // namespace rumble
