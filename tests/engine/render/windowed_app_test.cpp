#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/settings_panel.h"
#include "engine/storage/settings.h"
#include "platform/world.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace rumble::testing {
namespace {

namespace fs = std::filesystem;

fs::path tempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("rumble_render_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Each named rect lies inside `box` and overlaps none of the others.
void expectInsideAndApart(const Rect& box, const std::vector<std::pair<std::string, Rect>>& parts) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Rect& a = parts[i].second;
    EXPECT_TRUE(a.x >= box.x && a.y >= box.y && a.x + a.w <= box.x + box.w && a.y + a.h <= box.y + box.h)
        << parts[i].first << " sticks out of the box";
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      const Rect& b = parts[j].second;
      const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
      EXPECT_TRUE(apart) << parts[i].first << " overlaps " << parts[j].first;
    }
  }
}

class SettingsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tempDir("settings");
    path = Settings::pathIn(dir.string());
    SettingsPanel::bind({&settings, path, [this](const Settings& s) {
                           ++applied;
                           appliedFrameCap = s.frameCap;
                         }});
    root = &content::addSettingsPanel(world);
    world.frame(1.0 / 60);
  }
  void TearDown() override {
    SettingsPanel::unbind();
    fs::remove_all(dir);
  }
  bool click(const std::string& p) {
    GameObject* o = world.find(p);
    return o && o->getComponent<Button>() && o->getComponent<Button>()->press();
  }
  World world;
  Settings settings;
  fs::path dir;
  std::string path;
  GameObject* root = nullptr;
  int applied = 0;
  int appliedFrameCap = 0;
};

TEST_F(SettingsPanelTest, OpensHiddenUntilShownAndClosesWithDone) {
  EXPECT_EQ(root->name(), "SettingsPanel");
  EXPECT_FALSE(root->activeInHierarchy());
  EXPECT_FALSE(click("SettingsPanel/Box/DoneBtn"));  // hidden: nothing to press
  ASSERT_TRUE(root->getComponent<SettingsPanel>()->call("Open"));
  EXPECT_TRUE(root->activeInHierarchy());
  EXPECT_TRUE(click("SettingsPanel/Box/DoneBtn"));
  EXPECT_FALSE(root->activeInHierarchy());
}

TEST_F(SettingsPanelTest, EachControlChangesSavesAndAppliesItsSetting) {
  root->getComponent<SettingsPanel>()->Open();
  struct Case {
    const char* button;
    std::function<bool(const Settings&)> holds;
    const char* label;  // the value label's path and text after the press
    const char* text;
  } cases[] = {
      {"MusicDown", [](const Settings& s) { return std::fabs(s.musicVolume - 0.9f) < 1e-4f; },
       "Box/MusicBar/Value", "90%"},
      {"MusicUp", [](const Settings& s) { return s.musicVolume == 1.0f; }, "Box/MusicBar/Value", "100%"},
      {"MusicUp", [](const Settings& s) { return s.musicVolume == 1.0f; }, "Box/MusicBar/Value",
       "100%"},  // stays at the top
      {"EffectsDown", [](const Settings& s) { return std::fabs(s.effectsVolume - 0.9f) < 1e-4f; },
       "Box/EffectsBar/Value", "90%"},
      {"FullscreenBtn", [](const Settings& s) { return s.fullscreen; }, "Box/FullscreenBtn/Label", "ON"},
      // Quality goes round: automatic (the default), low, high, automatic.
      {"QualityBtn", [](const Settings& s) { return s.quality == "low"; }, "Box/QualityBtn/Label", "LOW"},
      {"QualityBtn", [](const Settings& s) { return s.quality == "high"; }, "Box/QualityBtn/Label", "HIGH"},
      {"QualityBtn", [](const Settings& s) { return s.quality == "auto"; }, "Box/QualityBtn/Label", "AUTO"},
      {"FrameCapBtn", [](const Settings& s) { return s.frameCap == 30; }, "Box/FrameCapBtn/Label", "30 FPS"},
  };
  for (const Case& c : cases) {
    int before = applied;
    ASSERT_TRUE(click(std::string("SettingsPanel/Box/") + c.button)) << c.button;
    EXPECT_TRUE(c.holds(settings)) << c.button;
    EXPECT_TRUE(c.holds(Settings::load(path))) << c.button << ": not saved";
    EXPECT_EQ(applied, before + 1) << c.button;
    world.frame(1.0 / 60);
    EXPECT_EQ(world.find(std::string("SettingsPanel/") + c.label)->getComponent<Text>()->text, c.text)
        << c.button;
  }
  EXPECT_EQ(appliedFrameCap, 30);
  // Volumes down to nothing stop at zero.
  for (int i = 0; i < 15; ++i) click("SettingsPanel/Box/MusicDown");
  EXPECT_EQ(settings.musicVolume, 0.0f);
}

