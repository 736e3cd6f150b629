/*
 * Turns the command line into a run of the game and an exit code. runApp fills an AppOptions
 * through parseArgs, stops there if that gives a code, and otherwise hands the options to
 * runHeadless or runWindowed. Services are torn down after the chosen run has returned. firstScene
 * stands apart from that path: it names the opening scene and, for a direct level start, also
 * writes the shared selection in Constants.
 */
#include "app/app.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "content/fighter_roster.h"
#include "content/scenes.h"
#include "game/state/constants.h"
#include "game/state/game_data.h"
#include "platform/assets.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/world.h"

#ifndef RUMBLE_VERSION
// Has to be a string literal, since kHelp joins it to its neighbours at compile time.
#define RUMBLE_VERSION "dev"
#endif

namespace rumble {
namespace {

// The ranges and defaults are typed by hand here, while parseArgs takes its limits from kLastLevel
// and kFighterCount and the defaults sit in AppOptions, so a change there needs this text changed
// too.
const char* kHelp =
    "Street Rumble " RUMBLE_VERSION
    " - a 3D street brawler\n"
    "\n"
    "usage: rumble [options]\n"
    "  --headless            run without a window or sound device\n"
    "  --script FILE         feed a scenario script (headless; see src/app/script.h)\n"
    "  --bot                 let the simple player fight (headless)\n"
    "  --novice              with --bot, or alone: the player is a novice who mashes punch\n"
    "  --level N             start the level scene straight at level N (1-20)\n"
    "  --fighter I           with --level: play fighter I (0-2)\n"
    "  --seed N              seed of the one random generator (default 1)\n"
    "  --dt S                fixed frame duration of headless runs (default 1/60)\n"
    "  --frames N            stop after N frames\n"
    "  --data-dir DIR        where saved progress, settings and the log live\n"
    "  --assets DIR          where the data files live (default: the data installed with the\n"
    "                        binary, see man 6 rumble; in its build folder, the source\n"
    "                        tree's assets/)\n"
    "  --config-url URL      remote configuration endpoint (none by default: offline)\n"
    "  --ca-file FILE        trust the certificates in FILE instead of the system's (a\n"
    "                        configuration server of one's own)\n"
    "  --record FILE         write the input this run received as a replayable script\n"
    "  --screenshot FILE     windowed: write a PNG of the frame at --at seconds, then quit\n"
    "  --at SECONDS          when to take the screenshot (default 3)\n"
    "  --size WxH            window size (default 1280x720)\n"
    "  --fullscreen          start in full screen\n"
    "  --help, --version\n";

bool parseUnsigned(const char* s, std::uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s, &end, 10);
  // strtoull reports overflow only through errno, gives 0 for an empty string and wraps a negative
  // number to a huge one, so each needs its own test; *end catches trailing text such as "12x".
  if (errno || !*s || *end || s[0] == '-') return false;
  out = v;
  return true;
}

// Writes out even when it returns false, so callers pass a scratch variable. The isfinite test
// turns away "inf", "nan" and numbers too large for a double.
bool parseDouble(const char* s, double& out) {
  char* end = nullptr;
  out = std::strtod(s, &end);
  return *s && !*end && std::isfinite(out);
}

}  // namespace

