// Where elements land on screens of different shapes: the safe area of a wide phone, and the backdrops
// and shades that run on past it to the screen's edges while what they hold stays inside.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

Image& panel(GameObject& parent, const char* name, UiLayout layout, bool bleed) {
  auto& img = parent.world().createObject(name, &parent).addComponent<Image>();
  img.layout = layout;
  img.bleed = bleed;
  return img;
}

void expectRect(const Rect& r, const Rect& want, const std::string& what) {
  EXPECT_NEAR(r.x, want.x, 0.01f) << what;
  EXPECT_NEAR(r.y, want.y, 0.01f) << what;
  EXPECT_NEAR(r.w, want.w, 0.01f) << what;
  EXPECT_NEAR(r.h, want.h, 0.01f) << what;
}

struct BleedCase {
  const char* name;
  UiLayout layout;
  Rect want;  // on a 2400 x 1080 phone, whose safe area is 84 px in at the sides and 22 px up from the foot
};

class Bleed : public ::testing::TestWithParam<BleedCase> {};

TEST_P(Bleed, EdgesOnTheSafeAreaRunOnToTheScreenAndNoOthers) {
  const Vec2 phone{2400, 1080};
  const Rect safe = safeInsetsFor(phone);
  ASSERT_EQ(safe.x, 84);
  ASSERT_EQ(safe.w, 84);
  ASSERT_EQ(safe.h, 22);
  World w;
  GameObject& canvas = w.createObject("Canvas");
  canvas.addComponent<Canvas>();
  Image& drawn = panel(canvas, "Drawn", GetParam().layout, true);
  Image& plain = panel(canvas, "Plain", GetParam().layout, false);
  expectRect(drawn.screenRect(phone, safe), GetParam().want, "bleeding");
  // Without the flag, or on a screen with no insets, nothing moves.
  const Rect inside = plain.screenRect(phone, safe);
  EXPECT_GE(inside.x, safe.x - 0.01f);
  EXPECT_LE(inside.x + inside.w, phone.x - safe.w + 0.01f);
  EXPECT_LE(inside.y + inside.h, phone.y - safe.h + 0.01f);
  expectRect(drawn.screenRect({1280, 720}), plain.screenRect({1280, 720}), "a laptop's screen");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Bleed,
    ::testing::Values(BleedCase{"Fill", UiLayout::fill(), {0, 0, 2400, 1080}},
                      // A band along the foot: both sides and the foot reach the edges, its top stays.
                      BleedCase{"FootBand",
                                {{0, 0.86f}, {1, 1}, {0.5f, 0.5f}, {}, {}},
                                {0, 0.86f * 1058, 2400, 1080 - 0.86f * 1058}},
                      // A block on the left edge reaches the screen's left edge only.
                      BleedCase{"LeftBlock",
                                {{0, 0.5f}, {0.1f, 0.6f}, {0.5f, 0.5f}, {}, {}},
                                {0, 0.5f * 1058, 84 + 0.1f * 2232, 0.1f * 1058}},
                      // A box in the middle touches no edge of the safe area and stays where it is.
                      BleedCase{"Middle", UiLayout::at({0.5f, 0.5f}, {400, 200}), {1000, 429, 400, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BleedingBackdrop, WhatABackdropHoldsIsLaidOutInTheSafeArea) {
  const Vec2 phone{2400, 1080};
  const Rect safe = safeInsetsFor(phone);
  World w;
  GameObject& canvas = w.createObject("Canvas");
  canvas.addComponent<Canvas>();
  Image& shade = panel(canvas, "Shade", UiLayout::fill(), true);
  Image& corner = panel(shade.gameObject(), "Back", UiLayout::at({0, 0}, {200, 100}, {0, 0}, {0, 0}), false);
  Image& band = panel(shade.gameObject(), "Band", {{0, 0.4f}, {1, 0.6f}, {0.5f, 0.5f}, {}, {}}, true);
  expectRect(corner.screenRect(phone, safe), {84, 0, 200, 100}, "a button in the shade's corner");
  expectRect(band.screenRect(phone, safe), {0, 0.4f * 1058, 2400, 0.2f * 1058}, "a band across the shade");
}

}  // namespace
}  // namespace rumble::testing
