// "MenuScene": the main panel, the wallet, the fighter, mission and level panels, the exit confirmation
// and the loading overlay, all switched by showing and hiding.
#include <string>

#include "content/frontend_widgets.h"
#include "content/menu_parts.h"
#include "content/scenes.h"
#include "content/settings_panel.h"
#include "content/studio.h"
#include "game/frontend/level_selection.h"
#include "platform/render.h"

namespace rumble::content {

namespace menu {

// The heading starts 125 down and is 100 high, so it ends at 225. buildFighterPanel hangs its
// carousel at 232 on the strength of that, so moving or enlarging the heading means moving the
// cards too.
GameObject& makeScreen(GameObject& canvas, const char* name, const char* heading) {
  GameObject& screen =
      frontend::toScreenEdges(makePanel(canvas, name, UiLayout::fill(), {0.03f, 0.03f, 0.08f, 0.78f}, 0));
  // Below the ad banner's strip along the top (110 high), which would otherwise hide the page's name.
  makeText(screen, "Heading", heading, UiLayout::at({0.5f, 0}, {1400, 100}, {0, 125}, {0.5f, 0}), 78,
           palette::kAccent);
  // Callers receive the screen already inactive and go on adding children to it, so a panel built
  // on it needs no hiding of its own at the end.
  screen.setActive(false);
  return screen;
}

// The caller binds the press because leaving differs by panel: the fighter and mission panels call
// OnBackBtnPressed directly with their own screen name, while the level panel first puts its pages
// away.
GameObject& makeBackButton(GameObject& panel) {
  GameObject& back =
      makeButton(panel, "BackBtn", "< BACK", UiLayout::at({0, 0}, {250, 100}, {40, 40}, {0, 0}),
                 palette::kCool, 44, palette::kText);
  back.getComponent<Button>()->cancel = true;  // Escape or the pad's B go back
  return back;
}

}  // namespace menu

namespace {

// What tells one mission from another on screen. The mission panel uses the name and colour for
// its card, the level panel for its page title and outline.
struct Mission {
  const char* name;
  Color color;
};
// Missions are numbered from 1 in the loops below and looked up here as m - 1, so the order of the
// rows is the order of the missions. Both loops run to a literal 4, which has to stay within the
// number of rows.
constexpr Mission kMissions[] = {{"DOWNTOWN", {0.22f, 0.56f, 0.93f, 1}},
                                 {"THE DOCKS", {0.15f, 0.62f, 0.55f, 1}},
                                 {"CHINATOWN", {0.88f, 0.2f, 0.18f, 1}},
                                 {"CITY HALL", {0.55f, 0.25f, 0.8f, 1}}};
// Levels are numbered straight through the missions, so this sets where each one starts: mission 3
// starts at (3 - 1) * 5 + 1 = 11. makeLevelButton centres its row on column 2, which fits five
// columns only, so a change here needs one there.
constexpr int kLevelsPerMission = 5;

// Only the title plate hangs under the returned background. The buttons are children of the canvas
// and are collected in menu.menuBtns instead, so hiding the background alone leaves them on
// screen.
GameObject& buildMainPanel(GameObject& canvas, Menu& menu) {
  // Fully transparent, so the street picture behind stays visible. It serves as the one parent
  // through which the title can be shown or hidden.
  GameObject& bg = makePanel(canvas, "MenuBG", UiLayout::fill(), {0, 0, 0, 0}, 0);
  GameObject& plate =
      makePanel(bg, "TitlePlate", UiLayout::at({0.5f, 0.25f}, {1300, 300}), {0.03f, 0.03f, 0.08f, 0.7f}, 48);
  GameObject& badge =
      frontend::makeCircle(plate, "Badge", UiLayout::at({0.5f, 0}, {150, 150}), palette::kDanger);
  badge.getComponent<Image>()->icon = "fist";
  badge.getComponent<Image>()->outline = {1, 1, 1, 0.9f};
  makeText(plate, "Title", "STREET RUMBLE", UiLayout::at({0.5f, 0.52f}, {1250, 170}), 160, palette::kAccent);
  makeText(plate, "Tagline", "ONE STREET. NO RULES.", UiLayout::at({0.5f, 0.86f}, {1000, 50}), 40,
           palette::kMuted);

  // Makes a main panel button, binds it to the menu and records it in one step. The operation is
  // passed as text, so the compiler does not catch a misspelt name.
  auto button = [&](const char* name, const char* label, UiLayout at, Color color, float font, Color ink,
                    const char* op) -> GameObject& {
    GameObject& b = makeButton(canvas, name, label, at, color, font, ink);
    b.getComponent<Button>()->bind(menu, op);
    // A button left out of this list would not be switched together with the rest of the main
    // panel, since it has no common parent with the title.
    menu.menuBtns.push_back(&b);
    return b;
  };
  GameObject& play = button("PlayBtn", "PLAY", UiLayout::at({0.5f, 0.6f}, {560, 160}), palette::kGo, 84,
                            palette::kText, "OnPlayBtnPressed");
  play.getComponent<Image>()->cornerRadius = 80;
  play.getComponent<Button>()->preferredFocus = true;
  play.getComponent<Image>()->outline = {1, 1, 1, 0.8f};
  button("RateBtn", "RATE US", UiLayout::at({0.5f, 0.82f}, {340, 110}, {-380, 0}), palette::kCool, 46,
         palette::kText, "OnRateUs");
  button("MoreAppsBtn", "MORE APPS", UiLayout::at({0.5f, 0.82f}, {340, 110}), palette::kCool, 46,
         palette::kText, "MoreApps");
  // Escape on the main panel asks to leave.
  button("ExitBtn", "EXIT", UiLayout::at({0.5f, 0.82f}, {340, 110}, {380, 0}), palette::kDanger, 46,
         palette::kText, "OnExitPressed")
      .getComponent<Button>()
      ->cancel = true;
  return bg;
}

// The settings button sits with the main panel's buttons and goes with them; the panel is its own canvas.
void buildSettingsButton(GameObject& canvas, Menu& menu) {
  // The panel must come back with its SettingsPanel component already attached, because the
  // binding below dereferences it without a check.
  GameObject& panel = addSettingsPanel(canvas.world());
  GameObject& b =
      makeButton(canvas, "SettingsBtn", "SETTINGS", UiLayout::at({0, 0}, {300, 100}, {40, 40}, {0, 0}),
                 palette::kCool, 40, palette::kText);
  b.getComponent<Button>()->bind(*panel.getComponent<SettingsPanel>(), "Open");
  // The button takes the same corner, 40 by 40 in, as the back button of the other panels. Being
  // in this list lets it go away with the main panel and leave that corner free.
  menu.menuBtns.push_back(&b);
}

GameObject& buildWallet(GameObject& canvas, Menu& menu) {
  GameObject& box = makePanel(canvas, "WalletBox", UiLayout::at({1, 0}, {330, 90}, {-40, 40}, {1, 0}),
                              {0.03f, 0.03f, 0.08f, 0.85f}, 45);
  box.getComponent<Image>()->outline = {palette::kAccent.r, palette::kAccent.g, palette::kAccent.b, 0.8f};
  frontend::makeCoin(box, "Coin", UiLayout::at({0, 0.5f}, {66, 66}, {14, 0}, {0, 0.5f}));
  // The menu keeps the text component itself, so the amount can be rewritten without searching for
  // it. The string given here is just the text it starts with.
  menu.Wallet =
      makeText(box, "Wallet", "$ 100", UiLayout::at({0.5f, 0.5f}, {230, 70}, {36, 0}), 48, palette::kAccent)
          .getComponent<Text>();
  return box;
}

// Each mission is two objects in the same place: a face with the artwork and, created after it and
// so drawn over it, a glass button carrying the lock. Only the buttons are handed to
// MissionSelection. A press sends the mission number to the menu as text, "1" to "4".
GameObject& buildMissionPanel(GameObject& canvas, Menu& menu) {
  GameObject& panel = menu::makeScreen(canvas, "MissionSelection", "CHOOSE A MISSION");
  auto& unlocks = panel.addComponent<MissionSelection>();
  for (int m = 1; m <= 4; ++m) {
    const Mission& info = kMissions[m - 1];
    // Subtracting 2.5 centres four cards around the middle: their offsets are -630, -210, 210 and
    // 630. At 380 wide and 420 apart, they have 40 between them.
    const UiLayout at = UiLayout::at({0.5f, 0.55f}, {380, 560}, {(static_cast<float>(m) - 2.5f) * 420, 0});
    // The face is drawn under a clear button, so that the button's lock overlay can cover all of it.
    GameObject& face = makePanel(panel, "MissionCard" + std::to_string(m), at, palette::kPanelLight, 36);
    face.getComponent<Image>()->outline = info.color;
    GameObject& emblem =
        frontend::makeCircle(face, "Emblem", UiLayout::at({0.5f, 0.34f}, {190, 190}), info.color);
    makeText(emblem, "Number", std::to_string(m), UiLayout::fill(), 120, palette::kText);
    makeText(face, "Label", "MISSION " + std::to_string(m), UiLayout::at({0.5f, 0.66f}, {360, 60}), 46,
             palette::kAccent);
    makeText(face, "Name", info.name, UiLayout::at({0.5f, 0.76f}, {360, 50}), 38, palette::kText);
    // For mission 3 this is 11, giving the label "LEVELS 11-15" and the lock hint "REACH LEVEL
    // 10". For mission 1 the hint would name level 0, so it reads "LOCKED" instead.
    const int first = (m - 1) * kLevelsPerMission + 1;
    makeText(face, "Levels",
             "LEVELS " + std::to_string(first) + "-" + std::to_string(first + kLevelsPerMission - 1),
             UiLayout::at({0.5f, 0.86f}, {360, 40}), 30, palette::kMuted);

    GameObject& button = frontend::makeGlassButton(panel, "Mission" + std::to_string(m), at);
    Button* b = button.getComponent<Button>();
    // Starts closed, in step with the lock overlay below, which starts visible. Opening a mission
    // takes both changes: the button made interactable and the overlay hidden.
    b->interactable = false;
    b->bind(menu, "OnMissionPressed", std::to_string(m));
    GameObject& lock = makePanel(button, "Lock", UiLayout::fill(), {0.02f, 0.02f, 0.05f, 0.9f}, 36);
    GameObject& padlock =
        makePanel(lock, "Padlock", UiLayout::at({0.5f, 0.34f}, {150, 150}), {0, 0, 0, 0}, 0);
    padlock.getComponent<Image>()->icon = "lock";
    // The next mission opens once the highest unlocked level reaches its first multiple of five.
    makeText(lock, "Hint", m == 1 ? "LOCKED" : "REACH LEVEL " + std::to_string(first - 1),
             UiLayout::at({0.5f, 0.56f}, {360, 50}), 36, palette::kText);
    // Pushed in mission order, so mission m sits at index m - 1.
    unlocks.levelsContent.push_back(&button);
  }
  menu::makeBackButton(panel).getComponent<Button>()->bind(menu, "OnBackBtnPressed", "MissionSelection");
  return panel;
}

// A level button: its first child is the newest-level marker, its second the lock overlay.
GameObject& makeLevelButton(GameObject& page, LevelIndex& levels, int level, int column) {
  // Columns count from 0, so subtracting 2 puts the third in the middle and the outer two at -540
  // and 540. With buttons 230 wide the row spans 1310, inside the 1400 of its parent.
  const UiLayout at = UiLayout::at({0.5f, 0.5f}, {230, 230}, {(static_cast<float>(column) - 2) * 270, 0});
  GameObject& button = makeButton(page, "Level" + std::to_string(level), "", at, palette::kAccent);
  button.getComponent<Image>()->cornerRadius = 40;
  Button* b = button.getComponent<Button>();
  b->interactable = false;
  // The number sent is the level's place in the whole game, not in its mission: the first button
  // of mission 2 sends "6".
  b->bind(levels, "LevelSelect", std::to_string(level));

  // The marker has to be created before the lock, and both before the number, to keep the child
  // positions promised above. A new child belongs after them.
  GameObject& marker = makePanel(button, "NewMarker", UiLayout::at({0.5f, 0}, {150, 56}, {0, -20}, {0.5f, 0}),
                                 palette::kDanger, 28);
  marker.getComponent<Image>()->outline = {1, 1, 1, 0.9f};
  makeText(marker, "Label", "NEW", UiLayout::fill(), 36, palette::kText);
  marker.setActive(false);

  GameObject& lock = makePanel(button, "Lock", UiLayout::fill(), {0.12f, 0.12f, 0.16f, 0.94f}, 40);
  GameObject& padlock = makePanel(lock, "Padlock", UiLayout::at({0.82f, 0.16f}, {50, 50}), {0, 0, 0, 0}, 0);
  padlock.getComponent<Image>()->icon = "lock";
  // A level opens when the one before it is beaten; the first level of a mission's page says so too.
  if (level > 1)
    makeText(lock, "Hint", "BEAT LEVEL " + std::to_string(level - 1),
             UiLayout::at({0.5f, 1}, {220, 40}, {0, -18}, {0.5f, 1}), 28, palette::kText);

  // Added last rather than passed to makeButton, so it does not take the marker's or the lock's
  // child position. It also draws over the lock overlay, which keeps the number of a locked level
  // readable, with the padlock out of its way in the corner.
  makeText(button, "Label", std::to_string(level), UiLayout::at({0.5f, 0.42f}, {200, 130}), 110,
           palette::kInk)
      .getComponent<Text>()
      ->shadow = false;
  return button;
}

// Builds one page per mission and hands each to the menu field for that mission, while the buttons
// of all pages go into one flat list in LevelIndex, where level n sits at index n - 1.
GameObject& buildLevelPanel(GameObject& canvas, Menu& menu) {
  GameObject& panel = menu::makeScreen(canvas, "LevelSelection", "CHOOSE A LEVEL");
  auto& levels = panel.addComponent<LevelIndex>();
  // Pointers to the menu's four separate fields let the loop below fill them by index. They must
  // stand in mission order, or a mission would open another one's page.
  Ref<GameObject>* pageFields[] = {&menu.Mission1, &menu.Mission2, &menu.Mission3, &menu.Mission4};
  std::vector<Ref<GameObject>> pages;
  for (int m = 1; m <= 4; ++m) {
    GameObject& page = makePanel(panel, "Page" + std::to_string(m), UiLayout::at({0.5f, 0.55f}, {1500, 560}),
                                 palette::kPanel, 40);
    page.getComponent<Image>()->outline = kMissions[m - 1].color;
    makeText(page, "Title", "MISSION " + std::to_string(m) + "  -  " + kMissions[m - 1].name,
             UiLayout::at({0.5f, 0}, {1400, 80}, {0, 40}, {0.5f, 0}), 58, palette::kText);
    GameObject& row = makePanel(page, "Row", UiLayout::at({0.5f, 0.58f}, {1400, 260}), {0, 0, 0, 0}, 0);
    // Mission 2 with c = 0 gives level 6, and mission 4 with c = 4 gives level 20.
    for (int c = 0; c < kLevelsPerMission; ++c)
      levels.levels.push_back(&makeLevelButton(row, levels, (m - 1) * kLevelsPerMission + c + 1, c));
    page.setActive(false);
    *pageFields[m - 1] = &page;
    pages.push_back(&page);
  }
  // The menu shows a mission's page and never hides one; the pages share a place on screen, so leaving
  // the panel puts the shown page away before the menu switches back.
  Ref<Menu> menuRef(&menu);
  // The lambda runs long after this function has returned, so it holds its own copies of the
  // references, not the locals. Each is tested before use in case its object is gone by then.
  menu::makeBackButton(panel).getComponent<Button>()->bind([menuRef, pages] {
    // Nothing here records which page was opened, so every page is hidden; for those already
    // hidden this changes nothing.
    for (auto& page : pages)
      if (page) page->setActive(false);
    if (menuRef) menuRef->OnBackBtnPressed("LevelSelection");
  });
  return panel;
}

// Built by hand instead of through makeScreen: it needs a darker sheet, a dialog box in place of a
// page heading, and a press blocker so that the buttons behind the question cannot be used.
GameObject& buildExitScreen(GameObject& canvas, Menu& menu) {
  GameObject& screen = makePanel(canvas, "ExitScreen", UiLayout::fill(), {0, 0, 0, 0.7f}, 0);
  frontend::blockPresses(screen, UiLayout::fill());
  frontend::toScreenEdges(screen);
  GameObject& box =
      makePanel(screen, "Dialog", UiLayout::at({0.5f, 0.5f}, {900, 480}), palette::kPanelLight, 40);
  box.getComponent<Image>()->outline = {1, 1, 1, 0.3f};
  makeText(box, "Question", "LEAVING ALREADY?", UiLayout::at({0.5f, 0.22f}, {850, 100}), 72,
           palette::kAccent);
  makeText(box, "Detail", "The street will still be here.", UiLayout::at({0.5f, 0.45f}, {850, 60}), 40,
           palette::kMuted);
  makeButton(box, "YesBtn", "YES", UiLayout::at({0.5f, 0.76f}, {300, 110}, {-180, 0}), palette::kDanger, 52,
             palette::kText)
      .getComponent<Button>()
      ->bind(menu, "OnExitYes");
  Button& no = *makeButton(box, "NoBtn", "NO", UiLayout::at({0.5f, 0.76f}, {300, 110}, {180, 0}),
                           palette::kGo, 52, palette::kText)
                    .getComponent<Button>();
  no.bind(menu, "OnExitNo");
  no.cancel = no.preferredFocus = true;  // staying is the safe answer
  screen.setActive(false);
  return screen;
}

// The overlay is returned still active, unlike the exit screen, so it is up until something else
// hides it.
GameObject& buildLoadingOverlay(GameObject& canvas, Menu& menu) {
  GameObject& overlay = makePanel(canvas, "LoadingPanel", UiLayout::fill(), {0.03f, 0.03f, 0.08f, 0.94f}, 0);
  // Nothing under the overlay can be pressed while it is up.
  frontend::blockPresses(overlay, UiLayout::fill());
  frontend::toScreenEdges(overlay);
  makeText(overlay, "Heading", "LOADING", UiLayout::at({0.5f, 0.42f}, {1000, 110}), 90, palette::kAccent);
  // makeLoadingBlock reports the two parts it creates through these pointers, so they can be given
  // to the menu only after the call.
  Image* fill = nullptr;
  Text* percent = nullptr;
  frontend::makeLoadingBlock(overlay, UiLayout::at({0.5f, 0.55f}, {900, 40}), &fill, &percent);
  menu.loadingBar = fill;
  menu.loadingText = percent;
  return overlay;
}

}  // namespace

// Creation order is also drawing order here, with later children of the canvas over earlier ones:
// backdrop, street picture, main panel, selection panels, wallet, exit question, loading overlay.
// Moving a call changes what covers what.
void buildMenuScene(World& world) {
  GameObject& canvas = makeCanvas(world, "MenuCanvas");
  auto& menu = canvas.addComponent<Menu>();
  frontend::makeBackdrop(canvas);
  // Over the drawn skyline, the street itself, drawn once in 3D when the menu first shows.
  GameObject& street = world.createObject("Street", &canvas);
  street.addComponent<RawImage>().layout = UiLayout::fill();
  frontend::toScreenEdges(street);
  auto& shot = street.addComponent<Snapshot>();
  shot.stage = streetStage();
  shot.resolution = 0.75f;  // a backdrop under the menu: a little soft costs nothing to the eye
  menu.menuBG = &buildMainPanel(canvas, menu);
  buildSettingsButton(canvas, menu);
  // Built before the fighter panel, which needs it: every fighter card keeps a reference to the
  // mission screen.
  GameObject& missions = buildMissionPanel(canvas, menu);
  GameObject& levels = buildLevelPanel(canvas, menu);
  menu.MissionSelectionScreen = &missions;
  menu.LevelSelectionScreen = &levels;
  menu.PlayerSelectionScreen = &menu::buildFighterPanel(canvas, menu, missions);
  // Comes after the selection panels so that the balance stays visible over them, and before the
  // exit question and the loading overlay so that those cover it.
  buildWallet(canvas, menu);
  menu.exitScreen = &buildExitScreen(canvas, menu);
  menu.loadingPanel = &buildLoadingOverlay(canvas, menu);
  GameObject& sound = world.createObject("ClickSound", &canvas);
  menu.ButtonClickSound = &sound.addComponent<AudioSource>("click");
}

}  // namespace rumble::content
