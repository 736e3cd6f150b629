#include "platform/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace rumble {
namespace {
struct LogState {
  std::mutex mu;
  std::function<double()> clock;
  std::map<int, std::function<void(LogLevel, const std::string&)>> sinks;
  int nextId = 1;
  bool toStderr = true;
  std::ofstream file;
};
LogState& state() {
  static LogState s;
  return s;
}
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
void setClock(std::function<double()> gameSeconds) {
  std::lock_guard lock(state().mu);
  state().clock = std::move(gameSeconds);
}
int addSink(std::function<void(LogLevel, const std::string&)> sink) {
  std::lock_guard lock(state().mu);
  int id = state().nextId++;
  state().sinks[id] = std::move(sink);
  return id;
}
void removeSink(int id) {
  std::lock_guard lock(state().mu);
  state().sinks.erase(id);
}
void setStderr(bool on) {
  std::lock_guard lock(state().mu);
  state().toStderr = on;
}
bool setFile(const std::string& path) {
  std::lock_guard lock(state().mu);
  state().file.close();
  if (path.empty()) return true;
  state().file.open(path, std::ios::app);
  return state().file.good();
}
}  // namespace log

void logLine(LogLevel level, std::string_view text) {
  auto& s = state();
  std::lock_guard lock(s.mu);
  double t = s.clock ? s.clock() : 0.0;
  char prefix[48];
  std::snprintf(prefix, sizeof prefix, "[%.3f] %c ", t, log::levelLetter(level));
  std::string line = prefix;
  line.append(text);
  if (s.toStderr) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
  }
  if (s.file.is_open()) s.file << line << '\n' << std::flush;
  for (auto& [id, sink] : s.sinks) sink(level, line);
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
