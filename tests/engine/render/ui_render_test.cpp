/*
 * Builds small canvases of UI elements, draws them and reads the window's pixels back to check
 * what landed where. The helpers canvas, panel and text hang objects with one component each under
 * a parent, and the tests then advance the world a frame, draw it and sample points or rectangles.
 * Where a test needs a rectangle, it mostly asks the element's own screenRect, so these checks tie
 * the drawn picture to the layout code rather than to fixed pixel positions. Sizes are in canvas
 * units, which the canvas scales to the screen: two thirds of a pixel per unit at 1280 x 720. The
 * canvas scale, button tint and icon name tests open no window at all.
 */
#include <cmath>

#include "platform/kits.h"
#include "platform/log.h"
#include "platform/ui.h"
#include "render_fixture.h"

namespace rumble::testing {
namespace {

GameObject& canvas(World& w, const char* name, int order = 0) {
  GameObject& o = w.createObject(name);
  o.addComponent<Canvas>().sortOrder = order;
  return o;
}
// The new object goes into the parent's own world, so a caller needs only the parent. The Image is
// returned for further settings, and its gameObject() serves as the parent of nested elements.
Image& panel(GameObject& parent, const char* name, UiLayout l, Color c, float radius = 0) {
  GameObject& o = parent.world().createObject(name, &parent);
  auto& i = o.addComponent<Image>(c);
  i.layout = l;
  i.cornerRadius = radius;
  return i;
}
Text& text(GameObject& parent, const char* name, std::string s, UiLayout l, float size,
           Color c = {1, 1, 1, 1}) {
  GameObject& o = parent.world().createObject(name, &parent);
  auto& t = o.addComponent<Text>(std::move(s), size);
  t.layout = l;
  t.color = c;
  return t;
}

// A HUD in the game's style: health bar, timer, coins, icon buttons, a joystick and a mini-map.
void buildHud(World& w) {
  GameObject& hud = canvas(w, "HUD");
  // The bar is 520 units wide and its fill lies 5 units inside it, 510 wide. At 65% the red part
  // ends 5 + 331.5 = 336.5 units in, about 0.647 of the bar's width.
  Image& bar = panel(hud, "Health", UiLayout::at({0, 0}, {520, 44}, {40, 40}, {0, 0}), {0, 0, 0, 0.55f}, 12);
  Image& fill = panel(bar.gameObject(), "Fill", UiLayout::fill({5, 5}), {0.88f, 0.2f, 0.18f, 1}, 9);
  fill.filled = true;
  fill.setFill(0.65f);
  text(hud, "Timer", "01:45", UiLayout::at({0.5f, 0}, {300, 90}, {0, 30}, {0.5f, 0}), 64);
  Image& coin = panel(hud, "Coins", UiLayout::at({1, 0}, {300, 70}, {-40, 40}, {1, 0}),
                      {0.08f, 0.09f, 0.14f, 0.88f}, 35);
  coin.icon = "coin";
  coin.iconColor = {0.98f, 0.74f, 0.12f, 1};
  const char* icons[] = {"fist", "kick",  "special",    "car",         "pause", "star",
                         "lock", "heart", "arrow_left", "arrow_right", "back",  "coin"};
  // Two rows of six, counted from the bottom right corner: i % 6 steps 150 units to the left and
  // the integer division i / 6 steps one row up. Button 7 (heart) gets the offset -210, -210. The
  // corner radius of 65 is half the 130 unit side, which makes the buttons round.
  for (int i = 0; i < 12; ++i) {
    GameObject& b = w.createObject(std::string("Btn") + icons[i], &hud);
    auto& img = b.addComponent<Image>(Color{0.22f, 0.56f, 0.93f, 1});
    img.layout = UiLayout::at({1, 1}, {130, 130}, {-60 - 150.0f * (i % 6), -60 - 150.0f * (i / 6)}, {1, 1});
    img.cornerRadius = 65;
    img.icon = icons[i];
    img.outline = {0, 0, 0, 0.35f};
    auto& btn = b.addComponent<Button>();
    // The button has a layout of its own beside the image's, so the two are kept equal here.
    btn.layout = img.layout;
    // Number 6 is the lock, the one button in the HUD that is disabled.
    if (i == 6) btn.interactable = false;
  }
  GameObject& stick = w.createObject("Stick", &hud);
  auto& j = stick.addComponent<Joystick>();
  j.layout = UiLayout::at({0, 1}, {300, 300}, {80, -80}, {0, 1});
  j.value = {0.6f, 0.3f};
  GameObject& mapObj = w.createObject("Map", &hud);
  auto& map = mapObj.addComponent<MiniMap>();
  map.layout = UiLayout::at({0, 0}, {240, 240}, {40, 120}, {0, 0});
  GameObject& player = w.createObject("Player");
  player.addComponent<MiniMapMarker>(Color{0.2f, 0.8f, 1, 1});
  map.center = &player;
  // Five markers on a circle of radius 20 around the world's origin, 1.3 radians apart.
  for (int i = 0; i < 5; ++i) {
    GameObject& e = w.createObject("Enemy");
    e.setPosition({std::cos(i * 1.3f) * 20, 0, std::sin(i * 1.3f) * 20});
    e.addComponent<MiniMapMarker>(Color{1, 0.2f, 0.2f, 1});
  }
  // Order 5 puts the dialog over the HUD, which keeps the default order 0.
  GameObject& dialog = canvas(w, "Dialog", 5);
  panel(dialog, "Box", UiLayout::at({0.5f, 0.5f}, {900, 420}), {0.08f, 0.09f, 0.14f, 0.92f}, 28);
  text(dialog, "Title", "LEVEL COMPLETE", UiLayout::at({0.5f, 0.5f}, {860, 100}, {0, -120}), 72,
       {0.98f, 0.74f, 0.12f, 1});
  text(dialog, "Body", "Every gangster on the street is down. The next street is open: keep going?",
       UiLayout::at({0.5f, 0.5f}, {800, 140}, {0, 10}), 38);
}

// The HUD draws with no error and covers the corners the layout gives it.
TEST_F(RenderTest, HudElementsLandInTheirRectangles) {
  ASSERT_TRUE(open());
  World world;
  int errors = 0;
  // Everything other than Info counts, so a mere warning fails the test too. The sink writes to a
  // local variable and is therefore removed before the test ends.
  int sink = log::addSink([&](LogLevel l, const std::string&) { errors += l != LogLevel::Info; });
  buildHud(world);
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  log::removeSink(sink);
  EXPECT_EQ(errors, 0);
  // Health bar filled to 65%: red in its left part, dark in its right part.
  Rect bar = world.find("HUD/Health")->getComponent<Image>()->screenRect({1280, 720});
  // The fill ends at about 0.647 of the bar, so a point at 0.3 is well inside it and one at 0.9
  // well past it. The red channel of 0.88 comes out near 224, above the limit of 180.
  const std::uint8_t* left =
      p.at(static_cast<int>(bar.x + bar.w * 0.3f), static_cast<int>(bar.y + bar.h / 2));
  const std::uint8_t* right =
      p.at(static_cast<int>(bar.x + bar.w * 0.9f), static_cast<int>(bar.y + bar.h / 2));
  EXPECT_GT(left[0], 180);
  EXPECT_LT(right[0], 60);
  // The timer's white digits are inside the timer's rectangle, and there are some.
  Rect timer = world.find("HUD/Timer")->getComponent<Text>()->screenRect({1280, 720});
  int inside = 0;
  for (int y = static_cast<int>(timer.y); y < static_cast<int>(timer.y + timer.h); ++y)
    for (int x = static_cast<int>(timer.x); x < static_cast<int>(timer.x + timer.w); ++x)
      inside += isWhite(p.at(x, y));
  EXPECT_GT(inside, 300);
}

struct TextCase {
  TextAlign align;
  int width, height;
  const char* name;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// its messages instead of the struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class TextPlacement : public RenderTest, public ::testing::WithParamInterface<TextCase> {};

// White text on the dark backdrop: every white pixel lies in the text's rectangle, and the ink's extent
// is the one the font's layout computes for that rectangle.
TEST_P(TextPlacement, TextPixelsAreWhereTheLayoutPutsThem) {
  const TextCase& tc = GetParam();
  ASSERT_TRUE(open(tc.width, tc.height));
  World world;
  GameObject& cv = canvas(world, "Canvas");
  Text& t = text(cv, "Label", "Rumble 42", UiLayout::at({0.5f, 0.5f}, {900, 160}, {-100, 40}), 90);
  // With the shadow off, the ink measured below is that of the glyphs alone.
  t.align = tc.align;
  t.shadow = false;
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  Vec2 screen{static_cast<float>(tc.width), static_cast<float>(tc.height)};
  Rect r = t.screenRect(screen, safeInsetsFor(screen));
  // The font works in pixels, so the size in canvas units is scaled first: 90 becomes 60 at 1280 x
  // 720 and stays 90 at 2400 x 1080. The rectangle passed in already has the safe insets applied.
  TextLayout lay = renderer->ui().font().layout(
      t.text, t.fontSize * cv.getComponent<Canvas>()->scaleFor(screen), r, tc.align);
  int count = 0;
  Rect ink = p.bounds([](const std::uint8_t* c) { return isWhite(c); }, &count);
  // Stops here if there is too little ink, since the bounds of a few stray pixels would make the
  // comparisons below meaningless.
  ASSERT_GT(count, 500);
  EXPECT_GE(ink.x, r.x - 1);
  EXPECT_LE(ink.x + ink.w, r.x + r.w + 1);
  EXPECT_GE(ink.y, r.y - 1);
  EXPECT_LE(ink.y + ink.h, r.y + r.h + 1);
  // The rectangle checks above allow one pixel; the computed ink bounds get four, as they are
  // compared with the edges of what was actually rasterised.
  EXPECT_NEAR(ink.x, lay.bounds.x, 4);
  EXPECT_NEAR(ink.x + ink.w, lay.bounds.x + lay.bounds.w, 4);
  EXPECT_NEAR(ink.y, lay.bounds.y, 4);
  EXPECT_NEAR(ink.y + ink.h, lay.bounds.y + lay.bounds.h, 4);
  // Alignment shows in where the ink sits.
  float mid = ink.x + ink.w / 2, rmid = r.x + r.w / 2;
  // One upper limit is enough at the left and right, because the checks above already keep the ink
  // from leaving the rectangle on the other side.
  if (tc.align == TextAlign::Left) {
    EXPECT_LT(ink.x - r.x, 12);
  } else if (tc.align == TextAlign::Right) {
    EXPECT_LT(r.x + r.w - (ink.x + ink.w), 12);
  } else {
    EXPECT_NEAR(mid, rmid, 4);
  }
}

// The lambda makes each case's name the last part of its test's name. GoogleTest requires these to
// be unique and built from letters, digits and underscores, hence "left_1280x720" with no spaces
// or dashes.
INSTANTIATE_TEST_SUITE_P(Screens, TextPlacement,
                         ::testing::Values(TextCase{TextAlign::Left, 1280, 720, "left_1280x720"},
                                           TextCase{TextAlign::Center, 1280, 720, "centre_1280x720"},
                                           TextCase{TextAlign::Right, 1280, 720, "right_1280x720"},
                                           TextCase{TextAlign::Center, 2400, 1080, "centre_2400x1080"},
                                           TextCase{TextAlign::Left, 2400, 1080, "left_2400x1080"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, WideScreensKeepTheUiInsideTheSafeArea) {
  ASSERT_TRUE(open(2400, 1080));
  World world;
  GameObject& cv = canvas(world, "Canvas");
  // Anchored to the left edge with no offset, so the panel's first white column shows directly
  // where the usable area begins.
  panel(cv, "LeftEdge", UiLayout::at({0, 0.5f}, {100, 100}, {0, 0}, {0, 0.5f}), {1, 1, 1, 1});
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  Rect safe = safeInsetsFor({2400, 1080});
  // Without a left inset the panel would start at 0 whether or not insets were applied, and the
  // test would prove nothing.
  ASSERT_GT(safe.x, 0);
  Rect ink = p.bounds([](const std::uint8_t* c) { return isWhite(c); });
  EXPECT_NEAR(ink.x, safe.x, 1);
}

// Canvas units fit the whole 1920 x 1080 reference on any screen; blending by `match` is still there.
TEST(CanvasScale, TheReferenceLayoutFitsEveryScreenShape) {
  Canvas c;
  // The smaller of width / 1920 and height / 1080 wins. At 2400 x 1080 the ratios are 1.25 and 1,
  // giving 1; at 1024 x 768 they are 0.533 and 0.711, giving 0.533.
  EXPECT_FLOAT_EQ(c.scaleFor({1280, 720}), 720.0f / 1080);
  EXPECT_FLOAT_EQ(c.scaleFor({2400, 1080}), 1.0f);           // a wide phone: the extra width is margin
  EXPECT_FLOAT_EQ(c.scaleFor({1024, 768}), 1024.0f / 1920);  // 4:3: the width decides
  // With fitInside off, match decides, and 1 means the height alone: 768 / 1080, although the
  // reference width then no longer fits.
  c.fitInside = false;
  c.match = 1;
  EXPECT_FLOAT_EQ(c.scaleFor({1024, 768}), 768.0f / 1080);
}

struct FillCase {
  FillMethod method;
  float amount;
  // A negative lit.x means that no point should be lit, and that check is skipped; the dark point
  // is tested in every case.
  Vec2 lit, dark;  // fractions of the screen
  const char* name;
};
void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}
class Fill : public RenderTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(Fill, OnlyTheFilledPartIsDrawn) {
  const FillCase& fc = GetParam();
  ASSERT_TRUE(open());
  World world;
  GameObject& cv = canvas(world, "Canvas");
  // The panel covers the screen, so fractions of the screen are fractions of the panel as well.
  Image& img = panel(cv, "Bar", UiLayout::fill(), {1, 1, 1, 1});
  img.filled = true;
  img.fillMethod = fc.method;
  img.setFill(fc.amount);
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  if (fc.lit.x >= 0) {
    EXPECT_TRUE(isWhite(p.at(static_cast<int>(fc.lit.x * 1280), static_cast<int>(fc.lit.y * 720))));
  }
  EXPECT_FALSE(isWhite(p.at(static_cast<int>(fc.dark.x * 1280), static_cast<int>(fc.dark.y * 720))));
}

// Rows count from the top, so the vertical case expects the lower half lit: a bar that rises from
// the bottom. A quarter of the radial fill must cover the upper right and leave the lower left
// dark. The empty case samples column 12, close to the left edge, where even a thin leftover
// sliver would show.
INSTANTIATE_TEST_SUITE_P(
    Methods, Fill,
    ::testing::Values(FillCase{FillMethod::Horizontal, 0.5f, {0.25f, 0.5f}, {0.75f, 0.5f}, "horizontal"},
                      FillCase{FillMethod::Vertical, 0.5f, {0.5f, 0.75f}, {0.5f, 0.25f}, "vertical"},
                      FillCase{FillMethod::Radial, 0.25f, {0.75f, 0.25f}, {0.25f, 0.75f}, "radial"},
                      FillCase{FillMethod::Horizontal, 0.0f, {-1, -1}, {0.01f, 0.5f}, "empty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderTest, HigherSortOrderCanvasesDrawOnTop) {
  ASSERT_TRUE(open());
  World world;
  // Created first but sorted above.
  GameObject& top = canvas(world, "Top", 3);
  panel(top, "Red", UiLayout::fill(), {1, 0, 0, 1});
  GameObject& below = canvas(world, "Below", 1);
  panel(below, "Blue", UiLayout::fill(), {0, 0, 1, 1});
  // Within a canvas, later children draw over earlier ones.
  panel(below, "Green", UiLayout::at({0, 0}, {200, 200}, {}, {0, 0}), {0, 1, 0, 1});
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  const std::uint8_t* c = p.at(640, 360);
  EXPECT_GT(c[0], 200);
  EXPECT_LT(c[2], 50);
  // No world.frame comes between this and the next draw: switching a canvas off shows in the very
  // next picture. The green square is 200 units, about 133 pixels, so it covers the pixel at 20,
  // 20.
  top.setActive(false);
  Pixels q = draw(world);
  EXPECT_GT(q.at(640, 360)[2], 200);
  EXPECT_GT(q.at(20, 20)[1], 200);
}

// Panels that are cut at their fill amount or drawn with an outline take programs of their own. In one
// canvas a plain panel, a half-filled bar over it and an outlined panel over the bar keep that order, and
// each its own look.
TEST_F(RenderTest, PanelsKeepTheirOrderAndTheirLookWhicheverProgramTheyTake) {
  ASSERT_TRUE(open());
  World world;
  GameObject& cv = canvas(world, "Canvas");
  panel(cv, "Back", UiLayout::fill(), {0, 0, 1, 1});
  Image& bar = panel(cv, "Bar", UiLayout::at({0.5f, 0.5f}, {800, 200}), {1, 0, 0, 1});
  bar.filled = true;
  bar.setFill(0.5f);
  // In canvas units, with each panel centred on its anchor plus offset, the bar spans 560 to 1360
  // and is filled up to 960, while this panel spans 610 to 810. It therefore ends at about 0.31 of
  // the bar's width, which leaves 0.45 as bare filled bar and 0.75 as the empty half.
  Image& top = panel(cv, "Top", UiLayout::at({0.5f, 0.5f}, {200, 200}, {-250, 0}), {0, 1, 0, 1});
  top.outline = {1, 1, 1, 1};
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  const Vec2 screen{1280, 720};
  const Rect b = bar.screenRect(screen, safeInsetsFor(screen));
  const Rect t = top.screenRect(screen, safeInsetsFor(screen));
  const int y = static_cast<int>(b.y + b.h / 2);
  auto at = [&](float x) { return p.at(static_cast<int>(x), y); };
  const std::uint8_t* filled = at(b.x + b.w * 0.45f);  // the bar's filled half, right of the top panel
  EXPECT_GT(filled[0], 200);
  EXPECT_LT(filled[2], 50);
  const std::uint8_t* empty = at(b.x + b.w * 0.75f);  // its empty half shows the panel behind
  EXPECT_LT(empty[0], 50);
  EXPECT_GT(empty[2], 200);
  const std::uint8_t* over = at(t.x + t.w / 2);  // the top panel over the bar
  EXPECT_GT(over[1], 200);
  EXPECT_LT(over[0], 50);
  // The left edge falls between two pixels, at about 406.7. Adding 1.2 gives 407.9, which
  // truncates to column 407, the first one wholly inside the panel.
  EXPECT_TRUE(isWhite(at(t.x + 1.2f))) << "the top panel's outline";
}

TEST_F(RenderTest, PicturesUploadAgainOnlyWhenTheirVersionChanges) {
  ASSERT_TRUE(open());
  World world;
  GameObject& cv = canvas(world, "Canvas");
  GameObject& o = world.createObject("Picture", &cv);
  auto& raw = o.addComponent<RawImage>();
  raw.layout = UiLayout::fill();
  auto pic = std::make_shared<Picture>();
  pic->width = pic->height = 2;
  pic->rgba.assign(16, 0);
  for (int i = 0; i < 4; ++i) pic->rgba[i * 4] = 255, pic->rgba[i * 4 + 3] = 255;  // red
  pic->version = 1;
  raw.setPicture(pic);
  world.frame(1.0 / 60);
  Pixels first = draw(world);
  EXPECT_GT(first.at(640, 360)[0], 200);
  // The bytes change in place, in the same Picture that the RawImage was given, and alpha stays
  // 255. Code that repaints a picture this way must raise its version, or the old pixels stay on
  // screen.
  for (int i = 0; i < 4; ++i) pic->rgba[i * 4] = 0, pic->rgba[i * 4 + 2] = 255;  // blue, same version
  Pixels same = draw(world);
  EXPECT_GT(same.at(640, 360)[0], 200) << "uploaded although the version did not change";
  pic->version = 2;
  Pixels changed = draw(world);
  EXPECT_LT(changed.at(640, 360)[0], 50);
  EXPECT_GT(changed.at(640, 360)[2], 200);
}

TEST_F(RenderTest, MissingFontWarnsOnceAndDrawsTheRest) {
  // The window and renderer are made by hand because this test needs a font path of its own. The
  // variable has to be set before the window opens, as SDL picks its video driver when it starts
  // up.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowConfig cfg;
  cfg.hidden = true;
  std::string err;
  window = Window::open(cfg, &err);
  ASSERT_TRUE(window) << err;
  std::vector<std::string> warnings;
  // Added before the renderer is created, so a warning given during creation is counted along with
  // any from the three frames below.
  int sink = log::addSink([&](LogLevel l, const std::string& line) {
    if (l != LogLevel::Info) warnings.push_back(line);
  });
  renderer = Renderer::create("/nonexistent/font.ttf");
  ASSERT_TRUE(renderer);
  World world;
  GameObject& cv = canvas(world, "Canvas");
  panel(cv, "Box", UiLayout::at({0.5f, 0.5f}, {400, 200}), {1, 1, 1, 1});
  // The label lies over the white box in black, so the white centre pixel shows that the box is
  // still drawn when the text cannot be.
  text(cv, "Label", "no font here", UiLayout::at({0.5f, 0.5f}, {400, 200}), 50, {0, 0, 0, 1});
  for (int i = 0; i < 3; ++i) {
    world.frame(1.0 / 60);
    Pixels p = draw(world);
    EXPECT_TRUE(isWhite(p.at(640, 360)));
  }
  log::removeSink(sink);
  // Must stop on a wrong count, since the lines below index the first warning.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("/nonexistent/font.ttf"), std::string::npos);
  EXPECT_NE(warnings[0].find(" W "), std::string::npos);
}

TEST(ButtonLook, TintFollowsTheButtonState) {
  Button b;
  b.color = {1, 1, 1, 1};
  b.pressedColor = {0.5f, 0.5f, 0.5f, 1};
  b.disabledColor = {0.2f, 0.2f, 0.2f, 1};
  // The times are in seconds and a negative lastPress stands for never pressed. The cases put the
  // end of the pressed look somewhere between 0.05 and 0.13 s after the press. Colours are
  // compared exactly, so the tint at these moments must be one of the three and not a mix.
  struct Case {
    bool interactable;
    double lastPress, now;
    Color want;
  } cases[] = {
      {true, -1, 5.0, b.color},             // never pressed
      {true, 5.0, 5.05, b.pressedColor},    // just pressed
      {true, 5.0, 5.13, b.color},           // the pressed look is over
      {false, 5.0, 5.05, b.disabledColor},  // disabled wins
      {false, -1, 1.0, b.disabledColor},
  };
  for (const Case& c : cases) {
    b.interactable = c.interactable;
    b.lastPressRealTime = c.lastPress;
    EXPECT_EQ(buttonTint(b, c.now), c.want) << c.lastPress << " " << c.now;
  }
}

TEST(Icons, EveryBuiltInIconHasAShape) {
  for (const char* name : {"pause", "fist", "kick", "star", "lock", "coin", "arrow_left", "arrow_right",
                           "heart", "car", "special", "back", "picture"})
    EXPECT_GT(iconId(name), 0) << name;
  // Zero is kept for names that are not known, which is why every real icon must be above it.
  EXPECT_EQ(iconId("no_such_icon"), 0);
}

TEST_F(RenderTest, IconsDrawInsideTheirImage) {
  ASSERT_TRUE(open());
  World world;
  buildHud(world);
  // The dialog sorts above the HUD, and its white body text and its box would otherwise affect the
  // pixel counts.
  world.find("Dialog")->setActive(false);
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  // Each icon button shows white icon pixels in its middle part.
  for (const char* name :
       {"Btnfist", "Btnkick", "Btnspecial", "Btncar", "Btnpause", "Btnstar", "Btnheart", "Btnback"}) {
    Rect r = world.find(std::string("HUD/") + name)->getComponent<Image>()->screenRect({1280, 720});
    int white = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x) white += isWhite(p.at(x, y));
    // Both limits matter: too few white pixels means no icon, too many means a blot instead of a
    // shape. A 130 unit button is about 87 pixels wide here, some 7500 pixels in area, so the
    // upper limit is near 4500.
    EXPECT_GT(white, 150) << name;
    EXPECT_LT(white, static_cast<int>(r.w * r.h * 0.6f)) << name;
  }
}

}  // namespace
}  // namespace rumble::testing