// Every control sits inside the panel and clear of every other one, on a laptop and on a wide phone.
TEST_F(SettingsPanelTest, ControlsFitThePanelWithoutOverlapping) {
  root->getComponent<SettingsPanel>()->Open();
  GameObject* box = world.find("SettingsPanel/Box");
  ASSERT_NE(box, nullptr);
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    Rect panel = box->getComponent<Image>()->screenRect(screen);
    EXPECT_LE(panel.h, screen.y);
    std::vector<std::pair<std::string, Rect>> controls;
    for (GameObject* child : box->children())
      if (Button* b = child->getComponent<Button>())
        controls.emplace_back(child->name(), b->screenRect(screen));
    ASSERT_GE(controls.size(), 8u);
    expectInsideAndApart(panel, controls);
  }
}

TEST_F(SettingsPanelTest, TheBackdropTakesPressesMeantForScreensBelow) {
  root->getComponent<SettingsPanel>()->Open();
  GameObject& menu = world.createObject("Menu");
  menu.addComponent<Canvas>();
  GameObject& play = world.createObject("Play", &menu);
  play.addComponent<Button>().layout = UiLayout::fill();
  auto hits = ui::buttonsAt(world, {20, 20}, {1280, 720});
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.back()->gameObject().name(), "Backdrop");
}

int runGame(const std::string& args) {
  std::string cmd =
      std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") +
      RUMBLE_BINARY + " " + args + " >/dev/null 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The whole game in a window on the offscreen driver: the PNG of the frame at 2 s is written and is a
// picture, not a blank.
TEST(Screenshot, WritesTheFrameAtTheGivenTimeAndQuits) {
  fs::path dir = tempDir("shot");
  fs::path png = dir / "shot.png";
  ASSERT_EQ(runGame("--data-dir " + dir.string() + " --screenshot " + png.string() + " --at 2"), 0);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.string().c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  long long sum = 0, sumSq = 0;
  for (int i = 0; i < w * h; ++i) {
    int l = px[i * 4];
    sum += l;
    sumSq += l * l;
  }
  stbi_image_free(px);
  double mean = static_cast<double>(sum) / (w * h);
  double var = static_cast<double>(sumSq) / (w * h) - mean * mean;
  EXPECT_GT(var, 50.0) << "the screenshot is flat";
  // The run kept its log in the data folder.
  EXPECT_TRUE(fs::exists(dir / "rumble.log"));
  fs::remove_all(dir);
}

TEST(Screenshot, AnUnwritablePathFailsTheRun) {
  fs::path dir = tempDir("shotfail");
  EXPECT_EQ(runGame("--data-dir " + dir.string() + " --screenshot /nonexistent/dir/x.png --at 0.1"), 1);
  fs::remove_all(dir);
}

// A display that cannot be opened (a DISPLAY naming no server) is one clear error and exit 1, not a game
// running where nobody can see it; outside a login session too (no XDG_RUNTIME_DIR), where libwayland used
// to add a line of its own while SDL looked for a compositor.
TEST(Screenshot, ADisplayThatCannotBeOpenedIsOneErrorAndExitOne) {
  fs::path dir = tempDir("nodisplay");
  const std::string err = (dir / "err.txt").string();
  for (const std::string& session : {"XDG_RUNTIME_DIR=" + dir.string(), std::string("-u XDG_RUNTIME_DIR")}) {
    std::string cmd = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY " + session +
                      " DISPLAY=:987 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 " + RUMBLE_BINARY +
                      " --data-dir " + dir.string() + " --frames 5 >/dev/null 2>" + err;
    int rc = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(rc)) << session;
    EXPECT_EQ(WEXITSTATUS(rc), 1) << session;
    std::ifstream in(err);
    std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(
        log.rfind("[0.000] E cannot open the game window: no display could be opened (DISPLAY=':987'", 0), 0u)
        << session << ":\n"
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << session << ": one line\n" << log;
  }
  fs::remove_all(dir);
}

