// Level descriptions: the shipped twenty, and faulty files that must never crash the game.
#include <algorithm>

#include "level_fixture.h"

namespace rumble::testing {
namespace {

struct BadFile {
  const char* name;
  std::string text;   // empty: no file at all
  const char* fault;  // a piece of the one error line
};
// Shows the case's name in GoogleTest's messages instead of the raw struct.
void PrintTo(const BadFile& c, std::ostream* os) {
  *os << c.name;
}

// A small description that loads without error. The faulty files are made by replacing pieces of
// it, so its spelling and spacing must match what the cases search for.
const char* kGood = R"({"type": "LevelDetails", "street": "streets/test", "player": {"position": [0, 0, 0]},
  "enemies": [{"position": [1, 0, 1], "health": 30}], "timer": 60, "reward": 10, "mainString": ["Go."]})";

// Replaces the first match only. If `from` does not occur, the good text comes back unchanged and
// the case fails for want of an error line.
std::string with(const std::string& from, const std::string& to) {
  std::string s = kGood;
  auto at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

class FaultyLevel : public LevelFixture, public ::testing::WithParamInterface<BadFile> {};

TEST_P(FaultyLevel, OneErrorLineAndBackToTheMenuWithNothingSaved) {
  const BadFile& c = GetParam();
  if (!c.text.empty()) writeLevel(4, c.text);
  store->setInt("TotalReward", 250);
  // A copy of the whole store, so that at the end a change to any key shows, not just one to the
  // reward.
  const auto savedBefore = store->values;
  bool menuBuilt = false;
  // Gives the failed set-up a menu to return to; the flag proves that the scene was really built.
  world.registerScene("MenuScene", [&](World&) { menuBuilt = true; });
  LogCapture log;
  load(4);
  runFrames(2);
  std::vector<std::string> errors;
  // Error lines are told from other levels by this marker, so warnings and notices do not count.
  for (auto& l : log.lines)
    if (l.find("] E ") != std::string::npos) errors.push_back(l);
  // Asserted because the first entry is read next; on failure the whole log is printed.
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.lines);
  EXPECT_NE(errors[0].find("lvl4.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
  EXPECT_TRUE(menuBuilt);
  EXPECT_EQ(world.sceneName(), "MenuScene");
  EXPECT_EQ(store->values, savedBefore);
}

// The number cases sit just past different limits. 1e300 fits a double but not a float, and 1e400
// fits neither. 9223372036854775808 is one more than a signed 64-bit integer holds, 2147483648 one
// more than a 32-bit one, and 1e39 lies above the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyLevel,
    ::testing::Values(
        BadFile{"Missing", "", "missing"}, BadFile{"Malformed", "{\"type\": \"LevelDetails\", ", "malformed"},
        BadFile{"OtherType", with("\"LevelDetails\"", "\"Street\""), "type: not a level description"},
        BadFile{"UnknownKey", with("\"timer\"", "\"timr\""), "timr: unknown key"},
        BadFile{"UnknownKeyInAnEntry", with("\"health\": 30", "\"health\": 30, \"speed\": 2"),
                "enemies[0].speed: unknown key"},
        BadFile{"WrongType", with("\"timer\": 60", "\"timer\": \"sixty\""), "timer: expected a number"},
        BadFile{"HugeNumber", with("\"health\": 30", "\"health\": 1e300"), "enemies[0].health: not a finite"},
        // Numbers beyond what the JSON reader holds stop it; the line still names the entry.
        BadFile{"NumberBeyondTheReader", with("\"health\": 30", "\"health\": 1e400"),
                "enemies[0].health: number out of range"},
        BadFile{"NegativeNumberBeyondTheReader", with("\"timer\": 60", "\"timer\": -1e400"),
                "timer: number out of range"},
        BadFile{"NaNSpelledOut", with("\"timer\": 60", "\"timer\": NaN"), "malformed JSON"},
        BadFile{"TwoToTheSixtyThird", with("\"reward\": 10", "\"reward\": 9223372036854775808"),
                "reward: expected a whole number in range"},
        BadFile{"PastTheIntRange", with("\"reward\": 10", "\"reward\": 2147483648"),
                "reward: expected a whole number in range"},
        BadFile{"PastTheFloatRange", with("[1, 0, 1]", "[1, 1e39, 1]"),
                "enemies[0].position[1]: not a finite"},
        BadFile{"NoHealth", with("\"health\": 30", "\"health\": 0"),
                "enemies[0].health: must be greater than 0"},
        BadFile{"ShortPosition", with("[1, 0, 1]", "[1, 0]"), "enemies[0].position: expected [x, y, z]"},
        BadFile{"NoOpponents", with("[{\"position\": [1, 0, 1], \"health\": 30}]", "[]"), "at least one"},
        BadFile{"NoPlayerPoint", with("\"player\": {\"position\": [0, 0, 0]},", ""), "player: missing"},
        BadFile{"TextsNotTexts", with("[\"Go.\"]", "[1]"), "mainString[0]: expected a text"},
        BadFile{"NotAnObject", "[1, 2, 3]", "expected an object"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelFixture, AFighterIndexOutOfRangeIsAFault) {
  writeLevel(2, kGood);
  world.registerScene("MenuScene", [](World&) {});
  // The fixture builds two fighters, so only 0 and 1 are valid. The level file itself is good,
  // which leaves the index as the sole cause of the error.
  Constants::selectedCharacter = 7;
  LogCapture log;
  load(2);
  runFrames(1);
  EXPECT_EQ(log.count("lvl2.json: fighter index 7 is out of range"), 1);
  EXPECT_EQ(world.sceneName(), "MenuScene");
}

// No menu scene is registered here, so the failed set-up has nowhere to go: the scene stays, the
// application is asked to quit and the reason is kept in lastSetupError().
TEST_F(LevelFixture, WithoutAMenuTheRunEndsAndSaysWhy) {
  writeLevel(3, with("\"timer\"", "\"timr\""));
  load(3);
  runFrames(2);
  EXPECT_TRUE(Services::app().quitRequested());
  EXPECT_NE(LevelSpawner::lastSetupError().find("timr: unknown key"), std::string::npos);
  EXPECT_EQ(world.sceneName(), "GamePlay");
  EXPECT_FALSE(hud->isLevelEnd);

  writeLevel(4, kGood);
  load(4);
  EXPECT_EQ(LevelSpawner::lastSetupError(), "") << "a good set-up clears it";
}

// The levels the game ships with.
TEST(ShippedLevels, AllTwentyLoadAndGetHarder) {
  // The asset root is shared by the whole process, so it is remembered here and put back after the
  // loop for the tests that follow.
  const std::string before = Assets::root();
  Assets::setRoot(RUMBLE_SOURCE_DIR "/assets");
  double previous = 0;
  for (int n = 1; n <= 20; ++n) {
    // Adds the level's number to any failure inside the loop.
    SCOPED_TRACE("level " + std::to_string(n));
    auto loaded = LevelDetails::load(LevelDetails::pathFor(n));
    ASSERT_TRUE(loaded.details) << loaded.error;
    const LevelDetails& d = *loaded.details;
    EXPECT_FALSE(d.mainString.empty());
    // A slot of 7 s at 20 characters a second holds 140. size() counts bytes, so a text with
    // accented letters is held to a slightly stricter limit.
    for (auto& s : d.mainString) EXPECT_LE(s.size(), 140u) << "typed within its slot: " << s;
    EXPECT_TRUE(Assets::load(d.street)) << d.street;
    // Opponent health to beat per second of countdown: it climbs over the twenty levels.
    double health = 0;
    for (auto& e : d.enemies) health += e.health;
    for (auto& g : d.gangsters) health += g.health;
    // Two opponents of 30 health against a countdown of 60 s would give 1 per second. Each level
    // must be strictly above the one before, so a tie fails too.
    const double pressure = health / d.timer;
    EXPECT_GT(pressure, previous);
    previous = pressure;
  }
  Assets::setRoot(before);
}

}  // namespace
}  // namespace rumble::testing
