// Decoding outside pictures: the header is checked first, and anything doubtful is refused.
#include "engine/net/picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/net/test_support.h"

namespace rumble {
namespace {

// A PNG whose header claims w x h; the pixel data is not there.
std::string pngHeaderOnly(std::uint32_t w, std::uint32_t h) {
  std::string png = nettest::makePng(1, 1);
  auto put = [&](std::size_t at, std::uint32_t v) {
    png[at] = static_cast<char>(v >> 24);
    png[at + 1] = static_cast<char>(v >> 16);
    png[at + 2] = static_cast<char>(v >> 8);
    png[at + 3] = static_cast<char>(v);
  };
  put(16, w);  // IHDR width and height follow the 8-byte signature and the chunk's length and type
  put(20, h);
  return png.substr(0, 33);
}

TEST(Picture, DecodesAValidPngToRgba) {
  auto pic = net::decodePicture(nettest::makePng(3, 2, 10, 20, 30));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width, 3);
  EXPECT_EQ(pic->height, 2);
  ASSERT_EQ(pic->rgba.size(), 3u * 2 * 4);
  EXPECT_EQ(pic->rgba[0], 10);
  EXPECT_EQ(pic->rgba[1], 20);
  EXPECT_EQ(pic->rgba[2], 30);
  EXPECT_EQ(pic->rgba[3], 255);
}

TEST(Picture, DecodesAValidJpegToRgba) {
  auto pic = net::decodePicture(nettest::makeJpeg(16, 8, 200, 40, 40));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width, 16);
  EXPECT_EQ(pic->height, 8);
  ASSERT_EQ(pic->rgba.size(), 16u * 8 * 4);
  // Lossy: near the colour, and opaque.
  EXPECT_NEAR(pic->rgba[0], 200, 6);
  EXPECT_NEAR(pic->rgba[1], 40, 6);
  EXPECT_NEAR(pic->rgba[2], 40, 6);
  EXPECT_EQ(pic->rgba[3], 255);
}

// A JPEG whose frame header claims w x h.
std::string jpegClaiming(std::uint16_t w, std::uint16_t h) {
  std::string jpg = nettest::makeJpeg(8, 8);
  auto sof = jpg.find("\xFF\xC0");
  if (sof == std::string::npos) return jpg;
  jpg[sof + 5] = static_cast<char>(h >> 8);
  jpg[sof + 6] = static_cast<char>(h);
  jpg[sof + 7] = static_cast<char>(w >> 8);
  jpg[sof + 8] = static_cast<char>(w);
  return jpg;
}

// The fuzzer's seed pictures cover the layouts a promoted app's picture may come in: RGBA, 16-bit,
// grey with and without alpha, palette with transparency, interlaced, one bit deep; baseline,
// progressive and grey JPEG.
TEST(Picture, DecodesEveryKindOfPngAndJpegItMayMeet) {
  int decoded = 0;
  for (auto& e : std::filesystem::directory_iterator(RUMBLE_SOURCE_DIR "/fuzz/corpus/picture")) {
    std::ifstream in(e.path(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    std::string why;
    auto pic = net::decodePicture(bytes, &why);
    ASSERT_TRUE(pic) << e.path() << ": " << why;
    EXPECT_EQ(pic->rgba.size(), static_cast<std::size_t>(pic->width) * pic->height * 4) << e.path();
    ++decoded;
  }
  EXPECT_GE(decoded, 9);
}

TEST(Picture, AcceptsTheLargestAllowedSide) {
  auto pic = net::decodePicture(nettest::makePng(2048, 1));
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width, 2048);
}

struct Bad {
  const char* name;
  std::string bytes;
};
void PrintTo(const Bad& b, std::ostream* os) {
  *os << b.name;
}
struct PictureRefused : ::testing::TestWithParam<Bad> {};
TEST_P(PictureRefused, GivesNullAndAReason) {
  std::string why;
  EXPECT_EQ(net::decodePicture(GetParam().bytes, &why), nullptr);
  EXPECT_FALSE(why.empty());
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureRefused,
    ::testing::Values(Bad{"Empty", ""}, Bad{"NotAPicture", "<html><body>nope</body></html>"},
                      Bad{"Truncated", nettest::makePng(64, 64).substr(0, 60)},
                      Bad{"HugeInItsHeader", pngHeaderOnly(100000, 100000)},
                      Bad{"WiderThanTheLimit", pngHeaderOnly(2049, 16)},
                      Bad{"FileTooLarge", nettest::makePng(4, 4) + std::string(net::kMaxPictureBytes, '\0')},
                      Bad{"TruncatedJpeg", nettest::makeJpeg(64, 64).substr(0, 300)},
                      Bad{"JpegHugeInItsHeader", jpegClaiming(60000, 60000)},
                      Bad{"JpegWiderThanTheLimit", jpegClaiming(2049, 8)},
                      Bad{"JpegWithGarbageAfterItsHeader",
                          nettest::makeJpeg(64, 64).substr(0, 200) + std::string(2000, '\x5a')},
                      // Other formats are not decoded at all.
                      Bad{"Gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00"},
                      Bad{"Bmp", "BM" + std::string(60, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Picture, PlaceholderIsAnOpaqueGreyPictureSign) {
  auto p = net::placeholderPicture();
  ASSERT_FALSE(p->empty());
  ASSERT_EQ(p->rgba.size(), static_cast<std::size_t>(p->width) * p->height * 4);
  std::set<int> tones;
  for (std::size_t i = 0; i < p->rgba.size(); i += 4) {
    EXPECT_EQ(p->rgba[i], p->rgba[i + 1]);
    EXPECT_EQ(p->rgba[i + 1], p->rgba[i + 2]);
    EXPECT_EQ(p->rgba[i + 3], 255);
    tones.insert(p->rgba[i]);
  }
  EXPECT_EQ(tones.size(), 2u) << "a sign on a card";
}

}  // namespace
}  // namespace rumble
