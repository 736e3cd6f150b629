// Consent gathering: update, load, show while required, load again after every dismissal, stop at the first
// error. A scripted consent SDK plays each player; one case runs on the real SDK and its dialog.
#include <gtest/gtest.h>

#include <optional>

#include "engine/kits/consent_sdk.h"
#include "engine/net/test_support.h"
#include "game/services/ump_manager.h"
#include "platform/world.h"

namespace rumble {
namespace {

using Status = ConsentSdk::Status;

// Answers on the next frame, as a real SDK does. `statusAtLoad[i]` is the status once the i-th form has
// loaded (the last entry repeats); the player closes every form shown.
class ScriptedConsent final : public ConsentSdk {
 public:
  // Each one, when set, makes its own step fail: the update, the load or the closing of a form.
  // Left empty, the step passes a null error, which means success.
  std::optional<Error> updateError, loadError, dismissError;
  bool formAvailable = true;
  // Needs at least one entry, since loads past the end take the last one. With {Required,
  // Obtained}, loads 0 and 1 read their own entries and load 2 reads Obtained again.
  std::vector<Status> statusAtLoad{Status::Required};
  int updates = 0, loads = 0, shows = 0;
  std::vector<RequestParameters> requests;
  std::function<void(const Error*)> openForm;  // the form on screen, waiting for the player

  // Points back at the script without owning it, so a form may only be shown while the script is
  // alive; the fixture holds the script for the whole test.
  struct ScriptForm final : Form {
    ScriptedConsent* sdk;
    explicit ScriptForm(ScriptedConsent* s) : sdk(s) {}
    // The callback is stored and not called, so the form counts as open until closeForm runs.
    void show(std::function<void(const Error*)> onDismissed) override {
      ++sdk->shows;
      sdk->openForm = std::move(onDismissed);
    }
  };

  void requestConsentInfoUpdate(const RequestParameters& p, std::function<void(const Error*)> done) override {
    ++updates;
    requests.push_back(p);
    // Copied so that the posted task owns its error. The pointer handed to `done` refers to that
    // copy and is good only during the call.
    auto e = updateError;
    Services::post([done, e] { done(e ? &*e : nullptr); });
  }
  bool isConsentFormAvailable() const override { return formAvailable; }
  void loadConsentForm(std::function<void(std::shared_ptr<Form>, const Error*)> done) override {
    int n = loads++;
    // The status changes when the load is asked for, so it is already in place when the posted
    // answer lets the manager read it.
    status_ = statusAtLoad[std::min<std::size_t>(n, statusAtLoad.size() - 1)];
    auto e = loadError;
    auto form = std::make_shared<ScriptForm>(this);
    // Exactly one of the two arguments is null: the form on an error, the error on success.
    Services::post([done, e, form] {
      if (e)
        done(nullptr, &*e);
      else
        done(form, nullptr);
    });
  }
  Status consentStatus() const override { return status_; }
  // The player closes the form on screen.
  bool closeForm() {
    // With no form open this does nothing, so a test can call it after every frame.
    if (!openForm) return false;
    // The callback is taken out and the slot emptied before the call, because a dismissal can lead
    // to another form being shown. Clearing the slot afterwards could wipe out that new form's
    // callback.
    auto cb = std::move(openForm);
    openForm = nullptr;
    cb(dismissError ? &*dismissError : nullptr);
    return true;
  }

