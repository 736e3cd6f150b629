// The remote configuration service against a real HTTP server on 127.0.0.1: good answers, every kind of bad
// one, and the saved copy that answers reads before this run's fetch completes.
#include "engine/net/remote_config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/core/files.h"
#include "engine/net/http.h"
#include "engine/net/test_support.h"

namespace rumble {
namespace {

using nettest::LogCapture;
using nettest::pumpUntil;
using nettest::TestHttpServer;

// Every test has its own data folder and server. Services is static state shared by the whole
// process, so it is reset on both sides of a test.
struct RemoteConfigTest : ::testing::Test {
  std::string dir = nettest::makeTempDir();
  TestHttpServer server;
  void SetUp() override { Services::reset(); }
  void TearDown() override { Services::reset(); }

  // Both limits take the same value, so a case that passes 300 ms bounds the connection as well as
  // the whole transfer.
  std::unique_ptr<HttpRemoteConfig> make(const std::string& endpoint, long timeoutMs = 3000) {
    HttpRemoteConfig::Options o;
    o.endpoint = endpoint;
    o.dataDir = dir;
    o.rules.totalTimeoutMs = timeoutMs;
    o.rules.connectTimeoutMs = timeoutMs;
    return std::make_unique<HttpRemoteConfig>(o);
  }
  // Fetches once and returns the responses the handler saw.
  std::vector<RemoteConfig::Response> fetchOnce(HttpRemoteConfig& rc) {
    std::vector<RemoteConfig::Response> seen;
    // The handler writes to a local vector by reference, so it has to be removed before this
    // method returns.
    int id = rc.addFetchCompleted([&](const RemoteConfig::Response& r) { seen.push_back(r); });
    rc.fetch();
    EXPECT_TRUE(pumpUntil([&] { return !seen.empty(); }));
    // Runs what is still queued after the first completion, so that a second one would show up in
    // the size the tests check.
    Services::runPosted();
    rc.removeFetchCompleted(id);
    return seen;
  }
};

TEST_F(RemoteConfigTest, GoodAnswerIsReadKeptAndAnswersTheNextRunBeforeItsFetch) {
  server.route("/config", {200, R"({"storeurl":"https://store.example/app","appbool1":false,"n":3})"});
  auto rc = make(server.url("/config"));
  // Nothing is saved or fetched yet, so the caller's default comes back.
  EXPECT_EQ(rc->getString("storeurl", "none"), "none");
  auto seen = fetchOnce(*rc);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].ok);
  EXPECT_EQ(seen[0].status, "fetched");
  EXPECT_EQ(rc->getString("storeurl", ""), "https://store.example/app");
  EXPECT_FALSE(rc->getBool("appbool1", true));
  // Read with the other type, or absent: the default.
  EXPECT_EQ(rc->getString("appbool1", "d"), "d");
  EXPECT_TRUE(rc->getBool("missing", true));
  // The first service is gone before the next is made on the same folder, so the values below can
  // only come from the saved copy.
  rc.reset();

  // Next run, offline: the saved answer is there from the first read.
  auto offline = make("");
  EXPECT_EQ(offline->getString("storeurl", ""), "https://store.example/app");
  EXPECT_FALSE(offline->getBool("appbool1", true));
}

TEST_F(RemoteConfigTest, OfflineFetchCompletesAsFailedWithoutWarning) {
  // Capture starts before the service is made, so a warning from its start would count too.
  LogCapture log;
  auto rc = make("");
  auto seen = fetchOnce(*rc);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].ok);
  EXPECT_EQ(log.count(LogLevel::Warning), 0);
}

// The time limit is part of the case because the slow server needs a short one, while the others
// get 3000 ms so that a busy machine doesn't turn them into timeouts.
struct BadCase {
  const char* name;
  std::function<void(TestHttpServer&)> setup;  // routes "/config" (or stops the server)
  long timeoutMs;
};
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

struct RemoteConfigBadAnswer : RemoteConfigTest, ::testing::WithParamInterface<BadCase> {};

