#include <set>
#include <tuple>

#include "render_fixture.h"

namespace rumble::testing {
namespace {

TEST_F(RenderTest, StreetSceneShowsItsObjectsWhereTheCameraSeesThem) {
  ASSERT_TRUE(open());
  World world;
  buildStreet(world);
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);

  std::set<std::uint32_t> colours;
  for (int y = 0; y < p.height; y += 7)
    for (int x = 0; x < p.width; x += 7) {
      const std::uint8_t* c = p.at(x, y);
      colours.insert((c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3));
    }
  EXPECT_GT(colours.size(), 200u) << "the picture is nearly flat";

  // The red car body sits where the camera projects it.
  Vec2 car = project(world, world.find("Car")->transformPoint({0.0f, 0.75f, 0.96f}), {1280, 720});
  const std::uint8_t* c = p.at(static_cast<int>(car.x), static_cast<int>(car.y));
  EXPECT_GT(c[0], c[1] + 60) << "car pixel at " << car.x << "," << car.y << ": " << int(c[0]) << ","
                             << int(c[1]) << "," << int(c[2]);
  // The sky is above the rooftops, bluish.
  const std::uint8_t* sky = p.at(1200, 10);
  EXPECT_GT(sky[2], sky[0]);
}

TEST_F(RenderTest, MeshesAreDrawnInAFewInstancedCalls) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 30, 40}, {0, 0, 0});
  world.createObject("Sun").addComponent<Light>();
  const MeshShape shapes[] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Capsule};
  for (int i = 0; i < 450; ++i) {
    GameObject& o = world.createObject("M");
    o.setPosition({static_cast<float>(i % 30) * 2 - 30, 0.5f, static_cast<float>(i / 30) * 2 - 15});
    o.addComponent<MeshRenderer>(shapes[i % 3], Vec3{1, 1, 1}, Color{0.6f, 0.5f, 0.4f, 1});
  }
  // A hidden object and a switched-off renderer are not drawn.
  GameObject& hidden = world.createObject("Hidden");
  hidden.addComponent<MeshRenderer>();
  hidden.setActive(false);
  world.createObject("Off").addComponent<MeshRenderer>().setEnabled(false);
  world.frame(1.0 / 60);
  draw(world);
  const RenderStats& s = renderer->lastStats();
  EXPECT_EQ(s.meshes, 450);
  // Three shapes twice (shadow and colour), the sky and the copy to the window.
  EXPECT_LE(s.drawCalls, 8);
}

TEST_F(RenderTest, SunCastsAShadowThatTheQualitySettingTurnsOff) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 12, 12}, {0, 0, -2});
  addSun(world, {-55, 90, 0});  // high up on the right: shadows fall towards -x
  world.createObject("Ground").addComponent<MeshRenderer>(MeshShape::Plane, Vec3{60, 1, 60},
                                                          Color{0.7f, 0.7f, 0.7f, 1});
  GameObject& pillar = world.createObject("Pillar");
  pillar.setPosition({0, 2, 0});
  pillar.addComponent<MeshRenderer>(MeshShape::Box, Vec3{1, 4, 1}, Color{0.3f, 0.3f, 0.8f, 1});
  world.frame(1.0 / 60);

  Vec2 shaded = project(world, {-2, 0, 0}, {1280, 720});
  Vec2 open = project(world, {2, 0, 0}, {1280, 720});
  Pixels with = draw(world);
  RenderQuality q = renderer->quality();
  q.shadows = false;
  renderer->setQuality(q);
  Pixels without = draw(world);
  auto at = [](const Pixels& p, Vec2 v) { return p.luma(static_cast<int>(v.x), static_cast<int>(v.y)); };
  EXPECT_LT(at(with, shaded), at(with, open) * 0.8f)
      << shaded.x << "," << shaded.y << " vs " << open.x << "," << open.y;
  EXPECT_NEAR(at(without, shaded), at(without, open), 0.05f);
}

