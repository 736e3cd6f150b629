#pragma once
// Runs the real game binary headless with a scenario, in a fresh data folder, and keeps what it printed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace rumble::testing {

struct ScenarioResult {
  int exitCode = -1;
  std::string out;  // stdout: state and print lines
  std::string log;  // stderr: the game's log
  bool logHas(const std::string& s) const { return log.find(s) != std::string::npos; }
  int logCount(const std::string& s) const {
    int n = 0;
    for (auto p = log.find(s); p != std::string::npos; p = log.find(s, p + 1)) ++n;
    return n;
  }
  // The state lines printed by the script, in order.
  std::vector<std::string> stateLines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
      auto end = out.find('\n', start);
      std::string l = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (!l.empty() && l[0] == '{') lines.push_back(l);
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }
};

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() /
            ("rumble-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `rumble --headless --data-dir <dir> [--script <script>] <args>`. The data folder may be shared
// between runs to test what survives a restart.
inline ScenarioResult runScenario(const std::string& script, const std::vector<std::string>& args,
                                  const std::string& dataDir) {
  std::filesystem::path dir(dataDir);
  std::filesystem::path scriptFile = dir / "scenario.rumble";
  std::filesystem::path outFile = dir / "stdout.txt", errFile = dir / "stderr.txt";
  std::string cmd = std::string("'") + RUMBLE_BINARY + "' --headless --data-dir '" + dataDir + "'";
  if (!script.empty()) {
    std::ofstream(scriptFile) << script;
    cmd += " --script '" + scriptFile.string() + "'";
  }
  for (auto& a : args) cmd += " '" + a + "'";
  cmd += " >'" + outFile.string() + "' 2>'" + errFile.string() + "'";
  int status = std::system(cmd.c_str());
  ScenarioResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readFile(outFile);
  r.log = readFile(errFile);
  return r;
}

}  // namespace rumble::testing
