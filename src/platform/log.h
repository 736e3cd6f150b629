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
// The game-time source for the line prefix; the running world installs its clock.
void setClock(std::function<double()> gameSeconds);
// Sinks receive the full formatted line. Returns an id for removeSink.
int addSink(std::function<void(LogLevel, const std::string& line)> sink);
void removeSink(int id);
// Standard error is a sink that is on unless switched off (quiet benchmarks).
void setStderr(bool on);
// Also append every line to this file (windowed runs keep one in the data folder).
bool setFile(const std::string& path);
}  // namespace log

}  // namespace rumble