// Without the shadow map, small parts get a soft dark spot on the ground below them; parts high above
// the ground they stand on, and large objects, get none.
TEST_F(RenderTest, WithoutShadowsSmallPartsLeaveASpotOnTheGround) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 10, 10}, {0, 0, 0});
  addSun(world, {-55, 90, 0});
  world.createObject("Ground").addComponent<MeshRenderer>(MeshShape::Plane, Vec3{60, 1, 60},
                                                          Color{0.7f, 0.7f, 0.7f, 1});
  GameObject& fighter = world.createObject("Fighter");
  fighter.setPosition({-3, 0, 0});
  GameObject& body = world.createObject("Body", &fighter);
  body.setLocalPosition({0, 1, 0});
  body.addComponent<MeshRenderer>(MeshShape::Capsule, Vec3{0.6f, 1.8f, 0.6f}, Color{0.2f, 0.3f, 0.9f, 1});
  GameObject& lamp = world.createObject("Lamp");
  lamp.setPosition({3, 4.5f, 0});
  lamp.addComponent<MeshRenderer>(MeshShape::Sphere, Vec3{0.6f, 0.6f, 0.6f}, Color{1, 1, 0.8f, 1});
  world.frame(1.0 / 60);
  RenderQuality q = renderer->quality();
  q.shadows = false;
  renderer->setQuality(q);
  Pixels p = draw(world);
  auto luma = [&](Vec3 at) { return lumaAt(world, p, at); };
  // Just in front of the fighter's feet (the body hides the spot's middle), against open ground.
  EXPECT_LT(luma({-3, 0, 0.45f}), luma({-3, 0, 2.0f}) - 0.03f) << "a spot at the fighter's feet";
  EXPECT_NEAR(luma({3, 0, 0}), luma({3, 0, 2.0f}), 0.02f) << "nothing under the lamp 4.5 m up";
}

// Only what the view sees is drawn; an object out of view still casts its shadow into it.
TEST_F(RenderTest, OutOfViewObjectsAreLeftOutButTheirShadowsFallIntoView) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 20, 0.01f}, {0, 0, 0});  // straight down: about 20 m of street either side
  addSun(world, {-45, 90, 0});                  // low on the right: shadows fall 1 m towards -x per metre up
  world.createObject("Ground").addComponent<MeshRenderer>(MeshShape::Plane, Vec3{120, 1, 120},
                                                          Color{0.7f, 0.7f, 0.7f, 1});
  GameObject& tower = world.createObject("Tower");  // off the right edge, 10 m tall
  tower.setPosition({25, 5, 0});
  tower.addComponent<MeshRenderer>(MeshShape::Box, Vec3{1, 10, 1}, Color{0.3f, 0.3f, 0.8f, 1});
  world.createObject("Behind").addComponent<MeshRenderer>().gameObject().setPosition({0, 30, 0});
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  EXPECT_EQ(renderer->lastStats().meshes, 1) << "the ground only";
  Vec2 tower2d = project(world, {25, 0, 0}, {1280, 720});
  ASSERT_GT(tower2d.x, 1280) << "the tower must be out of view";
  auto luma = [&](Vec3 at) { return lumaAt(world, p, at); };
  EXPECT_LT(luma({17, 0, 0}), luma({17, 0, 3}) * 0.8f) << "the tower's shadow in view";
}

TEST_F(RenderTest, RenderScaleKeepsTheWindowSizeAndThePicture) {
  ASSERT_TRUE(open());
  World world;
  buildStreet(world);
  world.frame(1.0 / 60);
  RenderQuality q = renderer->quality();
  q.renderScale = 0.5f;
  renderer->setQuality(q);
  Pixels p = draw(world);
  ASSERT_EQ(p.width, 1280);
  Vec2 car = project(world, world.find("Car")->transformPoint({0.0f, 0.75f, 0.96f}), {1280, 720});
  const std::uint8_t* c = p.at(static_cast<int>(car.x), static_cast<int>(car.y));
  EXPECT_GT(c[0], c[1] + 60);
}

