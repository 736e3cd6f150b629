#pragma once
// The program: options, the game's boot into a world, and the two ways to run it.
#include <cstdint>
#include <optional>
#include <string>

namespace rumble {

class World;

struct AppOptions {
  bool headless = false;
  bool bot = false;
  bool novice = false;    // the bot plays as a new player: straight at them, mashing punch
  std::string script;     // scenario file (headless)
  std::string record;     // write the input this run received as a replayable script
  std::string dataDir;    // saved progress, settings and the log; SDL's preference path when empty
  std::string assetDir;   // assets/ by default
  std::string configUrl;  // remote configuration endpoint; none by default (offline)
  std::string caFile;  // certificates to trust for downloads instead of the system's (a server of one's own)
  std::uint64_t seed = 1;
  double dt = 1.0 / 60.0;               // fixed frame duration of headless runs
  std::optional<std::uint64_t> frames;  // stop after this many frames
  std::optional<int> level;             // start "GamePlay" straight at this level
  std::optional<int> fighter;
  std::string screenshot;  // windowed: write a PNG of the frame at `screenshotAt` seconds, then quit
  double screenshotAt = 3.0;
  int width = 1280, height = 720;
  bool fullscreen = false;
};

// Parses the command line. Returns an exit code when the program should stop at once (--help, errors).
std::optional<int> parseArgs(int argc, char** argv, AppOptions& out);

struct Settings;
// Installs the real services for these options and registers every scene of the game with the world; the
// input takes the player's bindings. `settings` is what the caller already read from the data folder's
// settings file (read here when null), so a bad entry is reported once.
void bootGame(World& world, const AppOptions& options, const Settings* settings = nullptr);
// The name of the first scene (the boot screen), or "GamePlay" when --level is given.
std::string firstScene(const AppOptions& options);

int runHeadless(const AppOptions& options);
int runWindowed(const AppOptions& options);
// Stops every worker and tears the services down; safe to call more than once. Every way out of the
// program passes through it before main returns.
void shutDownServices();

int runApp(int argc, char** argv);

}  // namespace rumble
