/*
 * Each helper does its setup in the constructor and undoes it in the destructor, so its effect
 * lasts as long as the object stays in scope.
 */
#pragma once
// Shared helpers for the storage tests: a scratch folder per test and a capture of the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/log.h"

namespace rumble::testing {

class ScratchDir {
 public:
  ScratchDir() {
    // Null outside a running test, so construct this in a test body or as a fixture member, not as
    // a global.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized names hold slashes: "Cases/Suite.Test/signed_out" becomes one folder,
    // "Cases_Suite.Test_signed_out", not three nested ones.
    for (auto& c : name)
      if (c == '/') c = '_';
    // The process id keeps parallel runs apart; a second ScratchDir in the same test gets the same
    // path and empties it.
    path_ = std::filesystem::temp_directory_path() / ("rumble-storage-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string str() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order, so sort for stable comparisons.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::filesystem::path path_;
};

class LogCapture {
 public:
  LogCapture() {
    id_ = log::addSink([this](LogLevel level, const std::string& line) { lines_.push_back({level, line}); });
  }
  // The sink writes through `this`, so it must go before lines_ does.
  ~LogCapture() { log::removeSink(id_); }
  int count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
  }
  bool contains(const std::string& text) const {
    for (auto& l : lines_)
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  std::string all() const {
    std::string s;
    for (auto& l : lines_) s += l.text + "\n";
    return s;
  }

 private:
  struct Line {
    LogLevel level;
    std::string text;
  };
  std::vector<Line> lines_;
  int id_ = 0;
};

}  // namespace rumble::testing