// At half size the picture is stretched smoothly: an edge that the small picture draws as a hard step
// comes out in the window through blended pixels, never as a step two window pixels wide.
TEST_F(RenderTest, HalfSizePictureIsBlendedUpNotCopiedInSquares) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 0, 10}, {0, 0, 0});
  for (auto [name, x, colour] :
       {std::tuple{"Red", -2.0f, Color{1, 0, 0, 1}}, std::tuple{"Blue", 2.0f, Color{0, 0, 1, 1}}}) {
    GameObject& o = world.createObject(name);
    o.setPosition({x, 0, 0});
    o.addComponent<MeshRenderer>(MeshShape::Box, Vec3{4, 4, 0.2f}, colour).emissive = 1;
  }
  world.frame(1.0 / 60);
  const int y = 360;
  auto blendedAcross = [&](const Pixels& p) {
    int blended = 0;
    for (int x = 560; x < 720; ++x) {
      const std::uint8_t* c = p.at(x, y);
      if (c[0] > 40 && c[2] > 40) ++blended;
    }
    return blended;
  };
  EXPECT_EQ(blendedAcross(draw(world)), 0) << "at full size the edge is one step";
  RenderQuality q = renderer->quality();
  q.renderScale = 0.5f;
  renderer->setQuality(q);
  Pixels half = draw(world);
  EXPECT_GE(blendedAcross(half), 1);
  // Away from the edge each side keeps its colour.
  EXPECT_GT(half.at(400, y)[0], 150);
  EXPECT_LT(half.at(400, y)[2], 30);
  EXPECT_GT(half.at(880, y)[2], 150);
  EXPECT_LT(half.at(880, y)[0], 30);
}

// Opaque meshes are drawn with the faces turned away culled; a mirrored object (a negative scale) winds
// its triangles the other way round and must still show its outside, lit as the plain one is.
TEST_F(RenderTest, MirroredObjectsShowTheirOutside) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 3, 10}, {0, 1, 0});
  addSun(world, {-30, 0, 0});  // behind the camera, shining on the boxes' fronts
  GameObject& plain = world.createObject("Plain");
  plain.setPosition({-2, 1, 0});
  plain.addComponent<MeshRenderer>(MeshShape::Box, Vec3{2, 2, 2}, Color{0.7f, 0.6f, 0.5f, 1});
  GameObject& mirrored = world.createObject("Mirrored");
  mirrored.setPosition({2, 1, 0});
  mirrored.setLocalScale({-1, 1, 1});
  mirrored.addComponent<MeshRenderer>(MeshShape::Box, Vec3{2, 2, 2}, Color{0.7f, 0.6f, 0.5f, 1});
  GameObject& negative = world.createObject("NegativeSize");
  negative.setPosition({0, 1, -4});
  negative.addComponent<MeshRenderer>(MeshShape::Box, Vec3{2, -2, 2}, Color{0.7f, 0.6f, 0.5f, 1});
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  const float lit = lumaAt(world, p, {-2, 1, 1});
  EXPECT_GT(lit, 0.3f);
  EXPECT_NEAR(lumaAt(world, p, {2, 1, 1}), lit, 0.05f) << "the mirrored box's front";
  EXPECT_NEAR(lumaAt(world, p, {-2, 2, 0}), lumaAt(world, p, {2, 2, 0}), 0.05f) << "the tops";
  EXPECT_NEAR(lumaAt(world, p, {0, 1, -3}), lit, 0.08f) << "the box of negative size";
}

