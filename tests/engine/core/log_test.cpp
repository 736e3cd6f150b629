// The log: a run of one line is folded on the console with a count, and the log file keeps every line,
// a dated header per run and the last few runs.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rumble::testing {
namespace {

// A line counts as a repeat only if both its text and its level match the line before. Repeats are
// held back until another line comes, ten seconds have gone by or flush is called.
TEST(Log, ARunOfOneLineIsFoldedIntoTheLineAndACount) {
  struct Entry {
    double at;
    LogLevel level;
    const char* text;
  };
  // In the long run, x shows at 0, the repeat at 1 is held, and the one at 11 is past ten seconds,
  // so a count of 2 is shown with the stamp of the latest repeat. The x at 12 is then a single
  // repeat and comes out as itself on flush.
  struct Case {
    const char* name;
    std::vector<Entry> lines;
    std::vector<std::string> shown;
  } cases[] = {
      {"different lines all show",
       {{1, LogLevel::Error, "a"}, {2, LogLevel::Error, "b"}, {3, LogLevel::Info, "a"}},
       {"[1.000] E a", "[2.000] E b", "[3.000] I a"}},
      {"a run shows once, then its count",
       {{1, LogLevel::Error, "Car can be lifted"},
        {1.02, LogLevel::Error, "Car can be lifted"},
        {1.04, LogLevel::Error, "Car can be lifted"},
        {2, LogLevel::Info, "next"}},
       {"[1.000] E Car can be lifted", "[1.040] E (the line above 2 more times)", "[2.000] I next"}},
      {"the same text at another level is another line",
       {{1, LogLevel::Error, "x"}, {1, LogLevel::Warning, "x"}},
       {"[1.000] E x", "[1.000] W x"}},
      {"a long run reports every ten seconds",
       {{0, LogLevel::Error, "x"},
        {1, LogLevel::Error, "x"},
        {11, LogLevel::Error, "x"},
        {12, LogLevel::Error, "x"}},
       {"[0.000] E x", "[11.000] E (the line above 2 more times)", "[12.000] E x"}},
      {"a single repeat shows as itself",
       {{1, LogLevel::Info, "y"}, {2, LogLevel::Info, "y"}},
       {"[1.000] I y", "[2.000] I y"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> shown;
    log::RepeatFolder folder([&](const std::string& l) { shown.push_back(l); });
    for (const Entry& e : c.lines) {
      char prefix[48];
      std::snprintf(prefix, sizeof prefix, "[%.3f] %c ", e.at, log::levelLetter(e.level));
      // The bare text goes in beside the stamped line because stamps differ between repeats:
      // "[1.020] E " and "[1.040] E " head the same message. The prefix is passed alone as well,
      // to head a count line.
      folder.add(e.level, e.text, std::string(prefix) + e.text, prefix, e.at);
    }
    folder.flush();  // the end of the run
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

// A file that cannot be opened reads as empty text, so it shows up as a wrong count in the caller.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search moves on by one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(Log, TheFileKeepsEveryLineADatedHeaderPerRunAndTheLastFiveRuns) {
  const auto dir = std::filesystem::temp_directory_path() / ("rumble-log-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "rumble.log";
  // A file from before headers: its lines count as one run.
  std::ofstream(file) << "[0.000] I from an old version\n";
  log::setStderr(false);
  // Naming the file starts a run and the empty name ends it, before the file is read back. With
  // five runs kept, the old lines and runs 1 to 4 fit together after run 4; run 5 pushes the old
  // lines out. After run 7 only runs 3 to 7 remain.
  for (int run = 1; run <= 7; ++run) {
    ASSERT_TRUE(log::setFile(file.string()));
    // Three equal lines in a row would be folded on the console; the file has to hold all three.
    for (int i = 0; i < 3; ++i) logError("run " + std::to_string(run) + " says the same");
    log::setFile("");
    const std::string text = readAll(file);
    EXPECT_EQ(count(text, log::kRunHeader), std::min(run, log::kKeptRuns)) << "after run " << run;
    EXPECT_EQ(count(text, "from an old version"), run < log::kKeptRuns ? 1 : 0) << "after run " << run;
  }
  log::setStderr(true);
  const std::string text = readAll(file);
  for (int run = 3; run <= 7; ++run)
    EXPECT_EQ(count(text, "E run " + std::to_string(run) + " says the same"), 3)
        << "every line of run " << run;
  EXPECT_EQ(count(text, "run 2 says"), 0);
  // A header reads "==== Street Rumble run of 2026-12-30 07:20:11 +0000 ====".
  const std::size_t h = text.find(log::kRunHeader);
  ASSERT_NE(h, std::string::npos);
  const std::string header = text.substr(h, text.find('\n', h) - h);
  // After kRunHeader come 25 characters of date, time and offset (10 + 1 + 8 + 1 + 5), then 5 for
  // the closing " ====". Offset 4 is the dash after a four-digit year.
  EXPECT_EQ(header.size(), std::string(log::kRunHeader).size() + 25 + 5) << header;
  EXPECT_EQ(header[std::string(log::kRunHeader).size() + 4], '-') << header;
  std::filesystem::remove_all(dir);
}

// Lines from a sink; the sinks stay installed only for the test.
struct Sinks {
  std::vector<std::string> lines;
  std::vector<int> ids;
  // emplace_back returns the element it added, so the caller gets the new sink's id while ids
  // keeps a copy for the destructor.
  int add(std::function<void(LogLevel, const std::string&)> f) { return ids.emplace_back(log::addSink(f)); }
  void capture() {
    add([this](LogLevel, const std::string& l) { lines.push_back(l); });
  }
  // Runs on a failed ASSERT too, so no sink is left holding references to a finished test's
  // locals.
  ~Sinks() {
    for (int id : ids) log::removeSink(id);
  }
};

TEST(Log, TheNewestLiveClockScopeStampsTheLinesWhateverOrderTheyEndIn) {
  log::setStderr(false);
  Sinks s;
  s.capture();
  logInfo("none");
  auto outer = std::make_unique<log::ClockScope>([] { return 1.0; });
  logInfo("outer");
  auto inner = std::make_unique<log::ClockScope>([] { return 2.0; });
  logInfo("inner");
  inner.reset();
  logInfo("outer again");
  inner = std::make_unique<log::ClockScope>([] { return 3.0; });
  outer.reset();  // the older one ends first: the newer one still stamps
  logInfo("inner still");
  // The outer scope has already ended, so the stamp falls to 0.000 here and not back to 1.000.
  inner.reset();
  logInfo("none again");
  log::setStderr(true);
  EXPECT_EQ(s.lines, (std::vector<std::string>{"[0.000] I none", "[1.000] I outer", "[2.000] I inner",
                                               "[1.000] I outer again", "[3.000] I inner still",
                                               "[0.000] I none again"}));
}

// Sinks run outside the log's lock: one that logs, or removes itself, neither deadlocks nor loops.
TEST(Log, ASinkMayLogAndRemoveItself) {
  const auto dir = std::filesystem::temp_directory_path() / ("rumble-log-sink-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "rumble.log";
  log::setStderr(false);
  ASSERT_TRUE(log::setFile(file.string()));
  Sinks s;
  int echoes = 0;
  // Two errors must give exactly two echoes. If the warning logged here came round to this sink
  // again, each echo would cause another.
  s.add([&](LogLevel, const std::string& l) {
    ++echoes;
    logWarning("heard: " + l);  // to the console and the file, not round the sinks again
  });
  int once = 0;
  // Declared ahead of the lambda and captured by reference, because the id is known only once add
  // returns. The id also stays in s.ids, so ~Sinks asks for its removal a second time.
  int self = 0;
  self = s.add([&](LogLevel, const std::string&) {
    ++once;
    log::removeSink(self);
  });
  // Added after the sink that removes itself, so it also shows that a removal in the middle of a
  // round does not cost later sinks their line. It must see the two errors but not the echoed
  // warnings, which are looked for in the file.
  s.capture();
  logError("first");
  logError("second");
  log::setFile("");
  log::setStderr(true);
  EXPECT_EQ(echoes, 2);
  EXPECT_EQ(once, 1) << "gone after its first line";
  EXPECT_EQ(s.lines, (std::vector<std::string>{"[0.000] E first", "[0.000] E second"}));
  const std::string text = readAll(file);
  EXPECT_EQ(count(text, "W heard: [0.000] E first"), 1) << text;
  EXPECT_EQ(count(text, "W heard: [0.000] E second"), 1) << text;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rumble::testing
