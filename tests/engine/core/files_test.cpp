// Whole-file reads and writes: the cap on reads, and replacing a file without ever writing through a
// link someone planted beside it.
#include "engine/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace rumble {
namespace {

namespace fs = std::filesystem;

struct Files : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("rumble-files-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const char* name) const { return (dir / name).string(); }
  static std::string contents(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(Files, ReadsAreCappedAndFoldersRefused) {
  std::ofstream(path("small")) << "twelve bytes";
  std::string out, why;
  EXPECT_TRUE(files::readCapped(path("small"), 12, out, &why));
  EXPECT_EQ(out, "twelve bytes");
  EXPECT_FALSE(files::readCapped(path("small"), 11, out, &why));
  EXPECT_EQ(why, "larger than 11 bytes");
  EXPECT_TRUE(out.empty());
  // An endless device stops at the cap instead of filling memory.
  EXPECT_FALSE(files::readCapped("/dev/zero", 1 << 20, out, &why));
  EXPECT_EQ(why, "larger than 1048576 bytes");
  EXPECT_FALSE(files::readCapped(dir.string(), 1 << 20, out, &why));
  EXPECT_EQ(why, "is a folder, not a file");
  EXPECT_FALSE(files::readCapped(path("absent"), 10, out, &why));
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
}

TEST_F(Files, AWriteReplacesTheFileWholeAndNeverFollowsALink) {
  const std::string target = path("remote_config.json");
  const std::string victim = path("victim");
  std::ofstream(victim) << "must stay";
  // Links planted under the names a careless writer would use for its temporary file.
  for (const char* name : {"remote_config.json.tmp", "remote_config.json.tmp-1"})
    fs::create_symlink(victim, path(name));
  std::ofstream(target) << "old";
  std::string why;
  ASSERT_TRUE(files::writeAtomically(target, "new content", &why)) << why;
  EXPECT_EQ(contents(target), "new content");
  EXPECT_EQ(contents(victim), "must stay");
  // The target itself planted as a link: the link is replaced, its target is not written.
  fs::remove(target);
  fs::create_symlink(victim, target);
  ASSERT_TRUE(files::writeAtomically(target, "newer", &why)) << why;
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(contents(target), "newer");
  EXPECT_EQ(contents(victim), "must stay");
  // No temporary file is left behind beside the links that were there.
  int entries = 0;
  for (auto& e : fs::directory_iterator(dir))
    entries += e.path().filename().string().find(".tmp-") == std::string::npos ? 0 : 1;
  EXPECT_EQ(entries, 1) << "only the planted remote_config.json.tmp-1";
}

TEST_F(Files, AFailedWriteLeavesTheOldFileAndNoTemporary) {
  const std::string target = path("sub/file");  // its folder does not exist
  std::string why;
  EXPECT_FALSE(files::writeAtomically(target, "x", &why));
  EXPECT_NE(why.find("cannot create a temporary file"), std::string::npos) << why;
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace rumble