// An empty result means carry on; 0 and 2 are exit codes, and an optional holding 0 still counts
// as set, which is how --help stops the program. Options are stored as they are read, so a
// repeated one takes its last value and an error leaves the earlier ones in place.
std::optional<int> parseArgs(int argc, char** argv, AppOptions& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "rumble: %s needs %s\n", a.c_str(), what);
        return nullptr;
      }
      // Moves the loop's own index, so the value is not read again as an option. Whatever comes
      // next is taken, even if it starts with dashes.
      return argv[++i];
    };
    auto bad = [&](const char* v) {
      std::fprintf(stderr, "rumble: bad value '%s' for %s\n", v ? v : "", a.c_str());
      return 2;
    };
    std::uint64_t u = 0;
    double d = 0;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--version") {
      std::printf("rumble %s\n", RUMBLE_VERSION);
      return 0;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--novice") {
      o.bot = o.novice = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--script" || a == "--record" || a == "--data-dir" || a == "--assets" ||
               a == "--config-url" || a == "--ca-file" || a == "--screenshot") {
      // The chain below picks the string to assign to, and its last arm is the screenshot: an
      // option added to this condition needs an arm of its own or its value lands there.
      const char* v = value("a value");
      if (!v) return 2;
      (a == "--script"       ? o.script
       : a == "--record"     ? o.record
       : a == "--data-dir"   ? o.dataDir
       : a == "--assets"     ? o.assetDir
       : a == "--config-url" ? o.configUrl
       : a == "--ca-file"    ? o.caFile
                             : o.screenshot) = v;
    } else if (a == "--seed") {
      const char* v = value("a number");
      if (!v || !parseUnsigned(v, u)) return bad(v);
      o.seed = u;
    } else if (a == "--frames") {
      const char* v = value("a number");
      if (!v || !parseUnsigned(v, u)) return bad(v);
      o.frames = u;
    } else if (a == "--level" || a == "--fighter") {
      const char* v = value("a number");
      const bool isLevel = a == "--level";
      // Levels 1 to 20, fighters 0 to the last of the roster: anything else could only fail later.
      const std::uint64_t lo = isLevel ? 1 : 0;
      const std::uint64_t hi =
          static_cast<std::uint64_t>(isLevel ? GameData::kLastLevel : content::kFighterCount - 1);
      if (!v || !parseUnsigned(v, u)) return bad(v);
      // Compared at 64 bits, before the cast to int, so a huge number cannot wrap into the range.
      if (u < lo || u > hi) {
        std::fprintf(stderr, "rumble: %s %s is out of range (%d-%d)\n", a.c_str(), v, static_cast<int>(lo),
                     static_cast<int>(hi));
        return 2;
      }
      (isLevel ? o.level : o.fighter) = static_cast<int>(u);
    } else if (a == "--dt" || a == "--at") {
      const char* v = value("seconds");
      // Zero is fine for --at but not for --dt, which must be above 0 and at most 1.
      if (!v || !parseDouble(v, d) || d < 0 || (a == "--dt" && (d <= 0 || d > 1))) return bad(v);
      (a == "--dt" ? o.dt : o.screenshotAt) = d;
    } else if (a == "--size") {
      const char* v = value("WxH");
      int w = 0, h = 0;
      if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 8192 || h > 8192)
        return bad(v);
      o.width = w;
      o.height = h;
    } else {
      std::fprintf(stderr, "rumble: unknown option '%s' (see --help)\n", a.c_str());
      return 2;
    }
  }
  // Checked after the loop so the two options may come in either order. Fighter 0 counts as given,
  // since the test is for presence.
  if (o.fighter && !o.level) {
    std::fprintf(stderr, "rumble: --fighter goes with --level\n");
    return 2;
  }
  return std::nullopt;
}

std::string firstScene(const AppOptions& o) {
  if (o.level) {
    Constants::selectedLevel = *o.level;
    // Five levels to a mission, both counted from 1: level 5 gives (5-1)/5+1 = 1, level 6 gives 2
    // and level 20 gives 4.
    Constants::selectedMission = (*o.level - 1) / 5 + 1;
    Constants::selectedCharacter = o.fighter.value_or(0);
    return "GamePlay";
  }
  return content::kBootScene;
}

void shutDownServices() {
  Services::shutdown();
}

// Help and bad options return before Down exists, so nothing is shut down for them. --headless
// wins even when a screenshot is asked for.
int runApp(int argc, char** argv) {
  AppOptions options;
  if (auto code = parseArgs(argc, argv, options)) return *code;
#ifdef __EMSCRIPTEN__
  // A page has its canvas and nothing else: scenarios and the bot drive it there. The run goes on in the
  // browser's frames after this returns, and its services with it.
  return runWindowed(options);
#endif
  // Whichever way the run ends, its services go before main returns: the registry itself is only
  // destroyed after main, when libcurl's and OpenSSL's own clean-up may already have run.
  struct Down {
    // Runs as runApp returns, after the log flush below.
    ~Down() { shutDownServices(); }
  } down;
  // A script runs headless unless a screenshot of it is wanted.
  const int code = options.headless || (!options.script.empty() && options.screenshot.empty())
                       ? runHeadless(options)
                       : runWindowed(options);
  log::flush();  // the count of a run of folded lines still on the console
  return code;
}

}  // namespace rumble
