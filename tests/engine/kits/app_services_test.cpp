// Application services: links handed to the opener as one argument and never through a shell, the quit flag,
// and picture downloads from a real server on 127.0.0.1.
#include "engine/kits/app_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/net/picture.h"
#include "engine/net/test_support.h"

namespace rumble {
namespace {

using nettest::LogCapture;
using nettest::pumpUntil;

struct AppServicesTest : ::testing::Test {
  std::string dir = nettest::makeTempDir();
  std::string out = dir + "/opened.txt";
  std::string opener = dir + "/opener.sh";
  std::unique_ptr<DesktopAppServices> app;
  // The script writes to a ".tmp" name and then renames it, so once opened.txt exists it is
  // complete and openedArgs can go by its existence alone. The stream that writes the script is a
  // temporary, closed at the end of its statement; a script still open for writing could not be
  // executed.
  void SetUp() override {
    Services::reset();
    // Writes how many arguments it got, then each on its own line.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << out << ".tmp' && mv '" << out
                          << ".tmp' '" << out << "'\n";
    ::chmod(opener.c_str(), 0755);
    DesktopAppServices::Options o;
    o.opener = opener;
    o.packageIdentifier = "com.example.rumble";
    o.storeHost = "https://store.example";
    app = std::make_unique<DesktopAppServices>(o);
  }
  void TearDown() override {
    // The object under test goes first, so that anything it leaves in Services while shutting down
    // is cleared as well.
    app.reset();
    Services::reset();
  }
  // Returns the argument count as the first line and then the arguments, so one link gives two
  // lines. If the file does not appear in time the result is empty, and the callers' size check
  // fails instead of reading missing entries.
  std::vector<std::string> openedArgs() {
    std::vector<std::string> lines;
    if (!pumpUntil([&] { return std::ifstream(out).good(); }, 5000)) return lines;
    std::ifstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
};

TEST_F(AppServicesTest, SettingsAndQuit) {
  EXPECT_EQ(app->packageIdentifier(), "com.example.rumble");
  EXPECT_EQ(app->storeHost(), "https://store.example");
  EXPECT_FALSE(app->quitRequested());
  app->quit();
  EXPECT_TRUE(app->quitRequested());
}

TEST_F(AppServicesTest, WebLinkReachesTheOpenerAsExactlyOneArgument) {
  // Quotes, a command substitution, a semicolon and backticks would all be acted on by a shell.
  // The link has to arrive with each of them unchanged.
  const std::string link = "https://store.example/store/apps/details?id=a.b&x='$(touch${IFS}pwned)';`id`";
  ASSERT_TRUE(app->openLink(link));
  auto args = openedArgs();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "1");
  EXPECT_EQ(args[1], link);
  struct stat st;
  // The embedded command would create this file in the working directory if a shell had expanded
  // the link; a nonzero result means it does not exist.
  EXPECT_NE(::stat("pwned", &st), 0);
}

struct RefusedLink {
  const char* url;
};
void PrintTo(const RefusedLink& c, std::ostream* os) {
  *os << '"' << c.url << '"';
}
struct LinkRefused : AppServicesTest, ::testing::WithParamInterface<RefusedLink> {};
TEST_P(LinkRefused, WithOneWarningANoticeAndNothingStarted) {
  LogCapture log;
  EXPECT_FALSE(app->openLink(GetParam().url));
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
  EXPECT_EQ(Services::takeNotices().size(), 1u);
  // The missing output file shows that the opener did not run, beyond openLink returning false.
  EXPECT_FALSE(std::ifstream(out).good());
}
// Covers an empty link, schemes other than web ones, text the opener would read as an option, and
// web addresses with a space or a line break inside. An https prefix alone is therefore not enough
// to be accepted.
INSTANTIATE_TEST_SUITE_P(Cases, LinkRefused,
                         ::testing::Values(RefusedLink{""}, RefusedLink{"file:///etc/passwd"},
                                           RefusedLink{"javascript:alert(1)"}, RefusedLink{"--help"},
                                           RefusedLink{"ftp://example.com/x"},
                                           RefusedLink{"market://details?id=x"},
                                           RefusedLink{"https://exa mple.com"},
                                           RefusedLink{"https://example.com/\n-x"}));

// The player sees that a link went nowhere, not only the log: no opener at all, and an opener that starts
// but fails (xdg-open with no browser to hand the link to exits with a failing status).
TEST_F(AppServicesTest, MissingOpenerIsOneWarningANoticeAndFalse) {
  DesktopAppServices::Options o;
  o.opener = dir + "/no-such-opener";
  DesktopAppServices none(o);
  LogCapture log;
  // Here the start itself fails, so false, the warning and the notice are all there when the call
  // returns. In the next test the process does start, and its failure is known only once it exits.
  EXPECT_FALSE(none.openLink("https://example.com/"));
  EXPECT_EQ(log.count(LogLevel::Warning), 1);
  EXPECT_EQ(Services::takeNotices(),
            std::vector<std::string>{"Could not open the link: no web browser was found"});
}

TEST_F(AppServicesTest, OpenerThatFailsGivesANoticeAndOneWarning) {
  const std::string failing = dir + "/failing.sh";
  std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
  ::chmod(failing.c_str(), 0755);
  DesktopAppServices::Options o;
  o.opener = failing;
  DesktopAppServices app2(o);
  LogCapture log;
  EXPECT_TRUE(app2.openLink("https://example.com/"));  // started: the outcome comes later
  std::vector<std::string> notices;
  EXPECT_TRUE(pumpUntil(
      [&] {
        // Notices are gathered over several polls, because the notice and the warning need not
        // turn up in the same one; the wait ends when both are there.
        for (auto& n : Services::takeNotices()) notices.push_back(n);
        return !notices.empty() && log.count(LogLevel::Warning) == 1;
      },
      5000));
  EXPECT_EQ(notices, std::vector<std::string>{"Could not open the link: no web browser answered"});
  EXPECT_TRUE(log.contains("exit status 3", LogLevel::Warning));
}

TEST_F(AppServicesTest, OpenerThatSucceedsGivesNoNotice) {
  ASSERT_TRUE(app->openLink("https://example.com/"));
  ASSERT_EQ(openedArgs().size(), 2u);
  // Gives a late failure notice several rounds of posted work in which to appear before the list
  // is checked for being empty.
  for (int i = 0; i < 20; ++i) Services::runPosted();
  EXPECT_TRUE(Services::takeNotices().empty());
}

struct PictureCase {
  const char* name;
  std::function<void(nettest::TestHttpServer&)> setup;  // serves "/icon"
  int width;                                            // 0: the placeholder
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const PictureCase& c, std::ostream* os) {
  *os << c.name;
}
struct PictureDownload : AppServicesTest, ::testing::WithParamInterface<PictureCase> {};

// A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type, so
// the width is at offset 16 and the height at 20, both big-endian: 00 00 FF FF is 65535. At four
// bytes a pixel that claims about 17 GB from a file no bigger than a one-pixel picture, so the
// size has to be refused before memory is set aside for it.
std::string hugeHeaderPng() {
  std::string png = nettest::makePng(1, 1);
  for (int i : {16, 20}) {  // width and height of the IHDR chunk: 65535 each
    png[i] = 0;
    png[i + 1] = 0;
    png[i + 2] = static_cast<char>(0xff);
    png[i + 3] = static_cast<char>(0xff);
  }
  return png;
}

TEST_P(PictureDownload, GivesThePictureOrThePlaceholderWithOneWarning) {
  nettest::TestHttpServer server;
  GetParam().setup(server);
  LogCapture log;
  auto d = app->downloadPicture(server.url("/icon"));
  EXPECT_FALSE(d->done()) << "completes on the main thread, later";
  ASSERT_TRUE(pumpUntil([&] { return d->done(); }));
  auto pic = d->picture();
  // Holds for failures too: the caller gets a picture in either case and tells them apart by ok().
  ASSERT_TRUE(pic);
  if (GetParam().width > 0) {
    EXPECT_TRUE(d->ok());
    EXPECT_EQ(pic->width, GetParam().width);
    EXPECT_EQ(log.count(LogLevel::Warning), 0);
  } else {
    EXPECT_FALSE(d->ok());
    EXPECT_EQ(pic->width, net::placeholderPicture()->width);
    EXPECT_EQ(pic->rgba, net::placeholderPicture()->rgba);
    EXPECT_EQ(log.count(LogLevel::Warning), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PictureDownload,
    ::testing::Values(PictureCase{"Valid",
                                  [](auto& s) {
                                    s.route("/icon", {200, nettest::makePng(48, 32)});
                                  },
                                  48},
                      PictureCase{"Truncated",
                                  [](auto& s) {
                                    // The first 70 bytes hold the signature and the whole 25-byte
                                    // IHDR chunk, so the dimensions can still be read and the
                                    // failure comes from the data after them.
                                    s.route("/icon", {200, nettest::makePng(48, 48).substr(0, 70)});
                                  },
                                  0},
                      PictureCase{"HugeInItsHeader",
                                  [](auto& s) {
                                    s.route("/icon", {200, hugeHeaderPng()});
                                  },
                                  0},
                      PictureCase{"NotAPicture",
                                  [](auto& s) {
                                    s.route("/icon", {200, "<html>hello</html>"});
                                  },
                                  0},
                      PictureCase{"TooLarge",
                                  [](auto& s) {
                                    s.route("/icon", {200, std::string(net::kMaxPictureBytes + 10, 'x')});
                                  },
                                  0},
                      PictureCase{
                          "TooLargeWithoutLength",
                          [](auto& s) {
                            // The same oversized body, but with no length announced, so the limit
                            // has to be applied to the bytes received.
                            s.route("/icon", {200, std::string(net::kMaxPictureBytes + 10, 'x'), {}, false});
                          },
                          0},
                      PictureCase{"NotFound", [](auto&) {}, 0},
                      PictureCase{"ServerDown", [](auto& s) { s.stop(); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppServicesTest, AddressThatIsNotAllowedGivesThePlaceholder) {
  LogCapture log;
  for (const char* url : {"", "file:///etc/hostname", "http://example.com/i.png"}) {
    auto d = app->downloadPicture(url);
    ASSERT_TRUE(pumpUntil([&] { return d->done(); }));
    EXPECT_FALSE(d->ok());
    EXPECT_FALSE(d->picture()->empty());
  }
  // One warning for each of the three addresses; a refused address still completes and gives a
  // picture that is not empty.
  EXPECT_EQ(log.count(LogLevel::Warning), 3);
}

}  // namespace
}  // namespace rumble
