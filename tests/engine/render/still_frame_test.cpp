// A window skips drawing a frame whose picture would be the last one drawn. The fingerprint that decides
// it must stay put on a still screen (or a menu would be drawn for ever) and move with anything that
// shows: text, colour, a fill, a moved object, a new picture, a camera turn, particles, the window size.
#include <functional>
#include <ostream>

#include "platform/ui.h"
#include "render_fixture.h"

namespace rumble::testing {
namespace {

struct Change {
  const char* name;
  std::function<void(World&)> apply;
};
void PrintTo(const Change& c, std::ostream* os) {
  *os << c.name;
}

// The test street without its fire and smoke, which never stand still.
void buildMenu(World& w) {
  buildStreet(w);
  for (const char* burning : {"Fire", "Smoke"})
    if (GameObject* o = w.find(burning)) w.destroy(*o);
  GameObject& cv = w.createObject("Canvas");
  cv.addComponent<Canvas>();
  GameObject& title = w.createObject("Title", &cv);
  title.addComponent<Text>("STREET RUMBLE", 60).layout =
      UiLayout::at({0.5f, 0}, {600, 80}, {0, 40}, {0.5f, 0});
  GameObject& bar = w.createObject("Bar", &cv);
  auto& fill = bar.addComponent<Image>(Color{0.9f, 0.2f, 0.2f, 1});
  fill.layout = UiLayout::at({0, 1}, {400, 30}, {40, -40}, {0, 1});
  fill.filled = true;
  fill.setFill(0.5f);
  GameObject& picture = w.createObject("Picture", &cv);
  auto& raw = picture.addComponent<RawImage>();
  raw.layout = UiLayout::at({1, 1}, {100, 100}, {-40, -40}, {1, 1});
  auto pic = std::make_shared<Picture>();
  pic->width = pic->height = 2;
  pic->rgba.assign(16, 255);
  pic->version = 1;
  raw.setPicture(pic);
}

struct StillFrame : RenderTest, ::testing::WithParamInterface<Change> {};

TEST_P(StillFrame, AChangeThatShowsMovesTheFingerprint) {
  ASSERT_TRUE(open());
  World world;
  buildMenu(world);
  world.frame(1.0 / 60);
  draw(world);
  const std::uint64_t shown = renderer->lastSignature();
  // Frames go by with nothing changing: the fingerprint is that of the picture on screen.
  for (int i = 0; i < 3; ++i) {
    world.frame(1.0 / 60);
    EXPECT_EQ(renderer->signature(world, window->drawableSize()), shown);
  }
  GetParam().apply(world);
  world.frame(1.0 / 60);
  EXPECT_NE(renderer->signature(world, window->drawableSize()), shown);
  // Drawing it makes it the one shown.
  draw(world);
  EXPECT_EQ(renderer->signature(world, window->drawableSize()), renderer->lastSignature());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, StillFrame,
    ::testing::Values(
        Change{"Text", [](World& w) { w.find("Canvas/Title")->getComponent<Text>()->text = "PAUSED"; }},
        Change{"Fill", [](World& w) { w.find("Canvas/Bar")->getComponent<Image>()->setFill(0.25f); }},
        Change{"Colour",
               [](World& w) {
                 w.find("Canvas/Bar")->getComponent<Image>()->color = {0, 1, 0, 1};
               }},
        Change{"HiddenPanel", [](World& w) { w.find("Canvas/Bar")->setActive(false); }},
        Change{"PictureVersion",
               [](World& w) {
                 auto* raw = w.find("Canvas/Picture")->getComponent<RawImage>();
                 auto pic = std::make_shared<Picture>(*raw->picture);
                 pic->version = 2;
                 raw->setPicture(pic);
               }},
        Change{"MovedMesh",
               [](World& w) {
                 w.find("Ground")->setPosition({0, 0.5f, 0});
               }},
        Change{"CameraTurn",
               [](World& w) {
                 w.find("Main Camera")->lookAt({3, 1, 0});
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, ParticlesNeverLetTheScreenStandStill) {
  ASSERT_TRUE(open());
  World world;
  buildStreet(world);
  world.frame(1.0 / 60);
  draw(world);
  for (int i = 0; i < 3; ++i) {
    world.frame(1.0 / 60);
    EXPECT_NE(renderer->signature(world, window->drawableSize()), renderer->lastSignature());
    draw(world);
  }
}

TEST_F(RenderTest, AStillScreenAtAnotherSizeIsAnotherPicture) {
  ASSERT_TRUE(open());
  World world;
  buildMenu(world);
  world.frame(1.0 / 60);
  draw(world);
  EXPECT_EQ(renderer->signature(world, window->drawableSize()), renderer->lastSignature());
  EXPECT_NE(renderer->signature(world, {640, 360}), renderer->lastSignature());
}

}  // namespace
}  // namespace rumble::testing