// The sky fills only what opaque meshes left empty, before the translucent ones, which blend over it;
// the window's alpha stays opaque either way, at full and at reduced render scale.
TEST_F(RenderTest, TranslucentMeshesBlendOverTheSkyAndTheWindowStaysOpaque) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 2, 10}, {0, 4, 0});  // looking up at the sky
  world.createObject("Sun").addComponent<Light>();
  GameObject& glass = world.createObject("Glass");
  glass.setPosition({0, 4, 0});
  glass.addComponent<MeshRenderer>(MeshShape::Box, Vec3{3, 3, 0.2f}, Color{1, 0, 0, 0.5f});
  GameObject& wall = world.createObject("Wall");
  wall.setPosition({6, 4, 0});
  wall.addComponent<MeshRenderer>(MeshShape::Box, Vec3{2, 2, 0.2f}, Color{0.1f, 0.8f, 0.1f, 1});
  world.frame(1.0 / 60);
  Vec2 g = project(world, {0, 4, 0.1f}, {1280, 720});
  Vec2 w = project(world, {6, 4, 0.1f}, {1280, 720});
  Vec2 sky = project(world, {-6, 4, 0}, {1280, 720});
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    RenderQuality q = renderer->quality();
    q.renderScale = scale;
    renderer->setQuality(q);
    Pixels p = draw(world);
    const std::uint8_t* over = p.at(static_cast<int>(g.x), static_cast<int>(g.y));
    const std::uint8_t* clear = p.at(static_cast<int>(sky.x), static_cast<int>(sky.y));
    const std::uint8_t* solid = p.at(static_cast<int>(w.x), static_cast<int>(w.y));
    EXPECT_GT(over[0], clear[0] + 30) << "the glass tints the sky red";
    EXPECT_GT(over[2], 30) << "the sky shows through both faces of the glass";
    EXPECT_GT(solid[1], solid[2] + 60) << "the sky does not cover an opaque mesh";
    for (const std::uint8_t* px : {over, clear, solid}) EXPECT_EQ(px[3], 255);
  }
}

// A street light pools on the ground under it and fades out by its reach; a wall beside it takes some
// of the pool too. Lamps whose reach ends before the street in view add nothing there.
TEST_F(RenderTest, StreetLightsPoolOnTheGroundWithinTheirReach) {
  ASSERT_TRUE(open());
  World world;
  addCamera(world, {0, 20, 14}, {0, 0, 0});
  addSun(world, {-60, 30, 0}).intensity = 0.3f;
  world.createObject("Ground").addComponent<MeshRenderer>(MeshShape::Plane, Vec3{200, 1, 200},
                                                          Color{0.5f, 0.5f, 0.5f, 1});
  GameObject& wall = world.createObject("Wall");
  wall.setPosition({-3, 1.5f, -9});
  wall.addComponent<MeshRenderer>(MeshShape::Box, Vec3{2, 3, 0.3f}, Color{0.5f, 0.5f, 0.5f, 1});
  world.frame(1.0 / 60);
  auto luma = [&](const Pixels& p, Vec3 at) { return lumaAt(world, p, at); };
  Pixels dark = draw(world);

  GameObject& lamp = world.createObject("Lamp");
  lamp.setPosition({-3, 4.8f, -6});
  auto& light = lamp.addComponent<Light>();
  light.kind = Light::Kind::Point;
  light.range = 10;
  // Far down the street: its pool cannot reach the part in view.
  GameObject& far = world.createObject("FarLamp");
  far.setPosition({400, 4.8f, 0});
  auto& farLight = far.addComponent<Light>();
  farLight.kind = Light::Kind::Point;
  farLight.range = 10;
  world.frame(1.0 / 60);
  Pixels lit = draw(world);

  const Vec3 under{-3, 0, -6}, edge{3, 0, -6}, beyond{9, 0, -6}, wallFace{-3, 1.5f, -8.84f};
  EXPECT_GT(luma(lit, under), luma(dark, under) + 0.08f) << "the pool under the lamp";
  EXPECT_GT(luma(lit, under), luma(lit, edge) + 0.05f) << "brightest under the lamp";
  EXPECT_GT(luma(lit, edge), luma(dark, edge) + 0.005f) << "some light near the end of its reach";
  EXPECT_NEAR(luma(lit, beyond), luma(dark, beyond), 0.01f) << "nothing past its reach";
  EXPECT_GT(luma(lit, wallFace), luma(dark, wallFace) + 0.02f) << "the wall in the pool";
}

TEST_F(RenderTest, WithoutACameraOnlyTheBackdropIsDrawn) {
  ASSERT_TRUE(open());
  World world;
  GameObject& off = world.createObject("Camera");
  off.addComponent<Camera>().isMain = false;
  world.createObject("Box").addComponent<MeshRenderer>();
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  EXPECT_EQ(renderer->lastStats().meshes, 0);
  EXPECT_LT(p.luma(640, 360), 0.3f);
}

}  // namespace
}  // namespace rumble::testing
