/*
 * Builds the settings canvas as a dimming backdrop with two boxes over it, the general settings
 * and the controls page, and hands their text and bar pointers to one SettingsPanel component.
 * That component is added first, since the buttons are bound to it by operation name while the
 * boxes are built. Value texts start empty and are left for the component to fill. Row offsets are
 * measured from a box's centre, with y growing downward. The controls page starts hidden, and so
 * does the whole canvas, which is returned to the caller.
 */
#include "content/settings_panel.h"

#include "content/frontend_widgets.h"
#include "content/ui_kit.h"

namespace rumble::content {

namespace {

struct Row {
  GameObject* minus = nullptr;
  GameObject* plus = nullptr;
  Text* value = nullptr;
  Image* bar = nullptr;
};

constexpr float kRowLeft = -470;  // label column, from the box's centre
constexpr float kControlX = 230;  // centre of the control column
constexpr Vec2 kBoxSize{1180, 1000};

// One page of the panel: the box in the middle of the screen with its title along the top.
GameObject& pageBox(GameObject& root, const char* name, const char* title) {
  GameObject& box = makePanel(root, name, UiLayout::at({0.5f, 0.5f}, kBoxSize), palette::kPanel, 36);
  box.getComponent<Image>()->outline = {1, 1, 1, 0.12f};
  makeText(box, "Title", title, UiLayout::at({0.5f, 0}, {800, 110}, {0, 40}, {0.5f, 0}), 72,
           palette::kAccent);
  return box;
}

// The text is 380 wide and placed by its centre, hence the 190: its left edge lands at -470 and
// its right at -90, short of the controls, which begin at -68.
void label(GameObject& box, const char* name, const char* text, float y) {
  makeText(box, name, text, UiLayout::at({0.5f, 0.5f}, {380, 80}, {kRowLeft + 190, y}), 44, palette::kText,
           TextAlign::Left);
}

// "-" [bar with value] "+"
Row volumeRow(GameObject& box, SettingsPanel& panel, const char* name, const char* text, float y,
              const char* downOp, const char* upOp) {
  Row r;
  // The joined name is a temporary that lives until this call returns, so label may use the
  // pointer but must not keep it.
  label(box, (std::string(name) + "Label").c_str(), text, y);
  GameObject& minus = makeButton(box, std::string(name) + "Down", "",
                                 UiLayout::at({0.5f, 0.5f}, {96, 96}, {kControlX - 250, y}), palette::kCool);
  minus.getComponent<Image>()->icon = "arrow_left";
  // Half of the button's 96, which rounds the square into a circle.
  minus.getComponent<Image>()->cornerRadius = 48;
  minus.getComponent<Button>()->bind(panel, downOp);
  GameObject& plus = makeButton(box, std::string(name) + "Up", "",
                                UiLayout::at({0.5f, 0.5f}, {96, 96}, {kControlX + 250, y}), palette::kCool);
  plus.getComponent<Image>()->icon = "arrow_right";
  plus.getComponent<Image>()->cornerRadius = 48;
  plus.getComponent<Button>()->bind(panel, upOp);
  GameObject& bar = makeBar(box, std::string(name) + "Bar",
                            UiLayout::at({0.5f, 0.5f}, {360, 56}, {kControlX, y}), palette::kAccent);
  // Relies on makeBar naming the filled part "Fill"; the result is used without a check, so the
  // two names must change together.
  r.bar = bar.findChild("Fill")->getComponent<Image>();
  r.value = makeText(bar, "Value", "", UiLayout::fill(), 36, palette::kText).getComponent<Text>();
  r.minus = &minus;
  r.plus = &plus;
  return r;
}

// Makes a button as wide as a whole volume row: 596 is the 500 between the arrows' centres plus 96
// for their outer halves, so both kinds of row span -68 to 528. The caller gets the button's text,
// still empty, to store or fill.
Text* toggleRow(GameObject& box, SettingsPanel& panel, const char* name, const char* text, float y,
                const char* op) {
  label(box, (std::string(name) + "Label").c_str(), text, y);
  GameObject& b =
      makeButton(box, std::string(name) + "Btn", "", UiLayout::at({0.5f, 0.5f}, {596, 96}, {kControlX, y}),
                 palette::kPanelLight, 40, palette::kText);
  b.getComponent<Image>()->outline = {1, 1, 1, 0.25f};
  b.getComponent<Button>()->bind(panel, op);
  return makeText(b, "Label", "", UiLayout::fill(), 40, palette::kAccent).getComponent<Text>();
}

// The controls page: in place of the settings' box, one row per action the player may rebind, its keys
// and its pad buttons each a button that waits for the new one, a line that says what happened, and
// RESET and BACK.
void addControlsPage(GameObject& root, SettingsPanel& panel) {
  GameObject& page = pageBox(root, "Controls", "CONTROLS");
  // Cells are 50 high on a step of 55, leaving 5 between rows. Across, the columns run from -550
  // to -190, -170 to 170 and 205 to 545, inside the box's 590.
  constexpr float kLabelX = -370, kKeyX = 0, kPadX = 375, kTop = -280, kStep = 55;
  constexpr Vec2 kCell{340, 50};
  makeText(page, "KeyboardHeader", "Keyboard", UiLayout::at({0.5f, 0.5f}, {340, 44}, {kKeyX, kTop - 50}), 32,
           palette::kMuted);
  makeText(page, "PadHeader", "Pad", UiLayout::at({0.5f, 0.5f}, {340, 44}, {kPadX, kTop - 50}), 32,
           palette::kMuted);
  float y = kTop;
  for (const std::string& action : Bindings::remappable()) {
    makeText(page, action + "Label", Bindings::title(action),
             UiLayout::at({0.5f, 0.5f}, {360, kCell.y}, {kLabelX, y}), 34, palette::kText, TextAlign::Left);
    SettingsPanel::ControlRow row;
    row.action = action;
    for (bool pad : {false, true}) {
      GameObject& cell = makeButton(page, action + (pad ? "Pad" : "Key"), "",
                                    UiLayout::at({0.5f, 0.5f}, kCell, {pad ? kPadX : kKeyX, y}),
                                    palette::kPanelLight, 32, palette::kText);
      cell.getComponent<Image>()->outline = {1, 1, 1, 0.25f};
      cell.getComponent<Image>()->cornerRadius = 14;
      // The action travels with the binding, so two operations serve all the rows.
      cell.getComponent<Button>()->bind(panel, pad ? "ChangePad" : "ChangeKey", action);
      Text* value = makeText(cell, "Label", "", UiLayout::fill(), 32, palette::kAccent).getComponent<Text>();
      (pad ? row.pad : row.key) = value;
    }
    panel.controlRows.push_back(std::move(row));
    y += kStep;
  }
  // After the loop y is one step past the last row, so the message moves down as actions are
  // added. The buttons below begin at 392: eleven rows still fit, with the message ending at 357,
  // while a twelfth would push its end to 412 and into them.
  panel.controlsMessage =
      makeText(page, "Message", "", UiLayout::at({0.5f, 0.5f}, {1080, 44}, {0, y + 10}), 30, palette::kText)
          .getComponent<Text>();
  GameObject& reset =
      makeButton(page, "ResetBtn", "RESET", UiLayout::at({0.5f, 1}, {300, 84}, {-200, -24}, {0.5f, 1}),
                 palette::kDanger, 40, palette::kText);
  reset.getComponent<Button>()->bind(panel, "ResetControls");
  GameObject& back =
      makeButton(page, "BackBtn", "BACK", UiLayout::at({0.5f, 1}, {300, 84}, {200, -24}, {0.5f, 1}),
                 palette::kGo, 40, palette::kText);
  back.getComponent<Button>()->bind(panel, "ShowGeneral");
  back.getComponent<Button>()->cancel = true;
  page.setActive(false);
  panel.controlsPage = &page;
}

}  // namespace

GameObject& addSettingsPanel(World& world) {
  GameObject& root = makeCanvas(world, kSettingsPanelName, 50);
  auto& panel = root.addComponent<SettingsPanel>();

  // The backdrop dims the screen below and takes every press that misses the panel's own buttons.
  GameObject& backdrop = makePanel(root, "Backdrop", UiLayout::fill(), {0, 0, 0, 0.62f}, 0);
  backdrop.addComponent<Button>().layout = UiLayout::fill();
  backdrop.getComponent<Button>()->pressedColor = {1, 1, 1, 1};
  backdrop.getComponent<Button>()->bind(panel, "CancelCapture");
  frontend::toScreenEdges(backdrop);  // a wide phone's sides are dimmed and taken too

  GameObject& box = pageBox(root, "Box", "SETTINGS");

  // Six rows between the title and the DONE button, which sits clear below the last one.
  Row music = volumeRow(box, panel, "Music", "Music", -270, "MusicDown", "MusicUp");
  // Rows are 110 apart and 96 high. The last, at 280, ends at 328 and DONE begins at 364, so
  // another row needs a taller box or a smaller step.
  Row effects = volumeRow(box, panel, "Effects", "Effects", -160, "EffectsDown", "EffectsUp");
  panel.musicValue = music.value;
  panel.musicBar = music.bar;
  panel.effectsValue = effects.value;
  panel.effectsBar = effects.bar;
  panel.fullscreenValue = toggleRow(box, panel, "Fullscreen", "Full screen", -50, "ToggleFullscreen");
  panel.qualityValue = toggleRow(box, panel, "Quality", "Quality", 60, "ToggleQuality");
  panel.frameCapValue = toggleRow(box, panel, "FrameCap", "Frame rate", 170, "ToggleFrameCap");
  // Opens the controls page instead of switching a value, so its caption is set once here and no
  // pointer is kept in the panel.
  toggleRow(box, panel, "Controls", "Controls", 280, "ShowControls")->text = "CHANGE KEYS";
  panel.generalPage = &box;
  addControlsPage(root, panel);

  GameObject& done =
      makeButton(box, "DoneBtn", "DONE", UiLayout::at({0.5f, 1}, {360, 100}, {0, -36}, {0.5f, 1}),
                 palette::kGo, 44, palette::kText);
  done.getComponent<Button>()->bind(panel, "Close");
  done.getComponent<Button>()->cancel = true;

  root.setActive(false);
  return root;
}

}  // namespace rumble::content
