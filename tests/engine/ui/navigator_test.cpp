// Menus by keys and pads: the focus moves between the buttons a finger could press now, Enter presses the
// focused one, Escape the screen's cancel button; in play the keys belong to the fight.
#include "engine/ui/navigator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/kits.h"

namespace rumble::testing {
namespace {

class Pressed : public Component {
  RUMBLE_COMPONENT(Pressed)
 public:
  std::vector<std::string> log;
  void Hit(const std::string& which) { log.push_back(which); }
  static void reflect(Reflect<Pressed>& r) { r.op("Hit", &Pressed::Hit); }
};

class Navigator : public ::testing::Test {
 protected:
  void SetUp() override {
    nav = &installNavigator(world);
    canvas = &world.createObject("Menu");
    canvas->addComponent<Canvas>();
    pressed = &world.createObject("Pressed").addComponent<Pressed>();
    // A 3 x 2 grid of buttons and a back button in the top left corner.
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 3; ++col)
        add(*canvas, "B" + std::to_string(row * 3 + col), {static_cast<float>(col - 1) * 400, row * 300.0f});
    back = add(*canvas, "Back", {-800, -450});
    back->cancel = true;
  }
  Button* add(GameObject& parent, const std::string& name, Vec2 offset) {
    GameObject& o = world.createObject(name, &parent);
    auto& b = o.addComponent<Button>();
    b.layout = UiLayout::at({0.5f, 0.5f}, {200, 120}, offset);
    b.bind(*pressed, "Hit", name);
    return &b;
  }
  void press(const char* action) {
    world.input().tapButton(action);
    world.frame(1.0 / 60);
  }
  std::string focus() const { return nav->focus() ? nav->focus()->gameObject().name() : "(none)"; }

  World world;
  UiNavigator* nav = nullptr;
  GameObject* canvas = nullptr;
  Pressed* pressed = nullptr;
  Button* back = nullptr;
};

TEST_F(Navigator, ArrowsTabAndEnterWalkTheScreen) {
  world.frame(1.0 / 60);
  EXPECT_EQ(focus(), "B0") << "the first button that is not a way back";
  struct Step {
    const char* action;
    const char* focus;
  } steps[] = {{"UiRight", "B1"}, {"UiRight", "B2"},    {"UiRight", "B2"},  // no wrap at the edge
               {"UiDown", "B5"},  {"UiLeft", "B4"},     {"UiUp", "B1"},    {"UiNext", "B2"},
               {"UiNext", "B3"},  {"UiPrevious", "B2"}, {"UiUp", "Back"}};
  for (const Step& s : steps) {
    press(s.action);
    EXPECT_EQ(focus(), s.focus) << "after " << s.action;
  }
  press("UiDown");
  press("Submit");
  EXPECT_EQ(pressed->log, std::vector<std::string>{focus()});
  press("Cancel");
  EXPECT_EQ(pressed->log.back(), "Back");
}

TEST_F(Navigator, ADialogTakesTheFocusAndItsCancelWins) {
  world.frame(1.0 / 60);
  press("UiRight");
  // A dialog on a higher canvas, with a full-screen blocker under its buttons.
  GameObject& dialog = world.createObject("Dialog");
  dialog.addComponent<Canvas>().sortOrder = 5;
  auto& shade = world.createObject("Shade", &dialog).addComponent<Button>();
  shade.layout = UiLayout::fill();
  shade.interactable = false;
  Button* yes = add(dialog, "Yes", {-200, 0});
  Button* no = add(dialog, "No", {200, 0});
  no->cancel = no->preferredFocus = true;
  (void)yes;
  world.frame(1.0 / 60);
  EXPECT_EQ(focus(), "No");
  press("UiLeft");
  EXPECT_EQ(focus(), "Yes");
  press("UiDown");
  EXPECT_EQ(focus(), "Yes") << "the buttons under the dialog cannot be reached";
  press("Cancel");
  EXPECT_EQ(pressed->log, std::vector<std::string>{"No"}) << "the dialog's cancel, not the screen's back";
  dialog.setActive(false);
  world.frame(1.0 / 60);
  EXPECT_EQ(focus(), "B0") << "back on the screen below";
}

TEST_F(Navigator, InPlayTheKeysBelongToTheFightUntilAFrameAfter) {
  GameObject& touch = world.createObject("TouchControls", canvas);
  touch.addComponent<TouchControls>();
  world.frame(1.0 / 60);
  press("Submit");
  press("Cancel");
  EXPECT_TRUE(pressed->log.empty());
  EXPECT_EQ(focus(), "(none)");
  // The Escape that pauses (the controls go in the same frame) is not also taken as Cancel.
  world.input().tapButton("Cancel");
  touch.setActive(false);
  world.frame(1.0 / 60);
  EXPECT_TRUE(pressed->log.empty());
  press("Cancel");
  EXPECT_EQ(pressed->log, std::vector<std::string>{"Back"});
}

TEST_F(Navigator, TheRingShowsOnlyForKeysAndPads) {
  world.frame(1.0 / 60);
  world.input().setDevice(InputDevice::Touch);
  EXPECT_FALSE(nav->showFocus(world));
  world.input().setDevice(InputDevice::Pad);
  EXPECT_TRUE(nav->showFocus(world));
  // A button pressed by the pointer takes the focus.
  world.find("Menu/B4")->getComponent<Button>()->press();
  world.frame(1.0 / 60);
  EXPECT_EQ(focus(), "B4");
}

}  // namespace
}  // namespace rumble::testing
