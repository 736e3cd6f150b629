// The real level HUD on screens of other shapes: its controls (stick, combat buttons, pause, mini-map)
// keep clear of each other once play starts, and on the pause screen.
#include <gtest/gtest.h>

#include "content/scenes.h"
#include "engine/ui/navigator.h"
#include "game/level/hudscript.h"
#include "game/level/instructions.h"
#include "game/state/constants.h"
#include "game/ui_overlap.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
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

// The real level scene with its briefing hurried past (two presses), so play has started.
void openLevelInPlay(World& world) {
  world.registerScene("GamePlay", content::buildGamePlayScene);
  ASSERT_TRUE(world.loadSceneNow("GamePlay"));
  world.frame(1.0 / 60);
  auto* ins = world.findObjectOfType<instructions>();
  ASSERT_NE(ins, nullptr);
  ins->Skip();
  ins->Skip();
  ASSERT_TRUE(ins->finished());
  world.frame(1.0 / 60);
}

// With a keyboard or a pad the touch controls step aside and key hints take their place, in the words of
// the device in use; a touch brings the controls back.
TEST(HudLayout, KeyHintsStandInForTheTouchControls) {
  Services::reset();
  Constants::resetForNewProcess();
  Constants::selectedLevel = 1;
  {
    World world;
    openLevelInPlay(world);
    GameObject* keys = world.find("HUD/GameplayUI/ControlHints/Keys");
    GameObject* touch = world.find("HUD/TouchControls");
    ASSERT_TRUE(keys && touch);
    auto key = [&](const char* hint) {
      return world.find(std::string("HUD/GameplayUI/ControlHints/Keys/") + hint + "/Key/Label")
          ->getComponent<Text>();
    };
    struct Case {
      InputDevice device;
      bool hints;
      const char* punch;
    } cases[] = {
        {InputDevice::Keyboard, true, "J"}, {InputDevice::Pad, true, "A"}, {InputDevice::Touch, false, ""}};
    for (const Case& c : cases) {
      world.input().setDevice(c.device);
      world.frame(1.0 / 60);
      EXPECT_EQ(keys->activeInHierarchy(), c.hints) << deviceName(c.device);
      EXPECT_TRUE(touch->activeInHierarchy()) << "the controls stay active: keys press their buttons";
      EXPECT_EQ(ui::onScreen(*touch), !c.hints) << deviceName(c.device);
      if (c.hints) {
        EXPECT_EQ(key("PunchHint")->text, c.punch);
      }
    }
    world.input().setDevice(InputDevice::Keyboard);
    world.frame(1.0 / 60);
    EXPECT_FALSE(world.find("HUD/GameplayUI/ControlHints/Keys/LiftHint")->activeSelf()) << "no car in reach";
    const float ready = key("SpecialHint")->color.a;
    world.find("HUD/TouchControls/SpecialBtn/Cover")->setActive(true);
    world.frame(1.0 / 60);
    EXPECT_LT(key("SpecialHint")->color.a, ready) << "dimmed while the special attack recharges";
  }
  Services::reset();
  Constants::resetForNewProcess();
}

// The pause screen by keys: Escape (Cancel) resumes, its Settings opens the settings panel above it, and
// Escape closes that first.
TEST(HudLayout, ThePauseScreenAnswersKeysAndOffersSettings) {
  Services::reset();
  Constants::resetForNewProcess();
  Constants::selectedLevel = 1;
  {
    World world;
    UiNavigator& nav = installNavigator(world);
    openLevelInPlay(world);
    auto* hud = world.findObjectOfType<Hudscript>();
    auto key = [&](const char* action) {
      world.input().tapButton(action);
      world.frame(1.0 / 60);
      world.frame(1.0 / 60);
    };
    auto focus = [&] { return nav.focus() ? nav.focus()->gameObject().name() : std::string("(none)"); };
    key("Cancel");
    EXPECT_FALSE(hud->paused()) << "in play Escape is the fight's";
    ASSERT_TRUE(world.find("HUD/GameplayUI/PauseBtn")->getComponent<Button>()->press());
    world.frame(1.0 / 60);
    world.frame(1.0 / 60);
    EXPECT_TRUE(hud->paused());
    EXPECT_EQ(focus(), "ResumeBtn");
    key("UiRight");
    key("UiRight");
    EXPECT_EQ(focus(), "SettingsBtn");
    key("Submit");
    EXPECT_TRUE(world.find("SettingsPanel")->activeSelf());
    ASSERT_NE(nav.focus(), nullptr);
    EXPECT_EQ(nav.focus()->gameObject().path().rfind("SettingsPanel/", 0), 0u)
        << "the panel's own buttons, not the pause screen's under it";
    key("Cancel");
    EXPECT_FALSE(world.find("SettingsPanel")->activeSelf());
    EXPECT_TRUE(hud->paused()) << "one Escape closes one screen";
    key("Cancel");
    EXPECT_FALSE(hud->paused());
    EXPECT_EQ(world.clock().timeScale(), 1);
  }
  Services::reset();
  Constants::resetForNewProcess();
}

}  // namespace
}  // namespace rumble::testing
