// Ending the game while its HTTPS fetches are in flight, run after run, under the sanitizers: the
// configuration fetch at boot and the picture download at the menu are cut off in the handshake, before
// the headers or in the middle of the body, against a slow local HTTPS server. Every run must end with
// its own exit code and nothing from the sanitizers: the workers are stopped and joined before main
// returns, never torn down after OpenSSL has cleaned up.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "scenario_util.h"

extern char** environ;

namespace rumble::testing {
namespace {

struct Server {
  pid_t pid = -1;
  int port = 0;
  ~Server() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

int runQuietly(const std::string& cmd) {
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExitDuringFetch, RunsCutOffAtRandomFramesEndCleanly) {
  TempDir d;
  const std::string cert = (d.path() / "cert.pem").string(), key = (d.path() / "key.pem").string();
  ASSERT_EQ(runQuietly("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext "
                       "subjectAltName=IP:127.0.0.1 -keyout '" +
                       key + "' -out '" + cert + "' >/dev/null 2>&1"),
            0)
      << "openssl could not make a test certificate";

  Server server;
  const std::string portFile = (d.path() / "port").string(), statsFile = (d.path() / "stats.json").string();
  const std::string script = RUMBLE_SOURCE_DIR "/tests/scenarios/slow_https_server.py";
  std::vector<std::string> args = {"python3", script, cert, key, portFile, statsFile, "900"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ASSERT_EQ(::posix_spawnp(&server.pid, "python3", nullptr, nullptr, argv.data(), environ), 0);
  for (int i = 0; i < 200 && server.port == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string text = readFile(portFile);
    if (!text.empty()) server.port = std::stoi(text);
  }
  ASSERT_NE(server.port, 0) << "the test server did not start";

  const char* many = std::getenv("RUMBLE_EXIT_RUNS");
  const int runs = many ? std::max(1, std::atoi(many)) : 8;
  std::mt19937 rng(runs);
  const std::string dataDir = (d.path() / "data").string();
  const std::string url = "https://127.0.0.1:" + std::to_string(server.port) + "/config";
  int clean = 0, headless = 0, windowed = 0;
  for (int i = 0; i < runs; ++i) {
    // Every fourth run has a window: its exit goes the same way.
    const bool window = i % 4 == 3;
    // A windowed frame takes 1/60 s; a headless one a tenth of a millisecond, so its exits are spread from
    // the first frame to a few seconds in, over the boot screen's fetch and the menu's picture download.
    const int frames = window
                           ? std::uniform_int_distribution<int>(1, 260)(rng)
                           : static_cast<int>(std::exp(std::uniform_real_distribution<double>(0, 10.3)(rng)));
    const std::string err = (d.path() / ("stderr-" + std::to_string(i) + ".txt")).string();
    std::string cmd =
        window ? "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " : "";
    // A hang is a failure too: timeout's 137 says so.
    cmd += "timeout -s KILL 60 '" RUMBLE_BINARY "'" + std::string(window ? "" : " --headless") +
           " --data-dir '" + dataDir + "' --config-url '" + url + "' --ca-file '" + cert + "' --frames " +
           std::to_string(frames) + " >/dev/null 2>'" + err + "'";
    const int code = runQuietly(cmd);
    const std::string log = readFile(err);
    const bool sanitizers =
        log.find("Sanitizer") != std::string::npos || log.find("runtime error") != std::string::npos;
    EXPECT_EQ(code, 0) << "run " << i << " (" << frames << " frames" << (window ? ", windowed" : "") << ")\n"
                       << log;
    EXPECT_FALSE(sanitizers) << "run " << i << "\n" << log;
    clean += code == 0 && !sanitizers;
    (window ? windowed : headless) += 1;
  }
  const std::string stats = readFile(statsFile);
  std::printf(
      "[ table    ] exits during HTTPS fetches: %d runs (%d headless, %d windowed), %d clean; server: %s\n",
      runs, headless, windowed, clean, stats.c_str());
  // The runs did end with transfers still on their way: connections that never got a whole answer.
  auto number = [&](const std::string& key) {
    auto at = stats.find("\"" + key + "\": ");
    return at == std::string::npos ? 0 : std::atoi(stats.c_str() + at + key.size() + 4);
  };
  EXPECT_GT(number("connections") - number("completed"), 0) << stats;
}

}  // namespace
}  // namespace rumble::testing
