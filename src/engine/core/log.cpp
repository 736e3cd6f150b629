#include "platform/log.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace rumble {
namespace {
struct LogState {
  std::mutex mu;                                                // the clocks, the console and the file
  std::vector<std::pair<int, std::function<double()>>> clocks;  // the newest scope last
  int nextClock = 1;
  // The sinks have a lock of their own, held while they run: recursive, so a sink can log or remove
  // itself, and held by removeSink, so a sink removed on one thread is not still running on another.
  std::recursive_mutex sinkMu;
  std::map<int, std::function<void(LogLevel, const std::string&)>> sinks;
  int nextId = 1;
  bool toStderr = true;
  bool fold = ::isatty(2) == 1;
  log::RepeatFolder console{[](const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }};
  std::ofstream file;
};
LogState& state() {
  static LogState s;
  return s;
}
thread_local bool inSink = false;  // this thread is running a sink now
}  // namespace

namespace log {
char levelLetter(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return 'E';
    case LogLevel::Warning:
      return 'W';
    case LogLevel::Info:
      return 'I';
  }
  return '?';
}
ClockScope::ClockScope(std::function<double()> gameSeconds) {
  std::lock_guard lock(state().mu);
  id_ = state().nextClock++;
  state().clocks.emplace_back(id_, std::move(gameSeconds));
}
ClockScope::~ClockScope() {
  std::lock_guard lock(state().mu);
  auto& clocks = state().clocks;
  std::erase_if(clocks, [this](const auto& c) { return c.first == id_; });
}
int addSink(std::function<void(LogLevel, const std::string&)> sink) {
  std::lock_guard lock(state().sinkMu);
  int id = state().nextId++;
  state().sinks[id] = std::move(sink);
  return id;
}
void removeSink(int id) {
  std::lock_guard lock(state().sinkMu);
  state().sinks.erase(id);
}
void setStderr(bool on) {
  std::lock_guard lock(state().mu);
  state().toStderr = on;
}
void setFoldRepeats(bool on) {
  std::lock_guard lock(state().mu);
  state().console.flush();
  state().fold = on;
}

void flush() {
  std::lock_guard lock(state().mu);
  state().console.flush();
}

namespace {
// Keeps the last `keep` runs of a log file: the text from the keep-th header from the end. Text before
// the first header (from a version that wrote none) counts as one run.
void trimRuns(const std::string& path, int keep) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::vector<std::size_t> starts;
  if (!text.empty() && text.rfind(kRunHeader, 0) != 0) starts.push_back(0);
  for (std::size_t at = text.find(kRunHeader); at != std::string::npos; at = text.find(kRunHeader, at + 1))
    if (at == 0 || text[at - 1] == '\n') starts.push_back(at);
  if (static_cast<int>(starts.size()) <= keep) return;
  const std::size_t from = starts[starts.size() - static_cast<std::size_t>(keep)];
  // Written beside and moved over, so a crash midway leaves the old file whole.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}
}  // namespace

bool setFile(const std::string& path) {
  std::lock_guard lock(state().mu);
  state().file.close();
  if (path.empty()) return true;
  trimRuns(path, kKeptRuns - 1);
  state().file.open(path, std::ios::app);
  if (!state().file.good()) return false;
  char when[64] = "?";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
  state().file << kRunHeader << when << " ====\n" << std::flush;
  return true;
}

void RepeatFolder::add(LogLevel level, std::string_view text, const std::string& line,
                       const std::string& prefix, double now) {
  if (any_ && level == level_ && text == text_) {
    if (repeats_ == 0) since_ = now;
    ++repeats_;
    lastPrefix_ = prefix;
    lastLine_ = line;
    if (now - since_ >= 10.0) flush();
    return;
  }
  flush();
  any_ = true;
  level_ = level;
  text_ = std::string(text);
  write_(line);
}

void RepeatFolder::flush() {
  if (repeats_ == 0) return;
  // One repeat reads best as itself.
  write_(repeats_ == 1 ? lastLine_
                       : lastPrefix_ + "(the line above " + std::to_string(repeats_) + " more times)");
  repeats_ = 0;
}
}  // namespace log

void logLine(LogLevel level, std::string_view text) {
  auto& s = state();
  std::string line;
  {
    std::lock_guard lock(s.mu);
    double t = s.clocks.empty() ? 0.0 : s.clocks.back().second();
    char prefix[48];
    std::snprintf(prefix, sizeof prefix, "[%.3f] %c ", t, log::levelLetter(level));
    line = prefix;
    line.append(text);
    if (s.toStderr) {
      if (s.fold) {
        s.console.add(level, text, line, prefix, t);
      } else {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
      }
    }
    if (s.file.is_open()) s.file << line << '\n' << std::flush;
  }
  // A line a sink logs stops here: handing it back to the sinks could go round for ever.
  if (inSink) return;
  std::lock_guard lock(s.sinkMu);
  struct Running {  // cleared however the sink leaves
    Running() { inSink = true; }
    ~Running() { inSink = false; }
  } running;
  // By id, looked up afresh each time: a sink may remove itself or another while the line goes round.
  for (int id = 0; true;) {
    auto next = s.sinks.upper_bound(id);
    if (next == s.sinks.end()) break;
    id = next->first;
    auto sink = next->second;  // a copy: the sink may erase its own entry while it runs
    sink(level, line);
  }
}

void logError(std::string_view text) {
  logLine(LogLevel::Error, text);
}
void logWarning(std::string_view text) {
  logLine(LogLevel::Warning, text);
}
void logInfo(std::string_view text) {
  logLine(LogLevel::Info, text);
}

}  // namespace rumble
