#pragma once
// Shared set-up for the front end's tests: a fresh world, fresh services and match state, the log captured,
// and an application service that records the links it is asked to open and the quit request.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/state/constants.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble::frontend_test {

class RecordingApp final : public AppServices {
 public:
  bool openLink(const std::string& url) override {
    links.push_back(url);
    return true;
  }
  std::string packageIdentifier() const override { return package; }
  std::string storeHost() const override { return host; }
  void quit() override { quits++; }
  bool quitRequested() const override { return quits > 0; }
  std::shared_ptr<Download> downloadPicture(const std::string&) override { return nullptr; }

  std::string package = "com.korvane.streetrumble";
  std::string host = "https://store.example.com";
  std::vector<std::string> links;
  int quits = 0;
};

struct FrontendTest : ::testing::Test {
  static constexpr double kDt = 1.0 / 60.0;

  std::unique_ptr<World> world = std::make_unique<World>();
  std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
  std::vector<std::string> logLines;
  int sink = -1;

  void SetUp() override {
    Services::reset();
    Services::setApp(app);
    Constants::resetForNewProcess();
    sink = log::addSink([this](LogLevel, const std::string& line) { logLines.push_back(line); });
  }
  void TearDown() override {
    log::removeSink(sink);
    world.reset();
    Services::reset();
    Constants::resetForNewProcess();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(kDt);
  }
  // Frames of the fixed duration adding up to `seconds`.
  void run(double seconds) { frames(static_cast<int>(std::lround(seconds / kDt))); }

  KeyValueStore& store() { return Services::store(); }

  bool logged(const std::string& text) const {
    for (auto& line : logLines)
      if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0)
        return true;
    return false;
  }
};

}  // namespace rumble::frontend_test
