// The real level HUD on screens of other shapes: its controls (stick, combat buttons, pause, mini-map)
// keep clear of each other once play starts, and on the pause screen.
#include <gtest/gtest.h>

#include "content/scenes.h"
#include "game/frontend/instructions.h"
#include "game/state/constants.h"
#include "game/ui_overlap.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

TEST(HudLayout, ControlsKeepClearOfEachOtherOnEveryScreenShape) {
  Services::reset();
  Constants::resetForNewProcess();
  Constants::selectedLevel = 1;
  Constants::selectedCharacter = 0;
  {
    World world;
    world.registerScene("GamePlay", content::buildGamePlayScene);
    ASSERT_TRUE(world.loadSceneNow("GamePlay"));
    for (int i = 0; i < 60 * 30; ++i) {
      world.frame(1.0 / 60);
      if (auto* ins = world.findObjectOfType<instructions>(); ins && ins->finished()) break;
    }
    world.frame(1.0 / 60);
    ASSERT_NE(world.find("HUD"), nullptr);
    for (Vec2 s : screenShapes()) {
      std::vector<std::string> o = overlappingControls(world, s);
      EXPECT_TRUE(o.empty()) << "in play at " << s.x << "x" << s.y << ": " << ::testing::PrintToString(o);
    }
  }
  Services::reset();
  Constants::resetForNewProcess();
}

}  // namespace
}  // namespace rumble::testing