// The controls page: an action's key is what the player presses next, saved, in the world's table (so every
// prompt names it) and on the page; a key another action holds is refused with the reason; Escape keeps
// the old key; a pad button goes to the pad column only; RESET brings every default back.
TEST_F(SettingsPanelTest, ControlsPageChangesKeysAndRefusesClashes) {
  auto* panel = root->getComponent<SettingsPanel>();
  panel->Open();
  ASSERT_TRUE(click("SettingsPanel/Box/ControlsBtn"));
  world.frame(1.0 / 60);
  ASSERT_TRUE(world.find("SettingsPanel/Controls")->activeInHierarchy());
  EXPECT_FALSE(world.find("SettingsPanel/Box")->activeInHierarchy());
  Input& in = world.input();
  auto text = [&](const std::string& p) {
    return world.find("SettingsPanel/Controls/" + p)->getComponent<Text>()->text;
  };
  auto press = [&](const std::string& cell, InputDevice device, const std::string& name) {
    EXPECT_TRUE(click("SettingsPanel/Controls/" + cell)) << cell;
    world.frame(1.0 / 60);
    EXPECT_TRUE(in.capturing());
    EXPECT_TRUE(in.offerCapture(device, name));
    world.frame(1.0 / 60);
    EXPECT_FALSE(in.capturing());
  };
  EXPECT_EQ(text("PunchKey/Label"), "J");
  EXPECT_EQ(text("MoveUpKey/Label"), "W / Up");
  EXPECT_EQ(text("RunPad/Label"), "LB / RB");

  press("PunchKey", InputDevice::Keyboard, "U");
  EXPECT_EQ(text("PunchKey/Label"), "U");
  EXPECT_EQ(text("Message"), "Punch: U");
  EXPECT_EQ(in.bindings().find("Punch")->keys, std::vector<std::string>{"U"});
  EXPECT_EQ(in.actionLabel("Punch", InputDevice::Keyboard), "U");
  EXPECT_EQ(Settings::load(path).bindings.find("Punch")->keys, std::vector<std::string>{"U"});

  struct Refused {
    const char* cell;
    InputDevice device;
    const char* name;
    const char* message;
  } refused[] = {
      {"KickKey", InputDevice::Keyboard, "U", "U is already Punch: Kick stays K"},
      {"KickPad", InputDevice::Pad, "a", "A is already Punch: Kick stays B"},
      {"KickKey", InputDevice::Keyboard, "Escape", "Kick stays K"},
      {"KickKey", InputDevice::Pad, "x", "That was a pad button: Kick stays K"},
      {"KickPad", InputDevice::Keyboard, "M", "That was a key: Kick stays B"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.message);
    const int before = applied;
    press(r.cell, r.device, r.name);
    EXPECT_EQ(text("Message"), r.message);
    EXPECT_EQ(applied, before);
    EXPECT_EQ(in.bindings().find("Kick")->keys, std::vector<std::string>{"K"});
    EXPECT_EQ(in.bindings().find("Kick")->padButtons, std::vector<std::string>{"b"});
  }
  // Lift and Throw may share a button, as they do by default.
  press("ThrowPad", InputDevice::Pad, "back");
  press("LiftPad", InputDevice::Pad, "back");
  EXPECT_EQ(text("LiftPad/Label"), "Back");
  EXPECT_EQ(in.bindings().find("Lift")->padButtons, std::vector<std::string>{"back"});
  // The prompts read the same table.
  in.setDevice(InputDevice::Keyboard);
  EXPECT_EQ(in.fillActionTokens("{Punch} to hit"), "Press U to hit");

  ASSERT_TRUE(click("SettingsPanel/Controls/ResetBtn"));
  world.frame(1.0 / 60);
  EXPECT_TRUE(in.bindings() == Bindings::defaults());
  EXPECT_TRUE(Settings::load(path).bindings == Bindings::defaults());
  EXPECT_EQ(text("PunchKey/Label"), "J");

  // A press beside the page's buttons ends a capture as Escape does.
  ASSERT_TRUE(click("SettingsPanel/Controls/PunchKey"));
  ASSERT_TRUE(in.capturing());
  ASSERT_TRUE(click("SettingsPanel/Backdrop"));
  EXPECT_FALSE(in.capturing());
  EXPECT_EQ(panel->capturing(), "");
  EXPECT_EQ(text("Message"), "Punch stays J");
  EXPECT_EQ(text("PunchKey/Label"), "J");

  // BACK (Escape's button here) returns to the settings; closing mid-capture ends the capture.
  ASSERT_TRUE(click("SettingsPanel/Controls/PunchKey"));
  EXPECT_TRUE(in.capturing());
  ASSERT_TRUE(click("SettingsPanel/Controls/BackBtn"));
  EXPECT_FALSE(in.capturing());
  EXPECT_TRUE(world.find("SettingsPanel/Box")->activeInHierarchy());
  EXPECT_FALSE(world.find("SettingsPanel/Controls")->activeInHierarchy());
}

// Every cell and button of the controls page sits inside it and clear of the others, laptop and wide phone.
TEST_F(SettingsPanelTest, ControlsPageFitsWithoutOverlapping) {
  root->getComponent<SettingsPanel>()->Open();
  root->getComponent<SettingsPanel>()->ShowControls();
  GameObject* page = world.find("SettingsPanel/Controls");
  ASSERT_NE(page, nullptr);
  for (Vec2 screen : {Vec2{1280, 720}, Vec2{2400, 1080}}) {
    SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
    Rect box = page->getComponent<Image>()->screenRect(screen);
    EXPECT_LE(box.h, screen.y);
    std::vector<std::pair<std::string, Rect>> parts;
    for (GameObject* child : page->children()) {
      if (Button* b = child->getComponent<Button>())
        parts.emplace_back(child->name(), b->screenRect(screen));
      else if (Text* t = child->getComponent<Text>(); t && child->name() != "Title")
        parts.emplace_back(child->name(), t->screenRect(screen));
    }
    ASSERT_GE(parts.size(), 3u * Bindings::remappable().size());
    expectInsideAndApart(box, parts);
  }
}

}  // namespace
}  // namespace rumble::testing
