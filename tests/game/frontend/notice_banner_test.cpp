// The notice banner: a notice shows at once, for its seconds of game time, a newer one replaces it, and it
// outlives a change of scene.
#include "game/frontend/notice_banner.h"

#include <gtest/gtest.h>

#include "content/scenes.h"
#include "frontend_fixture.h"

namespace rumble::frontend_test {
namespace {

struct NoticeBannerTest : FrontendTest {
  NoticeBanner* banner = nullptr;
  void SetUp() override {
    FrontendTest::SetUp();
    world->registerScene("A", [](World& w) { content::addNoticeBanner(w); });
    world->registerScene("B", [](World& w) { content::addNoticeBanner(w); });
    ASSERT_TRUE(world->loadSceneNow("A"));
    banner = world->findObjectOfType<NoticeBanner>();
    ASSERT_NE(banner, nullptr);
  }
  bool shown() { return banner->box && banner->box->activeInHierarchy(); }
};

TEST_F(NoticeBannerTest, ShowsForItsSecondsThenGoes) {
  frames(2);
  EXPECT_FALSE(shown());
  Services::notify("Could not open the link");
  frames(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(banner->text->text, "Could not open the link");
  run(NoticeBanner::kShowSeconds - 0.5);
  EXPECT_TRUE(shown());
  // A newer notice takes the place of the old one and starts its time again.
  Services::notify("second");
  frames(1);
  EXPECT_EQ(banner->text->text, "second");
  run(NoticeBanner::kShowSeconds - 0.5);
  EXPECT_TRUE(shown());
  run(1);
  EXPECT_FALSE(shown());
  EXPECT_EQ(banner->remaining(), 0);
}

TEST_F(NoticeBannerTest, OneBannerKeptAcrossScenes) {
  ASSERT_TRUE(world->loadSceneNow("B"));
  frames(1);
  EXPECT_EQ(world->findObjectsOfType<NoticeBanner>().size(), 1u);
  Services::notify("after the change");
  frames(1);
  NoticeBanner* now = world->findObjectOfType<NoticeBanner>();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->text->text, "after the change");
  EXPECT_TRUE(now->box->activeInHierarchy());
}

}  // namespace
}  // namespace rumble::frontend_test
