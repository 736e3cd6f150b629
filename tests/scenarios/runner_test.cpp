// The headless runner itself: scripts, their errors, and what a run keeps across restarts.
#include "scenario_util.h"

namespace rumble::testing {
namespace {

// An empty script text makes runScenario leave out --script, so these runs are decided by the
// arguments alone. A level that is not a number ends with code 2, the code for bad arguments, and
// not 1, which a failed expectation gives.
TEST(Runner, AnswersHelpAndVersion) {
  TempDir d;
  auto r = runScenario("", {"--version"}, d.str());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("rumble "), std::string::npos);
  r = runScenario("", {"--help"}, d.str());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("--headless"), std::string::npos);
  r = runScenario("", {"--level", "x"}, d.str());
  EXPECT_EQ(r.exitCode, 2);
}

TEST(Runner, OutOfRangeLevelsAndFightersAreArgumentErrors) {
  TempDir d;
  // The cases sit on the edges: 0 and 21 are the nearest values outside 1-20, and 3 is the first
  // fighter past 0-2. The larger values check that the refusal holds further out.
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {{{"--level", "0"}, "--level 0 is out of range (1-20)"},
               {{"--level", "21"}, "--level 21 is out of range (1-20)"},
               {{"--level", "99"}, "--level 99 is out of range (1-20)"},
               {{"--level", "1", "--fighter", "3"}, "--fighter 3 is out of range (0-2)"},
               {{"--level", "1", "--fighter", "5"}, "--fighter 5 is out of range (0-2)"}};
  for (const Case& c : cases) {
    auto r = runScenario("", c.args, d.str());
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.log.find(c.message), std::string::npos) << r.log;
  }
}

TEST(Runner, ABadLineStopsTheRunWithItsNumber) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"state\nwait 0.1\njump high\n", ":3: unknown command"},
      {"wait soon\n", ":1: expected a number"},
      {"# a comment\n\nsave TotalReward lots\n", ":3: expected a whole number"},
      {"save TotalReward 4294967296\n", ":1: expected a whole number"},
      {"expect saved TotalReward 99999999999\n", ":1: expected a whole number"},
      {"wait 1e300\n", ":1: a wait of more than a day"},
      {"frames 1e30\n", ":1: expected a whole number of frames"},
      {"axis Vertical 1e30\n", ":1: expected a number from -1 to 1"},
      // With nothing to run, a run would never end.
      {"", "has no commands"},
      {"# only a comment\n\n", "has no commands"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps one script's files and saves from reaching the next.
    TempDir d;
    // runScenario leaves --script out for an empty text: give the empty file by hand.
    std::ofstream(d.path() / "given.rumble") << c.script;
    auto r = runScenario("", {"--script", (d.path() / "given.rumble").string()}, d.str());
    EXPECT_EQ(r.exitCode, 2) << c.script;
    EXPECT_TRUE(r.logHas(c.message)) << r.log;
    // The first case puts a valid state command ahead of its bad third line, so a runner that
    // executed while reading would have printed a state line here.
    EXPECT_TRUE(r.stateLines().empty()) << "nothing runs before the script is read whole";
  }
}

TEST(Runner, AScriptThatIsNoFileIsRefusedAtOnce) {
  TempDir d;
  // A folder once ran for ever; /dev/zero ate memory at 200 MB/s.
  for (const std::string& path : {d.str(), std::string("/dev/zero")}) {
    // runScenario waits for the process without a time limit, so if this refusal broke, the test
    // would hang instead of failing.
    auto r = runScenario("", {"--script", path}, d.str());
    EXPECT_EQ(r.exitCode, 2) << path;
    EXPECT_TRUE(r.logHas("cannot read the scenario " + path)) << r.log;
  }
}

// Two different failures are covered. A path in a missing folder cannot be opened at all, while
// /dev/full opens normally and refuses the data with a disk-full error, so that fault shows up
// only once something is written or flushed.
TEST(Runner, ARecordingThatCannotBeWrittenIsReported) {
  TempDir d;
  auto r =
      runScenario("wait 0.1\n", {"--record", (d.path() / "no-such-folder" / "rec.rumble").string()}, d.str());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.logHas("cannot write the recording")) << r.log;
  r = runScenario("wait 0.1\n", {"--record", "/dev/full"}, d.str());
  EXPECT_NE(r.exitCode, 0);
  EXPECT_TRUE(r.logHas("recording /dev/full")) << r.log;
}

