#pragma once
// The instructions screen that opens every level: the level's texts are typed out one character at a
// time, each keeps the screen for 7 s, and then the level opens: the panel goes, the in-level screen and
// the touch controls appear, and every opponent comes alive.
//
// The player may hurry it: a press while a line is being typed finishes the line, a press after that
// opens the level at once, just as the last slot's end would. Level texts may name the controls with
// "{Action}" tokens, filled in for the device in use when each line starts.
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
  Ref<Text> skipHint;  // how to hurry the screen on the device in use; optional

  void start() override;
  void update() override;

  Routine displayInstructions();
  Routine traverse(std::string str);
  // The panel's press (a tap, a click, Enter or the pad's A on the focused panel).
  void Skip();

  bool finished() const { return done; }

  static void reflect(Reflect<instructions>& r) { r.op("Skip", &instructions::Skip); }

 private:
  void openLevel();

  std::vector<Ref<EnemyAI>> enemies;
  bool done = false;
  int typing = 0;      // typewriters still typing
  int skips = 0;       // each skip ends the typewriters running at that moment
  std::string latest;  // the line typed last, tokens filled in
};

}  // namespace rumble
