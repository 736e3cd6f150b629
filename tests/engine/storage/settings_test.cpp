/*
 * Exercises how Settings goes between memory and its text file, with each test working in its own
 * scratch folder. A test writes a file by hand, saves a Settings object or hands text to the
 * parser, then compares the fields with what is expected. LogCapture is the second witness: it has
 * to exist before the load or save it watches, because the tests count warnings and errors as
 * strictly as they compare values. Single options run as one table of lines against a default
 * object, and key and pad bindings have a table of their own. The save tests also look at the
 * folder and the raw bytes, so leftovers and needless entries show up.
 */
#include "engine/storage/settings.h"

#include <fstream>
#include <iterator>

#include "fixtures.h"

namespace rumble {
namespace {

using testing::LogCapture;
using testing::ScratchDir;

// Binary mode keeps the bytes as given, so a "\r\n" in a test reaches the loader unchanged. The
// stream is a temporary that closes at the end of the statement, so the text is on file before the
// caller loads it.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}
// A file that cannot be opened reads as an empty string, not as a failure, so callers compare with
// text they know is not empty.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Settings, MissingFileGivesDefaultsQuietly) {
  ScratchDir dir;
  LogCapture log;
  Settings s = Settings::load(Settings::pathIn(dir.str()));
  // Compares the whole log, not just a count of warnings: a first start without a file may not log
  // a line at any level.
  EXPECT_EQ(log.all(), "");
  EXPECT_FLOAT_EQ(s.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(s.effectsVolume, 1.0f);
  EXPECT_FALSE(s.fullscreen);
  EXPECT_EQ(s.quality, "auto");
  EXPECT_EQ(s.frameCap, 60);
  EXPECT_TRUE(s.leaderboardSignedIn);
  EXPECT_EQ(s.storeHost, "https://play.google.com");
  EXPECT_EQ(s.packageId, "com.korvane.streetrumble");
  EXPECT_EQ(s.configUrl, "");
}

TEST(Settings, SaveAndLoadKeepEveryOptionAndUnknownKeys) {
  ScratchDir dir;
  const std::string path = Settings::pathIn(dir.str());
  // Written by a newer build: keys this one does not know must survive our save.
  writeFile(path, "# mine\nvsync = adaptive\nmusic_volume = 0.5\nlanguage=fr = CA\n");
  Settings s = Settings::load(path);
  EXPECT_FLOAT_EQ(s.musicVolume, 0.5f);
  // Each option gets a value other than its default. One that save dropped or load ignored would
  // come back as the default and fail below.
  s.musicVolume = 0.3f;
  s.effectsVolume = 0.0f;
  s.fullscreen = true;
  s.quality = "low";
  s.frameCap = 30;
  s.leaderboardSignedIn = false;
  s.storeHost = "https://store.example.org:8443";
  s.packageId = "org.example.rumble_2";
  s.configUrl = "https://config.example.org/rumble.json?v=2";
  ASSERT_TRUE(s.save(path));
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.cfg"});  // no temporary left behind

  // Capturing starts after the save, so this covers the load alone: whatever save writes, load
  // must accept without a word.
  LogCapture log;
  Settings r = Settings::load(path);
  EXPECT_EQ(log.all(), "");
  EXPECT_FLOAT_EQ(r.musicVolume, 0.3f);
  EXPECT_FLOAT_EQ(r.effectsVolume, 0.0f);
  EXPECT_TRUE(r.fullscreen);
  EXPECT_EQ(r.quality, "low");
  // The argument says no software rasteriser, where "auto" would give shadows and full scale. Only
  // the stored "low" can turn them off here.
  EXPECT_FALSE(r.shadows(false));
  EXPECT_LT(r.renderScale(false), 1.0f);
  EXPECT_EQ(r.frameCap, 30);
  EXPECT_FALSE(r.leaderboardSignedIn);
  EXPECT_EQ(r.storeHost, "https://store.example.org:8443");
  EXPECT_EQ(r.packageId, "org.example.rumble_2");
  EXPECT_EQ(r.configUrl, "https://config.example.org/rumble.json?v=2");
  using KV = std::pair<std::string, std::string>;
  // Unknown keys keep their file order, and a line is split at its first '=' only: "language=fr =
  // CA" gives the key "language" and the value "fr = CA". The "# mine" line is not an entry.
  EXPECT_EQ(r.otherKeys, (std::vector<KV>{{"vsync", "adaptive"}, {"language", "fr = CA"}}));
}

// An accepted line must also carry a non-default value, since the test expects a changed field:
// "frame_cap = 60" would be valid and still fail as an accepted case.
struct ValueCase {
  const char* line;
  bool accepted;
};
// GoogleTest finds this by argument lookup and prints the line itself in a failure instead of the
// struct's raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << '"' << c.line << '"';
}

class SettingsValue : public ::testing::TestWithParam<ValueCase> {};

// The automatic quality is low only where the CPU draws; a chosen one holds everywhere.
TEST(Settings, AutomaticQualityIsLowOnlyOnASoftwareRasteriser) {
  struct Case {
    const char* quality;
    bool software, high;
  } cases[] = {{"auto", false, true}, {"auto", true, false}, {"high", true, true},
               {"high", false, true}, {"low", false, false}, {"low", true, false}};
  for (const Case& c : cases) {
    Settings s;
    s.quality = c.quality;
    SCOPED_TRACE(std::string(c.quality) + (c.software ? " on the CPU" : " on a card"));
    EXPECT_EQ(s.shadows(c.software), c.high);
    // The comparison with 1.0f is exact on purpose: high quality means unscaled rendering, while
    // low may use any other scale.
    EXPECT_EQ(s.renderScale(c.software) == 1.0f, c.high);
  }
}

// Every case is one option against the defaults: a bad value gives exactly that option's default and one
// warning; a good one is taken without a word.
TEST_P(SettingsValue, IsTakenOrFallsBackWithOneWarning) {
  ScratchDir dir;
  const std::string path = Settings::pathIn(dir.str());
  // The "\r\n" ending makes each case prove as well that a carriage return does not become part of
  // the value.
  writeFile(path, std::string(GetParam().line) + "\r\n");
  LogCapture log;
  Settings s = Settings::load(path);
  EXPECT_EQ(log.count(LogLevel::Warning), GetParam().accepted ? 0 : 1) << log.all();
  EXPECT_TRUE(GetParam().accepted || log.contains(path)) << "the line names the file:\n" << log.all();
  EXPECT_EQ(log.count(LogLevel::Error), 0);
  const Settings d;
  // Compares every plain option, not just the one on the line, so a rejected line that disturbed a
  // different option is caught too.
  const bool changed = s.musicVolume != d.musicVolume || s.effectsVolume != d.effectsVolume ||
                       s.fullscreen != d.fullscreen || s.quality != d.quality || s.frameCap != d.frameCap ||
                       s.leaderboardSignedIn != d.leaderboardSignedIn || s.storeHost != d.storeHost ||
                       s.packageId != d.packageId || s.configUrl != d.configUrl;
  EXPECT_EQ(changed, GetParam().accepted);
  // A rejected line must not be kept as an unknown key either, including those with no usable key
  // such as "= 3".
  EXPECT_TRUE(s.otherKeys.empty());
}

// For "frame_cap = 60fps" the warning count is what matters: reading just the leading 60 would
// equal the default and look like a correct fallback. The last number, 9223372036854775808, is
// 2^63, one more than a signed 64-bit integer holds.
INSTANTIATE_TEST_SUITE_P(
    Lines, SettingsValue,
    ::testing::Values(ValueCase{"music_volume = 0.25", true}, ValueCase{"  effects_volume=0  ", true},
                      ValueCase{"fullscreen = True", true}, ValueCase{"fullscreen = yes", true},
                      ValueCase{"quality = LOW", true}, ValueCase{"quality = high", true},
                      ValueCase{"frame_cap = 30", true}, ValueCase{"leaderboard_signed_in = off", true},
                      ValueCase{"store_host = http://localhost:8080/", true},
                      ValueCase{"package_id = com.other.game", true},
                      ValueCase{"config_url = http://127.0.0.1:9000/config", true},
                      ValueCase{"music_volume = 1.5", false}, ValueCase{"music_volume = loud", false},
                      ValueCase{"music_volume = nan", false}, ValueCase{"effects_volume = -0.1", false},
                      ValueCase{"effects_volume = 0.5x", false}, ValueCase{"fullscreen = maybe", false},
                      ValueCase{"quality = ultra", false}, ValueCase{"frame_cap = 45", false},
                      ValueCase{"frame_cap = 60fps", false}, ValueCase{"leaderboard_signed_in = 2", false},
                      ValueCase{"store_host = javascript:alert(1)", false},
                      ValueCase{"store_host = https://evil.example/phish?x=", false},
                      ValueCase{"store_host = https://", false},
                      ValueCase{"package_id = com.x&evil=1", false}, ValueCase{"package_id =", false},
                      ValueCase{"config_url = file:///etc/passwd", false},
                      ValueCase{"config_url = https://a.example/x y", false},
                      ValueCase{"just some words", false}, ValueCase{"= 3", false},
                      // Numbers past what the value holds.
                      ValueCase{"music_volume = 1e400", false}, ValueCase{"effects_volume = -1e400", false},
                      ValueCase{"frame_cap = 99999999999999999999", false},
                      ValueCase{"frame_cap = 9223372036854775808", false}));

TEST(Settings, FailedSaveLeavesTheOldFileAndNoTemporary) {
  ScratchDir dir;
  const std::string path = Settings::pathIn(dir.str());
  Settings s;
  s.musicVolume = 0.4f;
  ASSERT_TRUE(s.save(path));
  const std::string before = readFile(path);

  // The target name taken by a folder: the rename fails after the temporary was written.
  const std::string blocked = dir.file("blocked.cfg");
  // The folder is given content because a file cannot be renamed over a directory, least of all
  // one that is not empty.
  std::filesystem::create_directories(blocked + "/inside");
  LogCapture log;
  // Differs from the saved 0.4, so a failed save that touched settings.cfg would show in the final
  // byte comparison.
  s.musicVolume = 0.9f;
  EXPECT_FALSE(s.save(blocked));
  // Counted before the second failing save, so the one error belongs to the blocked rename alone.
  EXPECT_EQ(log.count(LogLevel::Error), 1) << log.all();
  EXPECT_FALSE(s.save(dir.file("no/such/folder/settings.cfg")));
  // Also shows that the save into "no/such/folder" did not create the missing folders.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"blocked.cfg", "settings.cfg"}));
  EXPECT_EQ(readFile(path), before);
}

// Bindings in the file: a good entry is taken (names as SDL spells them, whatever the case), a bad or
// clashing one gives one warning naming it and that action keeps its default, and the others stand.
TEST(SettingsBindings, EntriesAreTakenOrKeepTheDefaultWithOneWarning) {
  struct Case {
    const char* text;
    const char* action;
    bool pad;
    std::vector<std::string> names;  // what the action holds after loading
    int warnings;
    const char* named;  // what the warning names
  } cases[] = {
      {"key_punch = U", "Punch", false, {"U"}, 0, ""},
      {"key_punch = u", "Punch", false, {"U"}, 0, ""},
      {"key_move_up = I, Up", "MoveUp", false, {"I", "Up"}, 0, ""},
      {"key_run = left ctrl", "Run", false, {"Left Ctrl"}, 0, ""},
      {"pad_kick = BACK", "Kick", true, {"back"}, 0, ""},
      {"pad_throw = y", "Throw", true, {"y"}, 0, ""},  // lift and throw may share
      {"key_special = ,", "Special", false, {","}, 0, ""},
      {"key_punch = NoSuchKey", "Punch", false, {"J"}, 1, "key_punch"},
      {"key_punch =", "Punch", false, {"J"}, 1, "key_punch"},
      {"key_punch = W,Up", "Punch", false, {"J"}, 1, "key_punch"},
      {"pad_punch = trigger", "Punch", true, {"a"}, 1, "pad_punch"},
      {"key_punch = K", "Punch", false, {"J"}, 1, "key_kick"},  // Kick holds K
      // A swap is two entries that clash only one at a time: both stand.
      {"key_punch = K\nkey_kick = J", "Kick", false, {"J"}, 0, ""},
      // Both would take U: the later one is taken back, the first stands.
      {"key_punch = U\nkey_kick = U", "Kick", false, {"K"}, 1, "key_kick"},
      {"key_punch = U\nkey_kick = U", "Punch", false, {"U"}, 1, "key_kick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LogCapture log;
    // Parses the text directly without a file; "settings.cfg" is just the name passed along with
    // it.
    Settings s = Settings::parse(c.text, "settings.cfg");
    EXPECT_EQ(log.count(LogLevel::Warning), c.warnings) << log.all();
    if (c.warnings) {
      EXPECT_TRUE(log.contains(c.named)) << log.all();
    }
    const ActionBinding* a = s.bindings.find(c.action);
    // Must be an ASSERT, as the pointer is dereferenced next. A failure here ends the whole test,
    // so later cases do not run.
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(c.pad ? a->padButtons : a->keys, c.names);
    EXPECT_TRUE(s.otherKeys.empty());
  }
}

// Saves twice to the same path, first with untouched bindings and then with three changed ones, to
// show that defaults stay out of the file.
TEST(SettingsBindings, OnlyWhatDiffersIsWrittenAndReadBack) {
  ScratchDir dir;
  const std::string path = Settings::pathIn(dir.str());
  Settings s;
  ASSERT_TRUE(s.save(path));
  EXPECT_EQ(readFile(path).find("key_"), std::string::npos);
  // find gives a pointer into s.bindings, so these assignments change the object that is saved
  // below.
  s.bindings.find("Punch")->keys = {"U"};
  s.bindings.find("MoveUp")->keys = {"I", "Keypad 8"};
  s.bindings.find("Run")->padButtons = {"rightshoulder"};
  ASSERT_TRUE(s.save(path));
  const std::string text = readFile(path);
  // The trailing newline in the search text pins the end of the value: "key_punch = U, X" would
  // not match.
  EXPECT_NE(text.find("key_punch = U\n"), std::string::npos) << text;
  EXPECT_NE(text.find("key_move_up = I, Keypad 8\n"), std::string::npos) << text;
  EXPECT_NE(text.find("pad_run = rightshoulder\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("key_kick"), std::string::npos) << text;
  LogCapture log;
  Settings r = Settings::load(path);
  EXPECT_EQ(log.all(), "");
  // Compares the full set, so actions absent from the file must have come back from the defaults.
  EXPECT_TRUE(r.bindings == s.bindings);
}

}  // namespace
}  // namespace rumble