TEST(Runner, ASaveFileThatCannotBeUsedIsToldOnScreenAndLeftAlone) {
  // The store opens before the first scene: its notice must wait for the banner, not be lost. A folder
  // where the save file should be is a fault even root cannot write through.
  TempDir d;
  // The inner folder keeps progress.db from being empty, so a plain remove could not clear it
  // away, and finding it afterwards shows that the game did not replace the path.
  std::filesystem::create_directories(d.path() / "progress.db" / "inside");
  auto r = runScenario(
      "frames 2\n"
      "expect NoticeBanner/Box shown\n"
      "expect NoticeBanner/Box/Text text=Cannot read the save file: this game is not saved\n"
      "wait 4.1\n"
      "expect NoticeBanner/Box hidden\n"
      "quit\n",
      {}, d.str());
  EXPECT_EQ(r.exitCode, 0) << r.log;
  EXPECT_TRUE(std::filesystem::is_directory(d.path() / "progress.db" / "inside"));
}

TEST(Runner, ABotRunThatNeverReachesAnEndScreenFails) {
  TempDir d;
  // No script is given, so --frames is what bounds the run. Thirty frames are too few to finish a
  // level, and the run counts as failed (1), not as wrongly called (2).
  auto r = runScenario("", {"--bot", "--level", "1", "--frames", "30"}, d.str());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.logHas("bot: no end screen within 30 frames")) << r.log;
}

TEST(Runner, WaitCountsFramesAndSavedValuesSurviveARestart) {
  TempDir d;
  // At 0.05 seconds a frame, waiting 0.5 seconds takes 0.5 / 0.05 = 10 frames, which is the frame
  // number the state line must show.
  auto r = runScenario("wait 0.5\nstate\nsave TotalReward 250\nexpect saved TotalReward 250\nquit\n",
                       {"--dt", "0.05"}, d.str());
  ASSERT_EQ(r.exitCode, 0) << r.log;
  auto lines = r.stateLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\"frame\":10"), std::string::npos) << lines[0];
  r = runScenario("expect saved TotalReward 250\n", {}, d.str());
  EXPECT_EQ(r.exitCode, 0) << r.log;
  // The same folder is asked for a wrong value, to prove that expect really compares and that the
  // pass just before was not empty.
  r = runScenario("expect saved TotalReward 1\n", {}, d.str());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.logHas("expected saved TotalReward = 1, is 250")) << r.log;
}

}  // namespace
}  // namespace rumble::testing

namespace rumble::testing {
namespace {

// Drops the lines whose text depends on the machine (build times) rather than on the run.
std::string stableLog(const std::string& log) {
  std::string out;
  std::size_t start = 0;
  while (start < log.size()) {
    auto end = log.find('\n', start);
    std::string line = log.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Every kept line gets a newline, even a last one that had none, so two logs that differ only
    // in their final newline compare equal.
    if (line.find("navigation:") == std::string::npos) out += line + "\n";
    if (end == std::string::npos) break;
    // When the log ends in a newline, start now equals its size and the loop stops without adding
    // an empty line.
    start = end + 1;
  }
  return out;
}

TEST(Runner, ARecordedRunReplaysToTheSameLog) {
  // The replay gets its own folder, so the 900 coins saved by the first run can reach it only
  // through the recorded commands.
  TempDir first, second;
  const std::string script =
      "wait 3.5\n"
      "expect scene MenuScene\n"
      "save TotalReward 900\n"
      "scene GamePlay\n"
      "wait 16\n"
      "input Punch\n"
      "axis Vertical 1\n"
      "wait 2\n"
      "axis Vertical 0\n"
      "wait 1\n";
  std::string recording = (first.path() / "recorded.rumble").string();
  auto a = runScenario(script, {"--record", recording}, first.str());
  ASSERT_EQ(a.exitCode, 0) << a.log;
  std::string recorded = readFile(recording);
  // This must stop the test: with an empty recording, runScenario would pass no --script and the
  // second run would replay nothing.
  ASSERT_NE(recorded.find("axis Vertical 1"), std::string::npos) << recorded;
  auto b = runScenario(recorded, {}, second.str());
  ASSERT_EQ(b.exitCode, 0) << b.log;
  EXPECT_EQ(stableLog(a.log), stableLog(b.log));
}

}  // namespace
}  // namespace rumble::testing