 private:
  Status status_ = Status::Undetermined;
};

// The script prepares the SDK; the rest is what must be true after 30 frames: how many forms were
// loaded and shown, how many error lines were logged, and whether the manager still holds a form.
struct FlowCase {
  const char* name;
  std::function<void(ScriptedConsent&)> script;
  int loads, shows, errorLines;
  bool formKept;
};
void PrintTo(const FlowCase& c, std::ostream* os) {
  *os << c.name;
}

// Shared by the parameterised test and the plain TEST_F cases below. The plain ones must not call
// GetParam, which has no value outside a parameterised test.
struct ConsentFlow : ::testing::TestWithParam<FlowCase> {
  World world;
  std::shared_ptr<ScriptedConsent> sdk = std::make_shared<ScriptedConsent>();
  void SetUp() override {
    Services::reset();
    Services::setConsent(sdk);
    world.registerScene("MenuScene",
                        [](World& w) { w.createObject("UmpManager").addComponent<UmpManager>(); });
    world.registerScene("Other", [](World&) {});
  }
  void TearDown() override { Services::reset(); }
  // Plays a number of frames, closing whatever form is on screen each frame.
  void play(int frames) {
    // The form is closed after the frame, so one that appears during a frame is dismissed in the
    // same turn of the loop, and its consequences run from the next frame on.
    for (int i = 0; i < frames; ++i) {
      world.frame(1.0 / 60);
      sdk->closeForm();
    }
  }
};

TEST_P(ConsentFlow, RunsAsThePlayerAndTheSdkDecide) {
  // The script must be applied before the scene loads, since the manager starts the flow by itself
  // once the scene runs.
  GetParam().script(*sdk);
  nettest::LogCapture log;
  ASSERT_TRUE(world.loadSceneNow("MenuScene"));
  play(30);
  EXPECT_EQ(sdk->updates, 1);
  EXPECT_EQ(sdk->loads, GetParam().loads);
  EXPECT_EQ(sdk->shows, GetParam().shows);
  EXPECT_EQ(log.count(LogLevel::Error), GetParam().errorLines);
  auto* ump = world.findObjectOfType<UmpManager>();
  ASSERT_TRUE(ump);
  EXPECT_EQ(ump->form() != nullptr, GetParam().formKept);
}

ConsentSdk::Error err(const char* m) {
  return {7, m};
}

// After the script come loads, shows, error lines and whether a form is kept. A form is kept
// wherever a load succeeded, even if it was never shown or its dismissal failed; a failed load
// delivers none.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentFlow,
    ::testing::Values(
        FlowCase{"NotRequiredLoadsButNeverShows", [](auto& s) { s.statusAtLoad = {Status::NotRequired}; }, 1,
                 0, 0, true},
        FlowCase{"ClosedWhileRequiredIsShownAgainEachTime",
                 [](auto& s) {
                   // Loads 1 to 3 find consent required, so each form is shown, and each dismissal
                   // starts the next load. Load 4 reads Obtained and its form stays hidden: four
                   // loads, three shows.
                   s.statusAtLoad = {Status::Required, Status::Required, Status::Required, Status::Obtained};
                 },
                 4, 3, 0, true},
        FlowCase{"ConsentGivenLoadsOnceMoreAndStops",
                 [](auto& s) {
                   // The dismissal always leads to another load, which here finds the consent
                   // obtained and ends the flow: two loads, one show.
                   s.statusAtLoad = {Status::Required, Status::Obtained};
                 },
                 2, 1, 0, true},
        FlowCase{"NoFormAvailableStopsAfterTheUpdate", [](auto& s) { s.formAvailable = false; }, 0, 0, 0,
                 false},
        FlowCase{"UpdateErrorIsOneLineAndNoLoad", [](auto& s) { s.updateError = err("update failed"); }, 0, 0,
                 1, false},
        FlowCase{"LoadErrorIsOneLineAndNoShow", [](auto& s) { s.loadError = err("load failed"); }, 1, 0, 1,
                 false},
        FlowCase{"DismissErrorIsOneLineAndNoReload", [](auto& s) { s.dismissError = err("show failed"); }, 1,
                 1, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentFlow, ErrorLineIsTheSdkOwnText) {
  // The expected line is built with the same code and message through toString, so the test
  // follows the SDK's format and does not repeat it.
  sdk->updateError = err("no network");
  nettest::LogCapture log;
  ASSERT_TRUE(world.loadSceneNow("MenuScene"));
  play(3);
  EXPECT_TRUE(log.contains(ConsentSdk::Error{7, "no network"}.toString(), LogLevel::Error));
}

TEST_F(ConsentFlow, EveryStartOfTheSceneRunsTheWholeFlowWithFreshParameters) {
  sdk->statusAtLoad = {Status::NotRequired};
  ASSERT_TRUE(world.loadSceneNow("MenuScene"));
  play(5);
  // Leaving for an empty scene destroys the manager, so the next menu load creates a new one that
  // starts from the update again.
  ASSERT_TRUE(world.loadSceneNow("Other"));
  play(2);
  ASSERT_TRUE(world.loadSceneNow("MenuScene"));
  play(5);
  ASSERT_EQ(sdk->requests.size(), 2u);
  EXPECT_EQ(sdk->loads, 2);
  // The script stored a copy of the parameters at each request, so both starts are checked
  // separately.
  for (auto& r : sdk->requests) {
    EXPECT_FALSE(r.tagForUnderAgeOfConsent);
    EXPECT_EQ(r.debugSettings.geography, ConsentSdk::DebugGeography::EEA);
    EXPECT_EQ(r.debugSettings.testDeviceHashedIds, (std::vector<std::string>{"TEST-DEVICE-HASHED-ID"}));
  }
}

TEST_F(ConsentFlow, SceneGoneBeforeTheAnswerDropsIt) {
  ASSERT_TRUE(world.loadSceneNow("MenuScene"));  // the update is asked for at the first frame's start
  // This frame sends the update request, but its answer is only posted. The scene is then replaced
  // while the answer is still on its way.
  world.frame(1.0 / 60);
  ASSERT_EQ(sdk->updates, 1);
  ASSERT_TRUE(world.loadSceneNow("Other"));
  play(3);
  // The update would have succeeded and a form was available, so a manager still listening would
  // have asked for a load.
  EXPECT_EQ(sdk->loads, 0);
}

// The real SDK in the EEA debug geography: the dialog comes back after each close until the player answers.
TEST(ConsentWithRealSdk, DialogReturnsAfterCloseUntilAnswered) {
  Services::reset();
  World world;
  std::string dir = nettest::makeTempDir();
  LocalConsentSdk::Options o;
  o.world = &world;
  o.dataDir = dir;
  // The same id that the manager lists among its test devices, as the parameter check above shows.
  o.deviceHashedId = "TEST-DEVICE-HASHED-ID";
  auto sdk = std::make_shared<LocalConsentSdk>(o);
  Services::setConsent(sdk);
  world.registerScene("MenuScene", [](World& w) { w.createObject("UmpManager").addComponent<UmpManager>(); });
  ASSERT_TRUE(world.loadSceneNow("MenuScene"));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) world.frame(1.0 / 60);
  };
  // Four frames leave room for the update, the load and the show, each of which waits for the
  // answer to the one before.
  frames(4);
  ASSERT_TRUE(sdk->dialog());
  EXPECT_EQ(sdk->consentStatus(), Status::Required);
  std::string e;
  ASSERT_TRUE(sdk->dialog()->call("Close", {}, &e)) << e;
  frames(4);
  ASSERT_TRUE(sdk->dialog()) << "shown again while still required";
  // Declining is an answer too: the status becomes Obtained, so the dialog does not come back as
  // it did after a plain close.
  sdk->dialog()->Decline();
  frames(4);
  EXPECT_EQ(sdk->dialog(), nullptr);
  EXPECT_EQ(sdk->consentStatus(), Status::Obtained);
  EXPECT_EQ(sdk->answer(), "declined");
  // The SDK holds a raw pointer to the world, so the test gives up its own reference and the one
  // in Services while the world still exists.
  sdk.reset();
  Services::reset();
}

}  // namespace
}  // namespace rumble
