#pragma once
// The settings panel's behaviour: it edits the engine's options (volumes, full screen, quality, frame
// rate) and, on its controls page, the keys and pad buttons of the player's actions; it saves them to the
// settings file and hands them to whoever applies them (the windowed run). The world's input takes the
// new bindings at once, so every prompt names the new key. Without a windowed run bound, it edits an
// in-memory copy and saves nothing.
//
// Choosing a key: ChangeKey or ChangePad (the action's name as argument) opens a capture; the next key
// or pad button pressed is the action's one key (or pad button). Escape keeps the old one; a key that
// another action holds is refused, with the reason on the page's message line, as is a key for a pad
// binding (and the other way round). Any other press on the panel ends a capture.
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/settings.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace rumble {

class SettingsPanel : public Component {
  RUMBLE_COMPONENT(SettingsPanel)
 public:
  struct Binding {
    Settings* settings = nullptr;  // the live settings, owned by the binder
    std::string path;              // where to save them; empty saves nothing
    std::function<void(const Settings&)> apply;
  };
  static void bind(Binding binding);
  static void unbind();
  // The settings the panel edits now.
  static Settings& current();

  // The value labels the panel keeps up to date, and the bars of the two volumes.
  Ref<Text> musicValue, effectsValue, fullscreenValue, qualityValue, frameCapValue;
  Ref<Image> musicBar, effectsBar;
  // What Open and Close show and hide: the panel's own object unless set.
  Ref<GameObject> panel;
  // The two pages; the controls page's rows, one per remappable action, and its message line.
  Ref<GameObject> generalPage, controlsPage;
  struct ControlRow {
    std::string action;
    Ref<Text> key, pad;
  };
  std::vector<ControlRow> controlRows;
  Ref<Text> controlsMessage;

  void update() override;
  void onDisable() override;
  void Open();
  void Close();
  void MusicDown() { stepVolume(current().musicVolume, -kVolumeStep); }
  void MusicUp() { stepVolume(current().musicVolume, kVolumeStep); }
  void EffectsDown() { stepVolume(current().effectsVolume, -kVolumeStep); }
  void EffectsUp() { stepVolume(current().effectsVolume, kVolumeStep); }
  void ToggleFullscreen();
  void ToggleQuality();
  void ToggleFrameCap();
  void ShowControls();
  void ShowGeneral();
  void ChangeKey(const std::string& action) { startCapture(action, false); }
  void ChangePad(const std::string& action) { startCapture(action, true); }
  void ResetControls();
  // A press beside the panel's buttons (its backdrop): the capture ends as Escape ends it.
  void CancelCapture();
  // The action whose key is being chosen, or empty.
  const std::string& capturing() const { return captureAction_; }

  static void reflect(Reflect<SettingsPanel>& r) {
    r.op("Open", &SettingsPanel::Open)
        .op("Close", &SettingsPanel::Close)
        .op("MusicDown", &SettingsPanel::MusicDown)
        .op("MusicUp", &SettingsPanel::MusicUp)
        .op("EffectsDown", &SettingsPanel::EffectsDown)
        .op("EffectsUp", &SettingsPanel::EffectsUp)
        .op("ToggleFullscreen", &SettingsPanel::ToggleFullscreen)
        .op("ToggleQuality", &SettingsPanel::ToggleQuality)
        .op("ToggleFrameCap", &SettingsPanel::ToggleFrameCap)
        .op("ShowControls", &SettingsPanel::ShowControls)
        .op("ShowGeneral", &SettingsPanel::ShowGeneral)
        .op("ChangeKey", &SettingsPanel::ChangeKey)
        .op("ChangePad", &SettingsPanel::ChangePad)
        .op("ResetControls", &SettingsPanel::ResetControls)
        .op("CancelCapture", &SettingsPanel::CancelCapture);
  }

  static constexpr float kVolumeStep = 0.1f;

 private:
  void stepVolume(float& volume, float delta);
  void changed();
  void refresh();
  void startCapture(const std::string& action, bool pad);
  void endCapture();
  void captured(const Input::Captured& press);
  std::string captureAction_;
  bool capturePad_ = false;
};

}  // namespace rumble
