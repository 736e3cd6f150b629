// The level's HUD: bars, counters and the mini-map, the touch controls with the combat buttons, the
// instruction panel, the pause and end screens, and the level's sounds.
#include "content/frontend_widgets.h"
#include "content/level_parts.h"
#include "content/settings_panel.h"
#include "content/ui_kit.h"
#include "game/level/attack_gauge.h"
#include "game/level/control_hints.h"
#include "game/level/end_screen_texts.h"
#include "game/level/impact.h"
#include "game/level/lift_prompt.h"
#include "platform/audio.h"
#include "platform/input.h"

namespace rumble::content {
namespace {

using namespace palette;

AudioSource& sound(GameObject& sounds, const char* name, const char* clip, bool loop = false,
                   bool music = false) {
  return sounds.world().createObject(name, &sounds).addComponent<AudioSource>(clip, loop, music);
}

void bind(GameObject& button, Hudscript& hud, const char* op) {
  button.getComponent<Button>()->bind(hud, op);
}

// A round button with an icon, or with a label where `icon` is empty.
GameObject& roundButton(GameObject& parent, const char* name, const char* icon, const char* label,
                        Vec2 offset, float size, Color c) {
  GameObject& b = makeButton(parent, name, label, UiLayout::at({1, 1}, {size, size}, offset, {1, 1}), c,
                             size * 0.22f, kText);
  auto* img = b.getComponent<Image>();
  img->cornerRadius = size / 2;
  img->icon = icon;
  return b;
}

// A dimmed full-screen panel with a card in the middle: a title, a line under it and a row of buttons.
// A button of an end screen: its label and the operation it calls, on the HUD unless `target` is given.
struct EndButton {
  const char* label;
  const char* op;
  Component* target = nullptr;
};

GameObject& endScreen(GameObject& canvas, const char* name, const char* title, const char* line, Color accent,
                      Hudscript& hud, std::vector<EndButton> buttons) {
  GameObject& screen = makePanel(canvas, name, UiLayout::fill(), {0, 0, 0, 0.6f}, 0);
  frontend::blockPresses(screen, UiLayout::fill());
  frontend::toScreenEdges(screen);
  GameObject& card = makePanel(screen, "Card", UiLayout::at({0.5f, 0.5f}, {1000, 560}), kPanel, 36);
  card.getComponent<Image>()->outline = accent;
  makeText(card, "Title", title, UiLayout::at({0.5f, 0}, {900, 120}, {0, 50}, {0.5f, 0}), 92, accent);
  makeText(card, "Line", line, UiLayout::at({0.5f, 0}, {900, 60}, {0, 190}, {0.5f, 0}), 40, kMuted);
  // Four buttons share the card's width more tightly than two or three.
  const float width = buttons.size() > 3 ? 210 : 260, gap = buttons.size() > 3 ? 30 : 40;
  const float total = buttons.size() * width + (buttons.size() - 1) * gap;
  float x = -total / 2 + width / 2;
  for (const EndButton& eb : buttons) {
    const std::string op = eb.op;
    const bool primary = op == "OnNextPressed" || op == "OnResumePressed";
    GameObject& b = makeButton(card, std::string(eb.label) + "Btn", eb.label,
                               UiLayout::at({0.5f, 1}, {width, 110}, {x, -60}, {0.5f, 1}),
                               primary ? kGo : kCool, 42, kText);
    Button& button = *b.getComponent<Button>();
    button.bind(eb.target ? *eb.target : hud, op);
    // Resume is where a paused player starts, and what Escape or the pad's B do.
    if (op == "OnResumePressed") button.cancel = button.preferredFocus = true;
    x += width + gap;
  }
  screen.setActive(false);
  return screen;
}

// The key and pad hints that stand in for the touch controls while those step aside: the fighting keys
// in the controls' corner, moving, running and pausing in the stick's.
void buildControlHints(GameObject& gameplay, Hudscript& hud, GameObject& special) {
  GameObject& holder = gameplay.world().createObject("ControlHints", &gameplay);
  auto& hints = holder.addComponent<ControlHints>();
  GameObject& row = gameplay.world().createObject("Keys", &holder);
  hints.row = &row;
  struct Slot {
    const char* action;
    const char* label;
    GameObject* button;
    float x;   // 0 the stick's side, 1 the buttons' side
    int line;  // from the bottom
  };
  const Slot slots[] = {{action::kPunch, "PUNCH", hud.punchBtn.get(), 1, 0},
                        {action::kKick, "KICK", hud.kickBtn.get(), 1, 1},
                        {action::kSpecial, "SPECIAL", &special, 1, 2},
                        {action::kLift, "LIFT A CAR", hud.LiftBtn.get(), 1, 3},
                        {action::kThrow, "THROW IT", hud.ThrowBtn.get(), 1, 3},
                        {action::kMove, "MOVE", nullptr, 0, 2},
                        {action::kRun, "RUN", nullptr, 0, 1},
                        {action::kPause, "PAUSE", nullptr, 0, 0}};
  for (const Slot& slot : slots) {
    const Vec2 corner{slot.x, 1};
    const float up = -40 - 74.0f * static_cast<float>(slot.line);
    GameObject& hint = makePanel(row, std::string(slot.action) + "Hint",
                                 UiLayout::at(corner, {480, 62}, {slot.x > 0 ? -40.0f : 40.0f, up}, corner),
                                 {0, 0, 0, 0}, 0);
    // The key cap sits at the outer edge, its name beside it.
    const Vec2 edge{slot.x, 0.5f};
    GameObject& cap =
        makePanel(hint, "Key", UiLayout::at(edge, {170, 58}, {}, edge), {0.05f, 0.05f, 0.08f, 0.9f}, 14);
    cap.getComponent<Image>()->outline = {1, 1, 1, 0.5f};
    Text* key = makeText(cap, "Label", "", UiLayout::fill({6, 4}), 30, kText).getComponent<Text>();
    makeText(hint, "Name", slot.label,
             UiLayout::at(edge, {290, 50}, {slot.x > 0 ? -186.0f : 186.0f, 0}, edge), 30, kText,
             slot.x > 0 ? TextAlign::Right : TextAlign::Left);
    hints.hints.push_back({slot.action, &hint, key, slot.button});
  }
  row.setActive(false);
}

}  // namespace

HudParts buildHud(World& world) {
  HudParts parts;
  GameObject& canvas = makeCanvas(world, "HUD", 10);
  Hudscript& hud = canvas.addComponent<Hudscript>();
  parts.hud = &hud;

  GameObject& sounds = world.createObject("Sounds", &canvas);
  hud.completeSound = &sound(sounds, "Complete", "complete");
  hud.failedSound = &sound(sounds, "Failed", "failed");
  hud.rewardSound = &sound(sounds, "Reward", "reward");
  hud.hitSound = &sound(sounds, "Hit", "hit");
  hud.clockTickingSound = &sound(sounds, "ClockTick", "clock_tick");
  hud.heartBeatSound = &sound(sounds, "Heartbeat", "heartbeat", true);
  hud.buttonClickedSound = &sound(sounds, "Click", "click");
  AudioSource& music = sound(sounds, "Music", "music_gameplay", true, true);
  music.playOnAwake = true;
  music.volume = 0.6f;
  hud.gameplaySound = &music;

  // In-level screen: bars, counter, map and pause. Shown when the instructions end.
  GameObject& gameplay = world.createObject("GameplayUI", &canvas);
  hud.gameplayUI = &gameplay;
  makeText(gameplay, "HealthLabel", "HEALTH", UiLayout::at({0, 0}, {300, 40}, {44, 28}, {0, 0}), 30, kMuted,
           TextAlign::Left);
  GameObject& healthBar =
      makeBar(gameplay, "HealthBar", UiLayout::at({0, 0}, {560, 44}, {40, 68}, {0, 0}), kDanger);
  hud.PlayerHealthBar = healthBar.findChild("Fill")->getComponent<Image>();
  makeText(gameplay, "TimeLabel", "TIME", UiLayout::at({0.5f, 0}, {300, 40}, {0, 28}, {0.5f, 0}), 30, kMuted);
  GameObject& timeBar =
      makeBar(gameplay, "TimeBar", UiLayout::at({0.5f, 0}, {620, 34}, {0, 72}, {0.5f, 0}), kAccent);
  hud.timeBar = timeBar.findChild("Fill")->getComponent<Image>();
  hud.No_of_enemies =
      makeText(gameplay, "EnemyCounter", "Enemies: 0/0", UiLayout::at({1, 0}, {420, 60}, {-170, 40}, {1, 0}),
               44, kText, TextAlign::Right)
          .getComponent<Text>();
  GameObject& pause = roundButton(gameplay, "PauseBtn", "pause", "", {0, 0}, 110, kPanelLight);
  pause.getComponent<Image>()->layout = pause.getComponent<Button>()->layout =
      UiLayout::at({1, 0}, {110, 110}, {-36, 30}, {1, 0});
  bind(pause, hud, "Paused");
  GameObject& mapFrame = makePanel(
      gameplay, "MiniMapFrame", UiLayout::at({1, 0}, {320, 320}, {-36, 160}, {1, 0}), {0, 0, 0, 0.45f}, 160);
  auto& map = world.createObject("MiniMap", &mapFrame).addComponent<MiniMap>();
  map.layout = UiLayout::fill({10, 10});
  map.range = 35;
  parts.miniMap = &map;

  // A landed blow's floating number, and the count of the fighter's chained blows.
  auto& feedback = canvas.addComponent<BlowFeedback>();
  feedback.numbers = &world.createObject("DamageNumbers", &gameplay);
  feedback.comboText =
      makeText(gameplay, "Combo", "", UiLayout::at({1, 0.5f}, {560, 90}, {-70, -40}, {1, 0.5f}), 64, kAccent,
               TextAlign::Right)
          .getComponent<Text>();

  // The coin text stays up over the end screens, where it shows the level's takings.
  GameObject& coins = world.createObject("CoinBox", &canvas);
  frontend::makeCoin(coins, "Coin", UiLayout::at({0, 0}, {56, 56}, {44, 130}, {0, 0}));
  hud.rewardText = makeText(coins, "Coins", "0", UiLayout::at({0, 0}, {300, 60}, {112, 128}, {0, 0}), 46,
                            kAccent, TextAlign::Left)
                       .getComponent<Text>();
  Text* coinCaption =
      makeText(coins, "Caption", EndScreenTexts::kEarnedCaption,
               UiLayout::at({0, 0}, {400, 34}, {44, 190}, {0, 0}), 26, kMuted, TextAlign::Left)
          .getComponent<Text>();

  // Touch controls: the stick and the action buttons. Shown when the instructions end.
  GameObject& touch = world.createObject("TouchControls", &canvas);
  parts.touch = &touch.addComponent<TouchControls>();
  hud.touchControlsUI = &touch;
  GameObject& stickObject = world.createObject("Joystick", &touch);
  auto& stick = stickObject.addComponent<Joystick>();
  stick.layout = UiLayout::at({0, 1}, {330, 330}, {90, -80}, {0, 1});
  stick.color = {1, 1, 1, 0.35f};
  parts.joystick = &stick;
  GameObject& punch = roundButton(touch, "PunchBtn", "fist", "", {-80, -90}, 210, kDanger);
  bind(punch, hud, "OnPunchPress");
  hud.punchBtn = &punch;
  GameObject& kick = roundButton(touch, "KickBtn", "", "KICK", {-330, -70}, 170, kCool);
  bind(kick, hud, "OnKickPressed");
  hud.kickBtn = &kick;
  GameObject& special = roundButton(touch, "SpecialBtn", "star", "", {-110, -330}, 160, kAccent);
  bind(special, hud, "OnSpecialAttackPressed");
  // The cover lies over the special button and takes its presses while the attack recharges.
  GameObject& coverObject = world.createObject("Cover", &special);
  auto& cover = coverObject.addComponent<Image>(Color{0.05f, 0.05f, 0.08f, 0.75f});
  cover.layout = UiLayout::fill();
  cover.cornerRadius = 80;
  cover.filled = true;
  cover.fillMethod = FillMethod::Radial;
  coverObject.addComponent<Button>().layout = UiLayout::fill();
  coverObject.setActive(false);
  special.addComponent<SpecialAttackLoading>().loadingCover = &cover;
  GameObject& lift = roundButton(touch, "LiftBtn", "", "LIFT", {-560, -70}, 160, kGo);
  GameObject& toss = roundButton(touch, "ThrowBtn", "", "THROW", {-560, -70}, 160, kDanger);
  // The lift and throw operations come with the car lifting; the buttons are bound once they exist.
  if (hud.type().findOp("OnLiftingPressed")) bind(lift, hud, "OnLiftingPressed");
  if (hud.type().findOp("OnThrowPressed")) bind(toss, hud, "OnThrowPressed");
  hud.LiftBtn = &lift;
  // Over the car in reach, the key or button that lifts it.
  {
    GameObject& pin = makePanel(gameplay, "LiftPrompt", UiLayout::at({0.5f, 0.5f}, {250, 70}), kPanel, 35);
    pin.getComponent<Image>()->outline = kGo;
    auto& anchor = pin.addComponent<WorldAnchor>();
    auto& prompt = canvas.addComponent<LiftPrompt>();
    prompt.prompt = &anchor;
    prompt.label = makeText(pin, "Label", "LIFT", UiLayout::fill(), 34, kText).getComponent<Text>();
  }
  hud.ThrowBtn = &toss;
  lift.setActive(false);
  toss.setActive(false);

  buildControlHints(gameplay, hud, special);

  // Instruction panel: shown first; the in-level screen and the controls wait for it.
  GameObject& panel = makePanel(canvas, "InstructionPanel",
                                UiLayout::at({0.5f, 1}, {1360, 300}, {0, -70}, {0.5f, 1}), kPanel, 30);
  panel.getComponent<Image>()->outline = kAccent;
  makeText(panel, "Title", "BRIEFING", UiLayout::at({0.5f, 0}, {1200, 60}, {0, 24}, {0.5f, 0}), 40, kAccent);
  Text& text =
      *makeText(panel, "Text", "", UiLayout::at({0.5f, 0}, {1240, 190}, {0, 90}, {0.5f, 0}), 42, kText)
           .getComponent<Text>();
  Text& skipHint = *makeText(panel, "SkipHint", "", UiLayout::at({1, 1}, {600, 40}, {-30, -16}, {1, 1}), 28,
                             kMuted, TextAlign::Right)
                        .getComponent<Text>();
  GameObject& insObject = world.createObject("Instructions", &canvas);
  auto& ins = insObject.addComponent<instructions>();
  ins.text = &text;
  ins.skipHint = &skipHint;
  // A press on the panel hurries the briefing (Enter or the pad's A press it through the focus).
  auto& hurry = panel.addComponent<Button>();
  hurry.layout = panel.getComponent<Image>()->layout;
  hurry.pressedColor = {1, 1, 1, 1};
  hurry.bind(ins, "Skip");
  ins.gamescreen = &gameplay;
  ins.touchControlsUI = &touch;
  parts.ins = &ins;
  gameplay.setActive(false);
  touch.setActive(false);

  // The settings panel is a canvas of its own, above the HUD; the pause screen opens it.
  auto* settings = addSettingsPanel(world).getComponent<SettingsPanel>();
  hud.pauseScreen = &endScreen(canvas, "PauseScreen", "PAUSED", "Catch your breath.", kCool, hud,
                               {{"Resume", "OnResumePressed"},
                                {"Restart", "OnRestartPressed"},
                                {"Settings", "Open", settings},
                                {"Menu", "OnMenuPressed"}});
  GameObject& complete =
      endScreen(canvas, "LevelComplete", "LEVEL COMPLETE!", "The street is yours.", kGo, hud,
                {{"Next", "OnNextPressed"}, {"Restart", "OnRestartPressed"}, {"Menu", "OnMenuPressed"}});
  // The coin text counts the level's takings once the screen is up.
  auto& entrance = complete.addComponent<ShowEvent>();
  entrance.target = &hud;
  entrance.operation = "UpdateScore";
  entrance.delay = 0.6f;
  hud.levelCompleteScreen = &complete;
  hud.levelFailedScreen =
      &endScreen(canvas, "LevelFailed", "LEVEL FAILED", EndScreenTexts::kKnockedOut, kDanger, hud,
                 {{"Restart", "OnRestartPressed"}, {"Menu", "OnMenuPressed"}});
  // What the numbers are, how the takings add up, and why the level was lost.
  auto& texts = canvas.addComponent<EndScreenTexts>();
  texts.hud = &hud;
  texts.coinCaption = coinCaption;
  GameObject& completeCard = *complete.findChild("Card");
  texts.breakdown = makeText(completeCard, "Breakdown", "",
                             UiLayout::at({0.5f, 0}, {940, 50}, {0, 262}, {0.5f, 0}), 36, kText)
                        .getComponent<Text>();
  texts.wallet = makeText(completeCard, "Wallet", "", UiLayout::at({0.5f, 0}, {940, 50}, {0, 318}, {0.5f, 0}),
                          36, kAccent)
                     .getComponent<Text>();
  texts.failedLine = hud.levelFailedScreen->findChild("Card")->findChild("Line")->getComponent<Text>();
  hud.timesUpScreen = &endScreen(canvas, "TimesUp", "TIME'S UP!", "The clock beat you this time.", kAccent,
                                 hud, {{"Restart", "OnRestartPressed"}, {"Menu", "OnMenuPressed"}});
  return parts;
}

}  // namespace rumble::content
