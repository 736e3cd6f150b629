// Our consent SDK: how it decides the status, its form shown as a dialog, and the answer kept in its own
// file.
#include "engine/kits/consent_sdk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "engine/core/files.h"
#include "engine/net/http.h"
#include "engine/net/test_support.h"
#include "platform/world.h"

namespace rumble {
namespace {

using Status = ConsentSdk::Status;
using Geo = ConsentSdk::DebugGeography;
// make() gives the SDK this id as its own and request() lists it by default, so the debug
// geography applies unless a case passes other ids.
constexpr const char* kDevice = "TEST-DEVICE-HASHED-ID";

// SDKs built by make() within one test share dir, which is how a second one finds the answer kept
// by the first. Services is static state, so it is reset on both sides of a test.
struct ConsentTest : ::testing::Test {
  World world;
  std::string dir = nettest::makeTempDir();
  void SetUp() override {
    Services::reset();
    world.registerScene("Menu", [](World&) {});
    world.loadSceneNow("Menu");
  }
  void TearDown() override { Services::reset(); }

  // A null w selects the fixture's world, so this helper cannot build an SDK without a screen; the
  // headless case fills in its own Options.
  std::unique_ptr<LocalConsentSdk> make(bool inEea = false, World* w = nullptr) {
    LocalConsentSdk::Options o;
    o.world = w ? w : &world;
    o.dataDir = dir;
    o.deviceHashedId = kDevice;
    o.inEea = inEea;
    return std::make_unique<LocalConsentSdk>(o);
  }
  // Static because the parameter list of ConsentStatus calls it while no fixture object exists.
  static ConsentSdk::RequestParameters request(Geo geo, std::vector<std::string> ids = {kDevice},
                                               bool underAge = false) {
    ConsentSdk::RequestParameters p;
    p.tagForUnderAgeOfConsent = underAge;
    p.debugSettings.geography = geo;
    p.debugSettings.testDeviceHashedIds = std::move(ids);
    return p;
  }
  // Updates and returns whether the callback came with no error.
  bool update(LocalConsentSdk& sdk, const ConsentSdk::RequestParameters& p) {
    // Empty means not called yet, true means no error, false means an error. The EXPECT_FALSE
    // below tests for emptiness, so an early answer fails the test even if it carries an error.
    std::optional<bool> fine;
    sdk.requestConsentInfoUpdate(p, [&](const ConsentSdk::Error* e) { fine = (e == nullptr); });
    EXPECT_FALSE(fine) << "answers on a later frame";
    Services::runPosted();
    return fine.value_or(false);
  }
  // The callback writes to locals by reference, so it has to run inside the runPosted() below,
  // before they go. A null result means no form was given; error is written only when one arrives,
  // so a caller reusing the string must clear it first.
  std::shared_ptr<ConsentSdk::Form> load(LocalConsentSdk& sdk, std::string* error = nullptr) {
    std::shared_ptr<ConsentSdk::Form> form;
    sdk.loadConsentForm([&](std::shared_ptr<ConsentSdk::Form> f, const ConsentSdk::Error* e) {
      form = f;
      if (e && error) *error = e->toString();
    });
    Services::runPosted();
    return form;
  }
};

struct StatusCase {
  // Also becomes the test's name suffix, so it must be unique within the suite and hold no spaces
  // or punctuation.
  const char* name;
  bool inEea;
  ConsentSdk::RequestParameters params;
  Status status;
  bool formAvailable;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}
struct ConsentStatus : ConsentTest, ::testing::WithParamInterface<StatusCase> {};

TEST_P(ConsentStatus, IsDecidedByWhereThePlayerIsAndTheDebugSettings) {
  auto sdk = make(GetParam().inEea);
  // Being inside the EEA is not enough to settle the status: until an update has answered it stays
  // Undetermined, with no form.
  EXPECT_EQ(sdk->consentStatus(), Status::Undetermined);
  EXPECT_FALSE(sdk->isConsentFormAvailable());
  ASSERT_TRUE(update(*sdk, GetParam().params));
  EXPECT_EQ(sdk->consentStatus(), GetParam().status);
  EXPECT_EQ(sdk->isConsentFormAvailable(), GetParam().formAvailable);
}

// The debug geography wins over inEea when the device is listed: EEA with inEea false gives
// Required. With the id "OTHER" it is ignored and inEea false gives NotRequired. A form is on
// offer even when consent is not required; the under-age tag removes it and overrides the debug
// EEA as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsentStatus,
    ::testing::Values(
        StatusCase{"DebugEeaOnTheTestDevice", false, ConsentTest::request(Geo::EEA), Status::Required, true},
        StatusCase{"DebugNotEeaOnTheTestDevice", true, ConsentTest::request(Geo::NotEEA), Status::NotRequired,
                   true},
        StatusCase{"DebugIgnoredOnAnotherDevice", false, ConsentTest::request(Geo::EEA, {"OTHER"}),
                   Status::NotRequired, true},
        StatusCase{"InsideTheEeaWithoutDebugging", true, ConsentTest::request(Geo::Disabled),
                   Status::Required, true},
        StatusCase{"OutsideTheEeaWithoutDebugging", false, ConsentTest::request(Geo::Disabled),
                   Status::NotRequired, true},
        StatusCase{"UnderAgeIsOfferedNoForm", false, ConsentTest::request(Geo::EEA, {kDevice}, true),
                   Status::NotRequired, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct AnswerCase {
  const char* name;
  const char* button;  // pressed on the dialog
  Status after;
  const char* kept;  // answer kept in the file, "" for none
};
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}
struct ConsentAnswer : ConsentTest, ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ConsentAnswer, EitherAnswerObtainsConsentAndIsKeptWhileClosingChangesNothing) {
  auto sdk = make();
  ASSERT_TRUE(update(*sdk, request(Geo::EEA)));
  auto form = load(*sdk);
  ASSERT_TRUE(form);
  // A count rather than a flag, so that a callback made twice for one press is caught.
  int dismissed = 0;
  form->show([&](const ConsentSdk::Error* e) {
    EXPECT_EQ(e, nullptr);
    ++dismissed;
  });
  ConsentDialog* dialog = sdk->dialog();
  ASSERT_TRUE(dialog);
  GameObject* root = world.find(LocalConsentSdk::kDialogName);
  ASSERT_TRUE(root);
  // The path is relative to the dialog's root, for example "Panel/AcceptButton", so renaming the
  // panel or a button breaks these cases.
  GameObject* button = root->findPath(std::string("Panel/") + GetParam().button);
  ASSERT_TRUE(button);
  ASSERT_TRUE(button->getComponent<Button>()->press());
  // No posted work is run between the press and this check, so the dismissal callback and the new
  // status must both come within press() itself.
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(sdk->consentStatus(), GetParam().after);
  EXPECT_EQ(sdk->answer(), GetParam().kept);
  // The dialog's object may outlive the press; it has until the end of this frame to leave the
  // world.
  world.frame(1.0 / 60);
  EXPECT_EQ(world.find(LocalConsentSdk::kDialogName), nullptr) << "the dialog is gone";

