// The fighter's combat buttons and the special attack's charge gauge.
#include "game/level/attack_gauge.h"
#include "level_fixture.h"

namespace rumble::testing {
namespace {

// Drives the HUD's attack handlers and a charge gauge built by hand on the loaded level. A press
// only raises `specialAttackPressed`; the gauge picks it up on the next `world.frame`, so tests
// must step a frame before looking at the cover.
class Combat : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    writeLevel(1, levelJson(1));
    load();
    anim = fighter().getComponent<Animator>();
    GameObject& button = world.createObject("SpecialBtn", hud->touchControlsUI.get());
    GameObject& coverObject = world.createObject("Cover", &button);
    cover = &coverObject.addComponent<Image>();
    coverObject.setActive(false);
    button.addComponent<SpecialAttackLoading>().loadingCover = cover;
    hud->touchControlsUI->setActive(true);
    world.frame(kFrame);  // the gauge's start
  }
  // Frames until the cover hides again.
  int framesUntilReady(double frameSeconds) {
    int n = 0;
    // The cover must already be up, or this returns 0 at once. The 5000 cap ends the loop if the
    // cover never hides, so the caller's check fails instead of the test hanging.
    while (cover->gameObject().activeSelf() && n < 5000) {
      world.frame(frameSeconds);
      ++n;
    }
    return n;
  }
  Animator* anim = nullptr;
  Image* cover = nullptr;
};

TEST_F(Combat, PunchAndKickPickASideAtRandomEachPress) {
  LogCapture log;
  for (int i = 0; i < 400; ++i) {
    hud->OnPunchPress();
    hud->OnKickPressed();
  }
  EXPECT_EQ(log.count("E Punch button Pressed"), 400);
  EXPECT_EQ(anim->timesFired("punchL") + anim->timesFired("punchR"), 400);
  EXPECT_EQ(anim->timesFired("kickL") + anim->timesFired("kickR"), 400);
  // For an even pick over 400 presses the standard deviation is 10, so 40 allows four deviations
  // either side of 200.
  for (const char* side : {"punchL", "punchR", "kickL", "kickR"})
    EXPECT_NEAR(anim->timesFired(side), 200, 40) << side;
}

TEST_F(Combat, ThePunchInputButtonFiresPunch) {
  world.input().tapButton("Punch");
  world.frame(kFrame);
  // The second frame would expose a trigger that repeats after the tap.
  world.frame(kFrame);
  EXPECT_EQ(anim->timesFired("punch"), 1) << "once per press, not per frame held";
}

TEST_F(Combat, ASpecialAttackShowsTheCoverFullAtTheNextStep) {
  hud->OnSpecialAttackPressed();
  hud->OnSpecialAttackPressed();
  // The animation fires on each press, while the flag can only be raised once before the gauge
  // reads it.
  EXPECT_EQ(anim->timesFired("SpecialAttack"), 2);
  EXPECT_TRUE(hud->specialAttackPressed);
  EXPECT_FALSE(cover->gameObject().activeSelf());
  world.frame(kFrame);
  EXPECT_TRUE(cover->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(cover->fill(), 1);
  EXPECT_FALSE(hud->specialAttackPressed) << "two presses in a frame are one";
  runFrames(500);
  // 500 frames at 0.001 each take the fill from 1 to 0.5; the tolerance is two frames' worth.
  EXPECT_NEAR(cover->fill(), 0.5f, 0.002f);
  hud->OnSpecialAttackPressed();
  world.frame(kFrame);
  EXPECT_FLOAT_EQ(cover->fill(), 1) << "a press while charging starts again from full";
}

struct DrainCase {
  double frameSeconds;
  double seconds;  // about how long the cover stays up
};
void PrintTo(const DrainCase& c, std::ostream* os) {
  *os << std::lround(1 / c.frameSeconds) << " fps";
}
class Drain : public Combat, public ::testing::WithParamInterface<DrainCase> {};

TEST_P(Drain, TheCoverDrainsAThousandthPerFrameThenHides) {
  hud->OnSpecialAttackPressed();
  // This frame raises the cover, so the count below starts from a full gauge.
  world.frame(GetParam().frameSeconds);
  const double shownAt = world.clock().time();
  const int frames = framesUntilReady(GetParam().frameSeconds);
  // Draining 1 by 0.001 takes about 1000 frames at either rate; the slack covers float rounding
  // and the frame that hides the cover.
  EXPECT_NEAR(frames, 1001, 2);
  EXPECT_NEAR(world.clock().time() - shownAt, GetParam().seconds, 0.1);
  EXPECT_FLOAT_EQ(cover->fill(), 1) << "reset for the next use";
}
INSTANTIATE_TEST_SUITE_P(FrameRates, Drain,
                         ::testing::Values(DrainCase{1.0 / 60, 16.68}, DrainCase{1.0 / 30, 33.37}));

}  // namespace
}  // namespace rumble::testing
