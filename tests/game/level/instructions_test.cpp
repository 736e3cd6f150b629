// The instructions screen: typing, slot timing, and opening the level.
#include "level_fixture.h"

namespace rumble::testing {
namespace {

// Plays a briefing through the real scene and keeps a record of each frame, so that tests can ask
// afterwards when a text first appeared or when the level opened.
class Instructions : public LevelFixture {
 protected:
  // Loads a level with these texts and records the text and the open state at every frame.
  void play(const std::string& texts, double seconds) {
    // The texts arrive as a ready JSON array and go into the level file as they are, with two
    // enemies and a countdown of 100 s.
    writeLevel(1, levelJson(2, 30, 100, 0, texts));
    Constants::selectedLevel = 1;
    ASSERT_TRUE(world.loadSceneNow("GamePlay"));
    // A test may call play() more than once, and an earlier run's frames would upset the indices
    // and the last text.
    frames.clear();
    for (long i = 0; i < std::lround(seconds * 60); ++i) {
      world.frame(kFrame);
      // Recorded after the frame has run, so in a fresh world entry i holds the state i/60 s after
      // the scene's start.
      frames.push_back({world.clock().time(), ins->text->text, open()});
    }
  }
  // True only when everything has switched over: each opponent's AI and agent enabled, both
  // control layers visible and the panel around the text hidden. A half-opened level therefore
  // counts as closed.
  bool open() {
    for (auto* o : opponents())
      if (!o->getComponent<EnemyAI>()->enabled() || !o->getComponent<NavAgent>()->enabled()) return false;
    return shown(hud->gameplayUI) && shown(hud->touchControlsUI) &&
           !ins->text->gameObject().parent()->activeSelf();
  }
  // Game time of the first frame that shows `text` (or opens the level), -1 if none.
  double firstTime(const std::string& text) const {
    for (auto& f : frames)
      if (f.text == text) return f.time;
    return -1;
  }
  double openedAt() const {
    for (auto& f : frames)
      if (f.open) return f.time;
    return -1;
  }
  struct Frame {
    double time;
    std::string text;
    bool open;
  };
  std::vector<Frame> frames;
};

// Times are counted from the scene's start, at the first frame (1/60 s).
constexpr double kStart = 1.0 / 60;

TEST_F(Instructions, OneTextTypesAtTwentyCharactersASecondAndOpensTheLevelAtSevenAndAHalf) {
  play(R"(["Fight now"])", 8);  // 9 characters
  // Character n appears at 0.5 + 0.05 * (n - 1) seconds, so the ninth and last comes at 0.9. The
  // slot lasts 7 s from 0.5, which gives the opening at 7.5.
  EXPECT_NEAR(firstTime("F") - kStart, 0.5, 1e-6);
  EXPECT_NEAR(firstTime("Fi") - kStart, 0.55, 1e-6);
  EXPECT_NEAR(firstTime("Fight now") - kStart, 0.9, 1e-6);
  EXPECT_NEAR(openedAt() - kStart, 7.5, 1e-6);
  EXPECT_FALSE(frames[std::lround(7.4 * 60)].open);
  EXPECT_EQ(frames.back().text, "Fight now") << "the last text stays";
}

TEST_F(Instructions, EachTextGetsASevenSecondSlot) {
  // Slots begin at 0.5, 7.5 and 14.5 and the last ends at 21.5. The empty text still uses up its 7
  // s, and 10.0 falls inside that slot.
  play(R"(["One", "", "Three"])", 22);
  EXPECT_NEAR(firstTime("O") - kStart, 0.5, 1e-6);
  EXPECT_EQ(frames[std::lround(10.0 * 60)].text, "One") << "an empty text leaves the previous one";
  EXPECT_NEAR(firstTime("T") - kStart, 14.5, 1e-6);
  EXPECT_NEAR(openedAt() - kStart, 21.5, 1e-6);
}

TEST_F(Instructions, AnEmptyListOpensAfterHalfASecond) {
  play("[]", 1);
  EXPECT_NEAR(openedAt() - kStart, 0.5, 1e-6);
  EXPECT_EQ(frames.back().text, "");
}

TEST_F(Instructions, PauseHoldsTypingAndSlots) {
  play(R"(["Ready"])", 0.6);
  // The last of the 36 frames lies 0.583 s after the start: "R" came at 0.5 and "e" at 0.55, while
  // "a" is due at 0.6.
  EXPECT_EQ(ins->text->text, "Re");
  hud->Paused();
  // Twenty seconds would be more than enough to finish the slot if the pause did not hold it.
  run(20);
  EXPECT_EQ(ins->text->text, "Re");
  EXPECT_FALSE(open());
  hud->OnResumePressed();
  // Added to the 0.583 s played before the pause this reaches 7.583 s, just past the opening at
  // 7.5.
  run(7.0);
  EXPECT_TRUE(open());
}

TEST_F(Instructions, OnlyOpponentsPresentAtTheStartComeAlive) {
  writeLevel(1, levelJson(1));
  Constants::selectedLevel = 1;
  ASSERT_TRUE(world.loadSceneNow("GamePlay"));
  world.frame(kFrame);
  // Created after the first frame but before the level opens at 0.5 s. The template leaves AI and
  // agent disabled, and they must stay so on this one.
  GameObject* late = world.instantiate(spawner->Enemy, {10, 0, 0}, {});
  GameObject* early = opponents()[0];
  run(1);
  EXPECT_TRUE(early->getComponent<EnemyAI>()->enabled());
  EXPECT_TRUE(early->getComponent<NavAgent>()->enabled());
  EXPECT_FALSE(late->getComponent<EnemyAI>()->enabled());
  EXPECT_FALSE(late->getComponent<NavAgent>()->enabled());
}

TEST_F(Instructions, TypingNeverSplitsACharacter) {
  play(R"(["Café!"])", 1.0);
  // Several frames show the same text, so only changes are kept. The "é" takes two bytes in UTF-8;
  // typing by bytes would put a broken text between "Caf" and "Café".
  std::vector<std::string> shownTexts;
  for (auto& f : frames)
    if (shownTexts.empty() || shownTexts.back() != f.text) shownTexts.push_back(f.text);
  EXPECT_EQ(shownTexts, (std::vector<std::string>{"", "C", "Ca", "Caf", "Café", "Café!"}));
}

// A press while a line is typed finishes it; a press after that opens the level as its natural end would.
TEST_F(Instructions, PressesHurryTheBriefing) {
  // With two texts the slots start at 0.5 and 7.5 and the level opens at 14.5. Finishing a line
  // early does not move the next slot, which is why the second row still expects "T" at 7.52.
  struct Case {
    const char* name;
    std::vector<double> presses;  // seconds after the scene's start
    double opensAt;
    std::vector<std::pair<double, std::string>> texts;  // what the panel reads at those times
  } cases[] = {
      {"no press", {}, 14.5, {{0.57, "Fi"}, {7.52, "T"}}},
      {"one press finishes the line", {0.6}, 14.5, {{0.62, "Fight now"}, {7.0, "Fight now"}, {7.52, "T"}}},
      {"a second press opens the level", {0.6, 1.0}, 1.0, {{0.8, "Fight now"}}},
      {"a press before the first line opens it", {0.2}, 0.2, {{0.6, ""}}},
      {"the second line is finished as well", {7.6, 8.0}, 8.0, {{7.7, "Two of them"}}},
  };
  for (const Case& c : cases) {
    writeLevel(1, levelJson(2, 30, 100, 0, R"(["Fight now", "Two of them"])"));
    Constants::selectedLevel = 1;
    ASSERT_TRUE(world.loadSceneNow("GamePlay"));
    // The clock runs on from one case to the next, so times are taken relative to this load.
    const double start = world.clock().time();
    std::size_t next = 0, nextText = 0;
    double opened = -1;
    for (int i = 0; i < 16 * 60; ++i) {
      world.frame(kFrame);
      const double t = world.clock().time() - start - kStart;
      // The press comes before the checks of text and opening in the same pass, so its effect must
      // show at once: a press at 1.0 has to give an opening at 1.0. The small tolerance absorbs
      // rounding in the summed frame times.
      if (next < c.presses.size() && t >= c.presses[next] - 1e-9) {
        ins->Skip();
        ++next;
      }
      if (nextText < c.texts.size() && t >= c.texts[nextText].first - 1e-9) {
        EXPECT_EQ(ins->text->text, c.texts[nextText].second) << c.name << " at " << t;
        ++nextText;
      }
      if (opened < 0 && open()) opened = t;
    }
    EXPECT_NEAR(opened, c.opensAt, 1e-6) << c.name;
    EXPECT_TRUE(ins->finished()) << c.name;
    for (auto* o : opponents()) EXPECT_TRUE(o->getComponent<EnemyAI>()->enabled()) << c.name;
  }
}

TEST_F(Instructions, LevelTextsNameTheControlsOfTheDeviceInUse) {
  for (auto [device, want] : {std::pair{InputDevice::Keyboard, "Press J to punch."},
                              std::pair{InputDevice::Pad, "Press A to punch."},
                              std::pair{InputDevice::Touch, "Tap PUNCH to punch."}}) {
    // The device is set before the scene loads, so the placeholder is filled in for it. Two
    // seconds suffice for the longest result, whose 19 characters are typed by 1.4 s.
    world.input().setDevice(device);
    play(R"(["{Punch} to punch."])", 2);
    EXPECT_EQ(frames.back().text, want) << deviceName(device);
  }
}

}  // namespace
}  // namespace rumble::testing
