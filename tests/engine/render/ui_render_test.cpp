#include <cmath>

#include "render_fixture.h"
#include "platform/kits.h"
#include "platform/log.h"
#include "platform/ui.h"

namespace rumble::testing {
namespace {

GameObject& canvas(World& w, const char* name, int order = 0) {
  GameObject& o = w.createObject(name);
  o.addComponent<Canvas>().sortOrder = order;
  return o;
}
Image& panel(GameObject& parent, const char* name, UiLayout l, Color c, float radius = 0) {
  GameObject& o = parent.world().createObject(name, &parent);
  auto& i = o.addComponent<Image>(c);
  i.layout = l;
  i.cornerRadius = radius;
  return i;
}
Text& text(GameObject& parent, const char* name, std::string s, UiLayout l, float size, Color c = {1, 1, 1, 1}) {
  GameObject& o = parent.world().createObject(name, &parent);
  auto& t = o.addComponent<Text>(std::move(s), size);
  t.layout = l;
  t.color = c;
  return t;
}

// A HUD in the game's style: health bar, timer, coins, icon buttons, a joystick and a mini-map.
void buildHud(World& w) {
  GameObject& hud = canvas(w, "HUD");
  Image& bar = panel(hud, "Health", UiLayout::at({0, 0}, {520, 44}, {40, 40}, {0, 0}), {0, 0, 0, 0.55f}, 12);
  Image& fill = panel(bar.gameObject(), "Fill", UiLayout::fill({5, 5}), {0.88f, 0.2f, 0.18f, 1}, 9);
  fill.filled = true;
  fill.setFill(0.65f);
  text(hud, "Timer", "01:45", UiLayout::at({0.5f, 0}, {300, 90}, {0, 30}, {0.5f, 0}), 64);
  Image& coin = panel(hud, "Coins", UiLayout::at({1, 0}, {300, 70}, {-40, 40}, {1, 0}), {0.08f, 0.09f, 0.14f, 0.88f}, 35);
  coin.icon = "coin";
  coin.iconColor = {0.98f, 0.74f, 0.12f, 1};
  const char* icons[] = {"fist", "kick", "special", "car", "pause", "star", "lock", "heart", "arrow_left", "arrow_right", "back", "coin"};
  for (int i = 0; i < 12; ++i) {
    GameObject& b = w.createObject(std::string("Btn") + icons[i], &hud);
    auto& img = b.addComponent<Image>(Color{0.22f, 0.56f, 0.93f, 1});
    img.layout = UiLayout::at({1, 1}, {130, 130}, {-60 - 150.0f * (i % 6), -60 - 150.0f * (i / 6)}, {1, 1});
    img.cornerRadius = 65;
    img.icon = icons[i];
    img.outline = {0, 0, 0, 0.35f};
    auto& btn = b.addComponent<Button>();
    btn.layout = img.layout;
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
  for (int i = 0; i < 5; ++i) {
    GameObject& e = w.createObject("Enemy");
    e.setPosition({std::cos(i * 1.3f) * 20, 0, std::sin(i * 1.3f) * 20});
    e.addComponent<MiniMapMarker>(Color{1, 0.2f, 0.2f, 1});
  }
  GameObject& dialog = canvas(w, "Dialog", 5);
  panel(dialog, "Box", UiLayout::at({0.5f, 0.5f}, {900, 420}), {0.08f, 0.09f, 0.14f, 0.92f}, 28);
  text(dialog, "Title", "LEVEL COMPLETE", UiLayout::at({0.5f, 0.5f}, {860, 100}, {0, -120}), 72, {0.98f, 0.74f, 0.12f, 1});
  text(dialog, "Body", "Every gangster on the street is down. The next street is open: keep going?",
       UiLayout::at({0.5f, 0.5f}, {800, 140}, {0, 10}), 38);
}

TEST_F(RenderTest, HudIsDrawn) {
  ASSERT_TRUE(open());
  World world;
  buildHud(world);
  world.frame(1.0 / 60);
  Pixels p = draw(world);
  ASSERT_EQ(p.width, 1280);
}

}  // namespace
}  // namespace rumble::testing
