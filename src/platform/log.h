#pragma once
// The process-wide log. Each line reads "[<game time, 3 decimals>] <E|W|I> <text>".
#include <functional>
#include <string>
#include <string_view>

namespace rumble {

enum class LogLevel { Error, Warning, Info };

void logError(std::string_view text);
void logWarning(std::string_view text);
void logInfo(std::string_view text);
void logLine(LogLevel level, std::string_view text);

namespace log {
char levelLetter(LogLevel level);
// The game time in each line's prefix is read from the clock of whoever runs the frames (the headless or
// windowed run, a test stepping its own world), never from a world on its own: a world made on the side
// must not change the running one's timestamps. Scopes nest; the newest live one is read, and ending one
// hands the prefix back to the one before it, whatever the order they end in. With none the time is 0.
class ClockScope {
 public:
  explicit ClockScope(std::function<double()> gameSeconds);
  ~ClockScope();
  ClockScope(const ClockScope&) = delete;
  ClockScope& operator=(const ClockScope&) = delete;

 private:
  int id_;
};
// Sinks receive the full formatted line, outside the log's lock, so a sink may log (that line goes to
// standard error and the file, not back to the sinks) or remove itself. Returns an id for removeSink;
// once removeSink returns, the sink is not running and is never called again.
int addSink(std::function<void(LogLevel, const std::string& line)> sink);
void removeSink(int id);
// Standard error is a sink that is on unless switched off (quiet benchmarks).
void setStderr(bool on);
// Whether standard error folds a run of one line into the line and a count. On when standard error is a
// terminal (a person reads it); off for a pipe or a file, where tools want every line. The log file and
// the sinks always get every line.
void setFoldRepeats(bool on);
// Also append every line to this file (windowed runs keep one in the data folder). Each run starts with a
// dated header line; runs before the last kKeptRuns - 1 are cut from the file's start when it is opened.
inline constexpr int kKeptRuns = 5;
inline constexpr const char* kRunHeader = "==== Street Rumble run of ";
bool setFile(const std::string& path);
// Ends a run of folded lines on standard error (at exit, so its count is not lost).
void flush();

// Folds runs of one line: the first is written, its repeats (the same level and text, whatever their
// time) are counted, and a line giving the count follows when a different line comes, at a flush, or every
// ten seconds of game time while the run goes on.
class RepeatFolder {
 public:
  explicit RepeatFolder(std::function<void(const std::string&)> write) : write_(std::move(write)) {}
  // `line` is the formatted line, `prefix` its "[time] L " part, `now` its game time.
  void add(LogLevel level, std::string_view text, const std::string& line, const std::string& prefix,
           double now);
  void flush();

 private:
  std::function<void(const std::string&)> write_;
  LogLevel level_ = LogLevel::Info;
  std::string text_;
  bool any_ = false;
  long repeats_ = 0;
  double since_ = 0;  // game time the count started
  std::string lastPrefix_, lastLine_;
};
}  // namespace log

}  // namespace rumble