  // The next run: the answer (or its absence) is still there, and the status follows it.
  sdk.reset();
  auto next = make();
  // The kept answer shows in the status after an update. The same EEA request that gave Required
  // on a clean directory gives Obtained here once accepted or declined, and Required again after a
  // plain close.
  ASSERT_TRUE(update(*next, request(Geo::EEA)));
  EXPECT_EQ(next->consentStatus(), GetParam().after);
  EXPECT_EQ(next->answer(), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsentAnswer,
                         ::testing::Values(AnswerCase{"Accept", "AcceptButton", Status::Obtained, "accepted"},
                                           AnswerCase{"Decline", "DeclineButton", Status::Obtained,
                                                      "declined"},
                                           AnswerCase{"Close", "CloseButton", Status::Required, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsentTest, FormsThatCannotBeHadComeWithAnError) {
  auto sdk = make();
  std::string error;
  // No update has been requested yet, so this load must fail for that reason, which the message
  // names.
  EXPECT_EQ(load(*sdk, &error), nullptr);
  EXPECT_NE(error.find("not been updated"), std::string::npos) << error;
  // The update itself succeeds, but the under-age tag leaves no form to load, which is the second
  // way to fail.
  ASSERT_TRUE(update(*sdk, request(Geo::EEA, {kDevice}, true)));
  // Without this the first message would remain and the last check would pass even if no new error
  // came.
  error.clear();
  EXPECT_EQ(load(*sdk, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(ConsentTest, ShowingTwiceOrWithoutAScreenReportsAnError) {
  auto sdk = make();
  ASSERT_TRUE(update(*sdk, request(Geo::EEA)));
  auto form = load(*sdk);
  ASSERT_TRUE(form);
  // Nobody presses a button, so this dialog stays up and the next show() meets it.
  form->show([](const ConsentSdk::Error*) {});
  std::string second;
  // "none" tells a call without an error from no call at all, which would leave the string empty.
  form->show([&](const ConsentSdk::Error* e) { second = e ? e->toString() : "none"; });
  Services::runPosted();
  EXPECT_NE(second.find("already"), std::string::npos) << second;

  LocalConsentSdk::Options o;
  o.deviceHashedId = kDevice;  // no world
  LocalConsentSdk headless(o);
  // Updating and loading work without a world; the lack of one is reported at show().
  ASSERT_TRUE(update(headless, request(Geo::EEA)));
  auto f = load(headless);
  ASSERT_TRUE(f);
  std::string err;
  f->show([&](const ConsentSdk::Error* e) { err = e ? e->toString() : "none"; });
  Services::runPosted();
  EXPECT_NE(err.find("no screen"), std::string::npos) << err;
}

TEST_F(ConsentTest, UnreadableAnswerFileMeansAskingAgainWithOneWarning) {
  { std::ofstream(dir + "/consent.json") << "{\"answer\": 7"; }
  // The capture must exist before make(), because the warning comes while the SDK is being built.
  // The file's JSON is cut off before its closing brace.
  nettest::LogCapture log;
  auto sdk = make();
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
  ASSERT_TRUE(update(*sdk, request(Geo::EEA)));
  EXPECT_EQ(sdk->consentStatus(), Status::Required);
}

TEST_F(ConsentTest, AnswerIsNotPartOfTheSavedProgress) {
  auto sdk = make();
  ASSERT_TRUE(update(*sdk, request(Geo::EEA)));
  auto form = load(*sdk);
  form->show([](const ConsentSdk::Error*) {});
  sdk->dialog()->Accept();
  std::string kept;
  // The read is capped at 1 << 20 bytes, that is 1 MiB.
  ASSERT_TRUE(files::readCapped(dir + "/consent.json", 1 << 20, kept));
  EXPECT_NE(kept.find("accepted"), std::string::npos);
  EXPECT_FALSE(Services::store().hasKey("consent"));
  // The next update must give Required; had the answer survived, it would give Obtained.
  sdk->resetAnswer();
  ASSERT_TRUE(update(*sdk, request(Geo::EEA)));
  EXPECT_EQ(sdk->consentStatus(), Status::Required);
}

TEST_F(ConsentTest, LateCallbacksOfADestroyedSdkAreDropped) {
  auto sdk = make();
  int calls = 0;
  sdk->requestConsentInfoUpdate(request(Geo::EEA), [&](const ConsentSdk::Error*) { ++calls; });
  // The answer is already posted but not yet delivered, so runPosted() meets a callback whose SDK
  // is gone.
  sdk.reset();
  Services::runPosted();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace rumble