TEST_P(RemoteConfigBadAnswer, KeepsTheValuesThereWereWithOneWarning) {
  // Values from an earlier run.
  ASSERT_TRUE(
      files::writeAtomically(dir + "/remote_config.json", R"({"CorvoAppID":"old-app","appbool1":true})"));
  GetParam().setup(server);
  auto rc = make(server.url("/config"), GetParam().timeoutMs);
  // Capture starts after the service has read its saved copy, so the single warning counted below
  // belongs to the fetch.
  LogCapture log;
  auto seen = fetchOnce(*rc);
  ASSERT_EQ(seen.size(), 1u) << "the handler runs for every completed fetch";
  EXPECT_FALSE(seen[0].ok);
  // rfind from position 0 can only match at the start, so this checks the prefix and leaves the
  // reason after it free.
  EXPECT_EQ(seen[0].status.rfind("failed: ", 0), 0u) << seen[0].status;
  EXPECT_EQ(rc->getString("CorvoAppID", ""), "old-app");
  EXPECT_TRUE(rc->getBool("appbool1", false));
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
  // The saved copy is untouched too.
  std::string saved;
  ASSERT_TRUE(files::readCapped(dir + "/remote_config.json", 1 << 20, saved));
  EXPECT_NE(saved.find("old-app"), std::string::npos);
}

// 70 KiB is 71,680 bytes, above the 64 KiB cap of 65,536. Wrapped in quotes and braces it is still
// valid JSON, so only its size can get it refused.
const std::string kBig(70 * 1024, ' ');

INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigBadAnswer,
    ::testing::Values(BadCase{"ServerDown", [](TestHttpServer& s) { s.stop(); }, 3000},
                      BadCase{"SlowerThanTimeout",
                              [](TestHttpServer& s) {
                                // The server waits 3000 ms and the client gives up after 300, so
                                // the timeout comes first by a wide margin.
                                s.route("/config", {200, "{}", {}, true, 3000});
                              },
                              300},
                      BadCase{"GarbageBody",
                              [](TestHttpServer& s) {
                                s.route("/config", {200, "<html>oops"});
                              },
                              3000},
                      BadCase{"NotAnObject",
                              [](TestHttpServer& s) {
                                // This parses as JSON but has no keys, so a parser's success is
                                // not enough to accept an answer.
                                s.route("/config", {200, R"(["a","b"])"});
                              },
                              3000},
                      BadCase{"ServerError",
                              [](TestHttpServer& s) {
                                // The body alone would be a good, empty answer that clears every
                                // value. Only the status tells the service to keep what it has.
                                s.route("/config", {500, "{}"});
                              },
                              3000},
                      BadCase{"OversizedWithLength",
                              [](TestHttpServer& s) {
                                s.route("/config", {200, "{\"k\":\"" + kBig + "\"}"});
                              },
                              3000},
                      BadCase{"OversizedWithoutLength",
                              [](TestHttpServer& s) {
                                // With no length announced, the size is known only as the bytes
                                // arrive, so the cap has to hold during the transfer and not just
                                // against a header.
                                s.route("/config", {200, "{\"k\":\"" + kBig + "\"}", {}, false});
                              },
                              3000},
                      BadCase{"RedirectToFile",
                              [](TestHttpServer& s) {
                                s.route("/config", {302, "", {{"Location", "file:///etc/passwd"}}});
                              },
                              3000},
                      BadCase{"RedirectToPlainHttpElsewhere",
                              [](TestHttpServer& s) {
                                // The first address is allowed but this target is plain HTTP off
                                // loopback, so the URL rules have to hold for each hop.
                                s.route("/config", {302, "", {{"Location", "http://example.com/config"}}});
                              },
                              3000}),
    [](const auto& info) { return std::string(info.param.name); });

// The relative target resolves against the test server's own address, so the second hop is still
// plain HTTP on loopback and allowed.
TEST_F(RemoteConfigTest, RedirectWithinLoopbackIsFollowed) {
  server.route("/old", {301, "", {{"Location", "/config"}}});
  server.route("/config", {200, R"({"icimage":"https://cdn.example/i.png"})"});
  auto rc = make(server.url("/old"));
  auto seen = fetchOnce(*rc);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].ok);
  EXPECT_EQ(rc->getString("icimage", ""), "https://cdn.example/i.png");
}

