// A level and its street: numbers a street file cannot hold, and spawn points the street does not hold.
#include "content/level_parts.h"
#include "game/level/env_loader.h"
#include "level_fixture.h"

namespace rumble::testing {
namespace {

// The cases below edit this text by exact match, spaces and brackets included. Rewording it here
// without changing them would leave the street unedited, and they would fail for want of an error.
const char* kStreet = R"({"type": "Street", "ground": {"size": [60, 50]}, "objects": [
  {"class": "building", "at": [10, 12], "size": [8, 4], "height": 6}]})";

// Changes the first match only and returns the text as it was if there is none. An empty search
// string matches at 0 and, replaced by nothing, changes nothing; the case AllOnTheStreet relies on
// that.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
  if (auto at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

class StreetFit : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    // A refused level goes back to the menu, so that scene has to exist, even if empty.
    world.registerScene("MenuScene", [](World&) {});
    // The level scene as the game has it: the street comes from the level's description.
    world.registerScene("GamePlay", [this](World& w) {
      // This must come first: it sets up the spawner, from which the street template is made in
      // the next line.
      build(w);
      w.createObject("Environment").addComponent<EnvLoader>().Environment = content::streetTemplate(spawner);
    });
  }
  std::vector<std::string> errorsWhileLoading(int level) {
    LogCapture log;
    log::setStderr(false);
    load(level);
    // A scene change asked for during the load takes effect in the next frame, so this one lets a
    // refused level reach the menu before the caller checks the scene.
    runFrames(1);
    log::setStderr(true);
    std::vector<std::string> out;
    for (auto& l : log.lines)
      if (l.find("] E ") != std::string::npos) out.push_back(l);
    return out;
  }
};

struct StreetNumber {
  const char* name;
  const char* from;
  const char* to;
  // Part of the expected message: the path to the entry within the file, then what is wrong with
  // it.
  const char* fault;
};
void PrintTo(const StreetNumber& c, std::ostream* os) {
  *os << c.name;
}
class StreetNumbers : public StreetFit, public ::testing::WithParamInterface<StreetNumber> {};

// A number the street file cannot hold is one line naming the file and the entry; the level is fought on
// the bare street.
TEST_P(StreetNumbers, AreOneErrorLineNamingTheFileAndEntry) {
  const StreetNumber& c = GetParam();
  writeFile("streets/test.json", replaced(kStreet, c.from, c.to));
  writeLevel(1, levelJson(1));
  const auto errors = errorsWhileLoading(1);
  // Exactly one: a single bad entry must not set off further errors. It is an ASSERT because the
  // next lines read errors[0].
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("streets/test.json"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
  EXPECT_EQ(world.sceneName(), "GamePlay") << "the level is still played";
  EXPECT_NE(world.find("Street/Ground"), nullptr);
}

// The large numbers fail at different stages. 1e400 is beyond a double, so reading it fails; 1e39
// fits a double but not a float, whose limit is about 3.4e38; 2 to the 63rd is one more than a
// signed 64-bit integer holds, yet it must be read as a number and refused by the size limit. Keys
// are added before the brace that closes "ground", so that they land inside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StreetNumbers,
    ::testing::Values(
        StreetNumber{"BeyondTheReader", "\"height\": 6", "\"height\": 1e400",
                     "objects[0].height: number out of range"},
        StreetNumber{"NegativeBeyondTheReader", "[60, 50]", "[-1e400, 50]",
                     "ground.size[0]: number out of range"},
        StreetNumber{"NaNSpelledOut", "[10, 12]", "[NaN, 12]", "malformed JSON"},
        StreetNumber{"TwoToTheSixtyThird", "[8, 4]", "[9223372036854775808, 4]",
                     "objects[0].size[0]: must be at most 10000 m"},
        StreetNumber{"PastTheFloatRange", "[10, 12]", "[1e39, 12]", "objects[0].at[0]: not a finite number"},
        StreetNumber{"HazeBeyondFour", "[60, 50]}", "[60, 50], \"haze\": 9}",
                     "ground.haze: must be from 0 to 4"},
        StreetNumber{"PavementsWiderThanThree", "[60, 50]}", "[60, 50], \"sidewalk\": [2, 3, 4]}",
                     "ground.sidewalk: expected a width or [near, far]"},
        // The key tables: a misspelt key anywhere, or a required one left out.
        StreetNumber{"UnknownTopKey", "\"type\": \"Street\",", "\"type\": \"Street\", \"colour\": 1,",
                     "colour: unknown key"},
        StreetNumber{"UnknownGroundKey", "[60, 50]}", "[60, 50], \"sise\": 1}", "ground.sise: unknown key"},
        StreetNumber{"UnknownObjectKey", "\"height\": 6", "\"hight\": 6", "objects[0].hight: unknown key"},
        StreetNumber{"MissingRequiredKey", "\"at\": [10, 12], ", "", "objects[0].at: missing"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SpawnCase {
  const char* name;
  const char* from;
  const char* to;
  const char* fault;  // empty: the level is played
};
void PrintTo(const SpawnCase& c, std::ostream* os) {
  *os << c.name;
}
class SpawnPoints : public StreetFit, public ::testing::WithParamInterface<SpawnCase> {};

// The street here is 60 x 50 m: x from -30 to 30, z from -25 to 25.
TEST_P(SpawnPoints, OffTheStreetAreRefusedAtLoad) {
  const SpawnCase& c = GetParam();
  writeFile("streets/test.json", kStreet);
  // The street stays good here and only the level is edited. With two opponents, [3, 0, -20] is
  // where the second stands, hence enemies[1] in the messages.
  writeLevel(2, replaced(levelJson(2), c.from, c.to));
  const auto errors = errorsWhileLoading(2);
  // With no fault expected, the level must load without a single error line and stay in its own
  // scene.
  if (std::string(c.fault).empty()) {
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(world.sceneName(), "GamePlay");
    return;
  }
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors[0].find("lvl2.json: " + std::string(c.fault)), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("outside its street streets/test (60 x 50 m)"), std::string::npos) << errors[0];
  EXPECT_EQ(world.sceneName(), "MenuScene");
  // The reason is also kept outside the log, where code running after the return to the menu can
  // read it.
  EXPECT_NE(LevelSpawner::lastSetupError().find(c.fault), std::string::npos);
}

// The edge itself counts as on the street: [30, 0, -25] is its very corner and is accepted, while
// z = -25.5 is half a metre out and refused. Height is checked too: [3, -50, -10] lies within the
// street's length and width but far below the ground.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpawnPoints,
    ::testing::Values(
        SpawnCase{"AllOnTheStreet", "", "", ""}, SpawnCase{"OnTheEdge", "[3, 0, -20]", "[30, 0, -25]", ""},
        SpawnCase{"OpponentFarAway", "[3, 0, -20]", "[5000, 0, -20]", "enemies[1].position [5000"},
        SpawnCase{"OpponentJustPastTheEdge", "[3, 0, -20]", "[3, 0, -25.5]", "enemies[1].position"},
        SpawnCase{"FighterOffTheStreet", "\"position\": [0, 0, 0]", "\"position\": [0, 0, 400]",
                  "player.position"},
        SpawnCase{"OpponentUnderTheGround", "[3, 0, -20]", "[3, -50, -10]", "enemies[1].position"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rumble::testing
