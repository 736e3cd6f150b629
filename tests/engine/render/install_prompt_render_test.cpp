// The install prompt on the real menu, drawn frame after frame as a window draws it, with its picture
// fetched over HTTP and decoded as in the game: once the picture is on screen it stays (it used to vanish
// a second later), and the prompt never shows through the menu's press-blocking loading overlay.
#include "content/scenes.h"
#include "engine/kits/app_services.h"
#include "engine/net/test_support.h"
#include "game/services/install_manager.h"
#include "platform/services.h"
#include "render_fixture.h"

namespace rumble::testing {
namespace {

class PromptConfig final : public RemoteConfig {
 public:
  explicit PromptConfig(std::string picture) : picture_(std::move(picture)) {}
  int addFetchCompleted(std::function<void(const Response&)>) override { return 1; }
  void removeFetchCompleted(int) override {}
  void fetch() override {}
  std::string getString(const std::string& key, const std::string& def) const override {
    return key == "icimage" ? picture_ : def;
  }
  bool getBool(const std::string&, bool def) const override { return def; }

 private:
  std::string picture_;
};

bool magenta(const std::uint8_t* p) {
  return p[0] > 120 && p[1] < 60 && p[2] > 100 && p[0] > 2 * p[1];
}

TEST_F(RenderTest, TheInstallPromptKeepsItsPictureAndStaysUnderTheLoadingOverlay) {
  ASSERT_TRUE(open());
  nettest::TestHttpServer server;
  server.route("/icon.png", {200, nettest::makePng(48, 48, 230, 40, 200), {{"Content-Type", "image/png"}}});
  Services::reset();
  {
    World world;
    Services::setApp(std::make_shared<DesktopAppServices>(DesktopAppServices::Options{}));
    Services::setRemoteConfig(std::make_shared<PromptConfig>(server.url("/icon.png")));
    content::registerScenes(world);
    ASSERT_TRUE(world.loadSceneNow("MenuScene"));
    auto* prompt = world.findObjectOfType<InstallManager>();
    ASSERT_NE(prompt, nullptr);
    const Vec2 screen = window->drawableSize();
    const Rect icon = prompt->icon->screenRect(screen, safeInsetsFor(screen));
    const int ix = static_cast<int>(icon.x + icon.w / 2), iy = static_cast<int>(icon.y + icon.h / 2);
    // The download is real I/O: give it real time in frames of no game time, so the menu's clock waits.
    const bool arrived = nettest::pumpUntil([&] {
      world.frame(0);
      return prompt->icon->picture != nullptr;
    });
    ASSERT_TRUE(arrived) << "the picture never arrived";
    int checks = 0;
    // Ten seconds, drawn at 30 frames a second (a window on the CPU draws no faster); the picture is looked
    // at every fifth of a second, between the overlay's coming and going (the shade follows its going a
    // frame late).
    for (int frame = 1; frame <= 10 * 60; ++frame) {
      world.frame(1.0 / 60);
      const bool look = frame % 12 == 6;
      if (!look && frame % 2) continue;
      if (!look) {
        renderer->render(world, screen);
        window->swap();
        continue;
      }
      Pixels p = draw(world);
      const bool overlay = world.find("MenuCanvas/LoadingPanel")->activeInHierarchy();
      const double t = world.clock().time();
      ++checks;
      if (overlay)
        EXPECT_FALSE(magenta(p.at(ix, iy))) << "the prompt shows through the loading overlay at " << t;
      else
        EXPECT_TRUE(magenta(p.at(ix, iy))) << "the picture is gone at " << t;
    }
    EXPECT_EQ(checks, 50);
  }
  Services::reset();
}

}  // namespace
}  // namespace rumble::testing