TEST_F(RemoteConfigTest, WrongTypeForAKeyKeepsItsValueWhileTheOthersUpdate) {
  ASSERT_TRUE(
      files::writeAtomically(dir + "/remote_config.json", R"({"storeurl":"https://a","icimage":"x"})"));
  server.route("/config", {200, R"({"storeurl":42,"icimage":"y","appbool1":false,"gone":null})"});
  auto rc = make(server.url("/config"));
  LogCapture log;
  auto seen = fetchOnce(*rc);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].ok);
  EXPECT_EQ(rc->getString("storeurl", ""), "https://a");
  EXPECT_EQ(rc->getString("icimage", ""), "y");
  EXPECT_FALSE(rc->getBool("appbool1", true));
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
}

TEST_F(RemoteConfigTest, AKeyMissingFromANewAnswerIsGone) {
  server.route("/config", {200, R"({"CorvoAppID":"app-1","CorvoBannerID":"b-1"})"});
  auto rc = make(server.url("/config"));
  fetchOnce(*rc);
  EXPECT_EQ(rc->getString("CorvoAppID", ""), "app-1");
  // Routing the same path again changes what the second fetch gets. A good answer replaces the
  // whole set, so the absent key falls back to the caller's default, unlike a key that is present
  // with the wrong type.
  server.route("/config", {200, R"({"CorvoBannerID":"b-2"})"});
  fetchOnce(*rc);
  EXPECT_EQ(rc->getString("CorvoAppID", "default"), "default");
  EXPECT_EQ(rc->getString("CorvoBannerID", ""), "b-2");
}

TEST_F(RemoteConfigTest, ABrokenOrOversizedSavedCopyIsIgnoredWithOneWarning) {
  // The saved copy is an answer kept from the network: it gets the network's 64 KiB cap (a 300 MB file
  // once took 6.7 s and 1.3 GB to start).
  const std::string padded =
      R"({"storeurl":"https://store.example/app","pad":")" + std::string(64 * 1024, 'x') + "\"}";
  // The padded text is valid JSON holding a storeurl, so reading "d" shows it was refused for its
  // size: the padding alone fills 65,536 bytes and the rest goes over. The file stream is a
  // temporary, closed and flushed before the service reads the file.
  for (const std::string& text : {std::string("{not json"), padded}) {
    { std::ofstream(dir + "/remote_config.json") << text; }
    // A new capture for each text keeps the two counts apart.
    LogCapture log;
    auto rc = make("");
    EXPECT_EQ(rc->getString("storeurl", "d"), "d");
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
  }
}

TEST_F(RemoteConfigTest, DestroyedWhileAFetchIsInFlightCompletesNothing) {
  server.route("/config", {200, "{}", {}, true, 2000});
  auto rc = make(server.url("/config"));
  int calls = 0;
  rc->addFetchCompleted([&](const RemoteConfig::Response&) { ++calls; });
  rc->fetch();
  rc.reset();  // joins the worker promptly, not after the server's delay
  // Gives a completion that was already queued its chance to run. The count must stay at zero,
  // because the handler must not be called for a service that no longer exists.
  Services::runPosted();
  EXPECT_EQ(calls, 0);
}

struct UrlCase {
  const char* url;
  bool allowed;
};
// The suite below has no name generator, so its cases are only numbered and the printed URL tells
// which one failed.
void PrintTo(const UrlCase& c, std::ostream* os) {
  *os << c.url;
}
struct UrlRules : ::testing::TestWithParam<UrlCase> {};
TEST_P(UrlRules, HttpsEverywhereAndPlainHttpOnlyOnLoopback) {
  std::string why;
  EXPECT_EQ(net::isAllowedUrl(GetParam().url, &why), GetParam().allowed) << why;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlRules,
    ::testing::Values(UrlCase{"https://config.example.com/v1", true},
                      UrlCase{"HTTPS://CONFIG.EXAMPLE.COM/", true}, UrlCase{"http://127.0.0.1:8080/c", true},
                      UrlCase{"http://127.44.0.9/c", true}, UrlCase{"http://localhost:1/c", true},
                      UrlCase{"http://[::1]:9/c", true}, UrlCase{"http://example.com/c", false},
                      UrlCase{"http://127.0.0.1.example.com/c", false}, UrlCase{"http://128.0.0.1/c", false},
                      UrlCase{"http://10.0.0.1/c", false}, UrlCase{"file:///etc/passwd", false},
                      UrlCase{"ftp://127.0.0.1/x", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"https://exa mple.com/", false}, UrlCase{"https://example.com/\n", false},
                      UrlCase{"", false}));

}  // namespace
}  // namespace rumble
