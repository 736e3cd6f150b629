// The timed progress display and the two screens that switch scenes after a fixed wait.
#include "game/frontend/loading_screens.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "frontend_fixture.h"
#include "game/frontend/progress_display.h"

namespace rumble::frontend_test {
namespace {

// Checks the progress display alone, then the boot and loading screens that use it. The display is
// called directly with a chosen frame time, while the screens run in a world stepped at a fixed 60
// frames a second. Two clocks matter: the bar gains half its length per second and so fills from
// empty in two, but the scene changes at three seconds whatever the bar shows. A test sets the
// starting fill or the time scale before it loads a screen, because the scene builder reads the
// fill at that moment.
struct ProgressCase {
  const char* name;
  float startFill;
  float frameSeconds;
  float fillAfter;
  const char* textAfter;
};
void PrintTo(const ProgressCase& c, std::ostream* os) {
  *os << c.name;
}

class ProgressDisplay : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressDisplay, GrowsHalfABarPerSecondAndShowsTheTruncatedPercentage) {
  const ProgressCase& c = GetParam();
  // The world only hosts the two components; no frame is run, so the time passed to showProgress
  // is the only time that counts.
  World w;
  GameObject& o = w.createObject("Bar");
  Image& bar = o.addComponent<Image>();
  Text& text = o.addComponent<Text>("Loading");
  bar.setFill(c.startFill);
  showProgress(bar, text, c.frameSeconds);
  EXPECT_FLOAT_EQ(bar.fill(), c.fillAfter);
  EXPECT_EQ(text.text, c.textAfter);
}

// A quarter second adds 0.25 * 0.5 = 0.125, so 0.25 becomes 0.375, and 37.5 is cut to "37%", not
// rounded up. The 2.5 second frame would add 1.25 and must stop at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressDisplay,
    ::testing::Values(ProgressCase{"AlmostFullReads99", 0.999f, 0.0f, 0.999f, "99%"},
                      ProgressCase{"FullStaysFullAndReads100", 1.0f, 1.0f / 60, 1.0f, "100%"},
                      ProgressCase{"EmptyNoTimeReads0", 0.0f, 0.0f, 0.0f, "0%"},
                      ProgressCase{"QuarterSecondAddsAnEighth", 0.25f, 0.25f, 0.375f, "37%"},
                      ProgressCase{"FrameLongerThanTwoSecondsFillsAnEmptyBar", 0.0f, 2.5f, 1.0f, "100%"},
                      ProgressCase{"HalfBarOneSecondIsFull", 0.5f, 1.0f, 1.0f, "100%"}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen scene: a bar, a percentage and the screen's component wired to them.
template <class Screen>
void buildScreen(World& w, float startFill, Image** barOut, Text** textOut) {
  GameObject& canvas = w.createObject("Canvas");
  canvas.addComponent<Canvas>();
  Image& bar = w.createObject("Bar", &canvas).addComponent<Image>();
  bar.setFill(startFill);
  Text& text = w.createObject("Percent", &canvas).addComponent<Text>("0%");
  Screen& screen = w.createObject("Screen", &canvas).template addComponent<Screen>();
  screen.loadingBar = &bar;
  // The two screens name their text field differently, and only a compile-time branch lets the
  // template skip the name its type lacks.
  if constexpr (std::is_same_v<Screen, startLoading>)
    screen.loadingText = &text;
  else
    screen.percentage = &text;
  // Both outputs may be null. The world keeps ownership, so the pointers serve only while this
  // scene is up.
  if (barOut) *barOut = &bar;
  if (textOut) *textOut = &text;
}

struct BootAndLoading : FrontendTest {
  Image* bar = nullptr;
  Text* text = nullptr;
  void SetUp() override {
    FrontendTest::SetUp();
    world->registerScene("Boot", [this](World& w) { buildScreen<startLoading>(w, startFill, &bar, &text); });
    world->registerScene("LoadingScene",
                         [this](World& w) { buildScreen<LoadingScene>(w, startFill, &bar, &text); });
    // The destinations are stubs with one object each, since only the scene's name is checked.
    world->registerScene("MenuScene", [](World& w) { w.createObject("Menu"); });
    world->registerScene("GamePlay", [](World& w) { w.createObject("Level"); });
  }
  float startFill = 0;
};

struct SwitchCase {
  const char* name;
  const char* scene;
  float timeScaleBefore;
  std::optional<std::string> next;  // none: the screen stays
};
void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

struct ScreenSwitch : BootAndLoading, ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ScreenSwitch, ComesThreeSecondsAfterTheScreenStarts) {
  const SwitchCase& c = GetParam();
  world->clock().setTimeScale(c.timeScaleBefore);
  ASSERT_TRUE(world->loadSceneNow(c.scene));
  frames(1);  // the start frame
  // Time is counted from after the start frame. The loop ends once 2.975 s have passed, which is
  // 179 frames (2.983 s); the half frame in the margin keeps rounding from shifting the count. The
  // frame limit ends the loop when a stopped clock never advances.
  const double started = world->clock().time();
  // Just before 3 s of game time the screen is still up.
  while (world->clock().time() - started < 3.0 - 1.5 * kDt && world->clock().frameCount() < 1000) frames(1);
  EXPECT_EQ(world->sceneName(), c.scene);
  if (!c.next) {
    // Ten seconds' worth of frames, yet no game time passes at scale 0, so the wait cannot run
    // out.
    run(10);
    EXPECT_EQ(world->sceneName(), c.scene);
    return;
  }
  // The background load of the level may take the engine an extra frame or two.
  frames(3);
  EXPECT_EQ(world->sceneName(), *c.next);
  // For the case that began at 0 this shows that the loading screen set the clock running again.
  EXPECT_FLOAT_EQ(world->clock().timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenSwitch,
    ::testing::Values(SwitchCase{"BootOpensTheMenu", "Boot", 1.0f, "MenuScene"},
                      SwitchCase{"LoadingOpensTheLevel", "LoadingScene", 1.0f, "GamePlay"},
                      SwitchCase{"LoadingFromAPausedLevelStillOpensIt", "LoadingScene", 0.0f, "GamePlay"},
                      // The boot screen leaves the time scale alone, so a stopped clock holds it.
                      SwitchCase{"BootWithTheClockStoppedWaits", "Boot", 0.0f, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BootAndLoading, HalfFullBarIsFullAfterOneSecondAndTheSwitchStillComesAtThree) {
  startFill = 0.5f;
  ASSERT_TRUE(world->loadSceneNow("Boot"));
  // Each frame adds 1/120, so 59 frames give 0.5 + 59/120 = 0.9917, read as "99%".
  frames(59);
  EXPECT_LT(bar->fill(), 1.0f);
  EXPECT_EQ(text->text, "99%");
  // Two frames step past the sixtieth, where float rounding could leave the bar just short of
  // full.
  frames(2);
  EXPECT_FLOAT_EQ(bar->fill(), 1.0f);
  EXPECT_EQ(text->text, "100%");
  // The full bar keeps being written until the scene goes.
  text->text = "stale";
  frames(1);
  EXPECT_EQ(text->text, "100%");
  // 59 + 2 + 1 frames have run, so 117 more make 179, just under three seconds. The next two cross
  // the mark.
  frames(180 - 63);
  EXPECT_EQ(world->sceneName(), "Boot");
  frames(2);
  EXPECT_EQ(world->sceneName(), "MenuScene");
}

TEST_F(BootAndLoading, EmptyBarFillsInTwoSecondsOfGameTime) {
  ASSERT_TRUE(world->loadSceneNow("LoadingScene"));
  // Half full after 60 frames, 119/120 after 59 more, and full by frame 121, again avoiding the
  // exact frame where rounding decides.
  frames(60);
  EXPECT_NEAR(bar->fill(), 0.5f, 1e-4f);
  frames(59);
  EXPECT_LT(bar->fill(), 1.0f);
  frames(2);
  EXPECT_EQ(text->text, "100%");
}

}  // namespace
}  // namespace rumble::frontend_test
