// Pictures of little 3D scenes of their own, drawn once into a UI image (the shop's fighters, the menu's
// street): the right size, the right way up, once only, and the window's own frame drawn over the buffer
// they were drawn in.
#include "engine/render/snapshot.h"

#include "platform/ui.h"
#include "render_fixture.h"

namespace rumble::testing {
namespace {

// A camera looking at a red wall over a blue one, both glowing at their full colour.
void redOverBlue(World& w) {
  GameObject& cam = w.createObject("Camera");
  cam.setPosition({0, 0, 3});
  cam.lookAt({0, 0, 0});
  cam.addComponent<Camera>();
  for (float y : {1.0f, -1.0f}) {
    GameObject& o = w.createObject("Wall");
    o.setPosition({0, y, 0});
    auto& m = o.addComponent<MeshRenderer>(MeshShape::Box, Vec3{12, 2, 0.1f},
                                           y > 0 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1});
    m.emissive = 1;
  }
}

bool red(const std::uint8_t* p) {
  return p[0] > 150 && p[1] < 80 && p[2] < 80;
}
bool blue(const std::uint8_t* p) {
  return p[2] > 150 && p[0] < 80 && p[1] < 80;
}

TEST_F(RenderTest, ASnapshotIsDrawnOnceTheSizeItShowsAndTheRightWayUp) {
  ASSERT_TRUE(open());
  World world;
  GameObject& canvas = world.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& o = world.createObject("Picture", &canvas);
  auto& image = o.addComponent<RawImage>();
  image.layout = {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {}, {}};  // the right half of the screen
  int built = 0;
  auto& shot = o.addComponent<Snapshot>();
  shot.stage = [&](World& w) {
    ++built;
    redOverBlue(w);
  };
  world.frame(1.0 / 60);
  Pixels first = draw(world);
  ASSERT_TRUE(image.picture);
  EXPECT_EQ(image.picture->width, 640);
  EXPECT_EQ(image.picture->height, 720);
  EXPECT_TRUE(red(image.picture->rgba.data() + (100 * 640 + 320) * 4)) << "top row first";
  EXPECT_TRUE(blue(image.picture->rgba.data() + (620 * 640 + 320) * 4));
  EXPECT_EQ(image.picture->rgba[3], 255);
  // On screen: in the right half, and nothing of it left in the left half where it was drawn first.
  EXPECT_TRUE(red(first.at(960, 100)));
  EXPECT_TRUE(blue(first.at(960, 620)));
  EXPECT_FALSE(red(first.at(320, 100)) || blue(first.at(320, 620)));

  const auto* kept = image.picture.get();
  draw(world);
  EXPECT_EQ(built, 1) << "drawn once, then kept";
  EXPECT_EQ(image.picture.get(), kept);
  EXPECT_EQ(renderer->signature(world, window->drawableSize()), renderer->lastSignature())
      << "a still screen with a snapshot has nothing new to draw";
}

TEST_F(RenderTest, AHiddenSnapshotWaitsUntilItShows) {
  ASSERT_TRUE(open());
  World world;
  GameObject& canvas = world.createObject("Canvas");
  canvas.addComponent<Canvas>();
  GameObject& o = world.createObject("Picture", &canvas);
  o.addComponent<RawImage>().layout = UiLayout::fill();
  int built = 0;
  o.addComponent<Snapshot>().stage = [&](World& w) {
    ++built;
    redOverBlue(w);
  };
  o.setActive(false);
  draw(world);
  EXPECT_EQ(built, 0);
  o.setActive(true);
  draw(world);
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(o.getComponent<RawImage>()->picture);
}

}  // namespace
}  // namespace rumble::testing
