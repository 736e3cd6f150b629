// What prompts call each action on each device, and how level texts fill in their action tokens.
#include <gtest/gtest.h>

#include "platform/input.h"

namespace rumble::testing {
namespace {

// The pad style matters only in the Pad rows; the Keyboard and Touch rows just carry a value to
// fill the field. An empty want means the label itself must be empty, not some substitute text.
TEST(Bindings, EveryActionIsLabelledForTheDeviceInUse) {
  struct Case {
    const char* action;
    InputDevice device;
    PadStyle pad;
    const char* want;
  } cases[] = {
      {"Punch", InputDevice::Keyboard, PadStyle::Xbox, "J"},
      {"Punch", InputDevice::Pad, PadStyle::Xbox, "A"},
      {"Punch", InputDevice::Pad, PadStyle::PlayStation, "Cross"},
      {"Punch", InputDevice::Touch, PadStyle::Xbox, "tap PUNCH"},
      {"Lift", InputDevice::Keyboard, PadStyle::Xbox, "E"},
      {"Lift", InputDevice::Pad, PadStyle::Xbox, "Y"},
      {"Throw", InputDevice::Pad, PadStyle::PlayStation, "Triangle"},
      {"Pause", InputDevice::Keyboard, PadStyle::Xbox, "Esc"},
      {"Pause", InputDevice::Pad, PadStyle::PlayStation, "Options"},
      {"Submit", InputDevice::Keyboard, PadStyle::Xbox, "Enter"},
      {"Run", InputDevice::Keyboard, PadStyle::Xbox, "Shift"},
      {"Run", InputDevice::Pad, PadStyle::Nintendo, "L"},
      {"Move", InputDevice::Keyboard, PadStyle::Xbox, "WASD"},
      {"Move", InputDevice::Pad, PadStyle::Xbox, "the left stick"},
      {"Move", InputDevice::Touch, PadStyle::Xbox, "the stick"},
      {"UiPrevious", InputDevice::Keyboard, PadStyle::Xbox, "Shift+Tab"},
      {"Cancel", InputDevice::Touch, PadStyle::Xbox, ""},  // nothing to tap
      {"Dance", InputDevice::Keyboard, PadStyle::Xbox, ""},
  };
  for (const Case& c : cases) {
    // A fresh Input for each row keeps the device and pad style of one case out of the next.
    Input in;
    in.setPadStyle(c.pad);
    in.setDevice(c.device);
    EXPECT_EQ(in.actionLabel(c.action), c.want) << c.action << " on " << deviceName(c.device);
  }
}

TEST(Bindings, LabelsComeFromTheTableSoARemappedKeyShowsAtOnce) {
  Input in;
  in.setDevice(InputDevice::Keyboard);
  // The table is copied, changed and set back as a whole. Both the bare label and the filled token
  // must then follow it, the token adding its verb: "F" becomes "Press F".
  Bindings remapped = in.bindings();
  for (ActionBinding& a : remapped.actions)
    if (a.action == "Punch") a.keys = {"F"};
  in.setBindings(remapped);
  EXPECT_EQ(in.actionLabel("Punch"), "F");
  EXPECT_EQ(in.fillActionTokens("{Punch} to punch."), "Press F to punch.");
}

// The four directions are named together; a key whose name is a word keeps them apart.
TEST(Bindings, MoveNamesTheFourRemappedDirectionsReadably) {
  // Single letters run together, the four arrows get a name of their own, and one word among
  // letters is enough to bring in the slashes, as in "W/Left/S/D".
  struct Case {
    std::vector<std::string> keys;  // up, left, down, right
    const char* want;
  } cases[] = {
      {{"I", "J", "K", "L"}, "IJKL"},
      {{"Up", "Left", "Down", "Right"}, "the arrow keys"},
      {{"W", "Left", "S", "D"}, "W/Left/S/D"},
  };
  for (const Case& c : cases) {
    Input in;
    in.setDevice(InputDevice::Keyboard);
    Bindings remapped = in.bindings();
    const char* dirs[] = {"MoveUp", "MoveLeft", "MoveDown", "MoveRight"};
    // dirs must keep the order of keys, since i pairs them. The assignment replaces the action's
    // whole key list, so no default key is left to show in the label. find's result is used
    // unchecked, so all four names must be in the default table.
    for (int i = 0; i < 4; ++i) remapped.find(dirs[i])->keys = {c.keys[static_cast<std::size_t>(i)]};
    in.setBindings(remapped);
    EXPECT_EQ(in.actionLabel("Move"), c.want);
    EXPECT_EQ(in.fillActionTokens("{Move} to walk."), std::string("Use ") + c.want + " to walk.");
  }
}

TEST(Bindings, LevelTextsFillTheirTokensForTheDevice) {
  // One text covers the wording rules. A token at the start or after a full stop gets a capital
  // ("Use", "Press L"), one after a comma or "and" does not ("press J"), and an unknown token
  // keeps its braces.
  const char* text = "{Move}, {Punch} to punch and {Kick} to kick. {Special} when it glows. {Nope} stays.";
  struct Case {
    InputDevice device;
    const char* want;
  } cases[] = {
      {InputDevice::Keyboard,
       "Use WASD, press J to punch and press K to kick. Press L when it glows. {Nope} stays."},
      {InputDevice::Pad,
       "Use the left stick, press A to punch and press B to kick. Press X when it glows. {Nope} stays."},
      {InputDevice::Touch,
       "Use the stick, tap PUNCH to punch and tap KICK to kick. Tap the star when it glows. {Nope} stays."},
  };
  for (const Case& c : cases) {
    Input in;
    in.setDevice(c.device);
    EXPECT_EQ(in.fillActionTokens(text), c.want) << deviceName(c.device);
  }
  Input in;
  // A brace that is not closed is plain text and passes through unchanged.
  EXPECT_EQ(in.fillActionTokens("no tokens, {unclosed"), "no tokens, {unclosed");
  EXPECT_EQ(in.fillActionTokens(""), "");
}

}  // namespace
}  // namespace rumble::testing
