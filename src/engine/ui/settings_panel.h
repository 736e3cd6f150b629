#pragma once
// The settings panel's behaviour: it edits the engine's options (volumes, full screen, quality, frame
// rate), saves them to the settings file and hands them to whoever applies them (the windowed run).
// Without a windowed run bound, it edits an in-memory copy and saves nothing.
#include <functional>
#include <string>

#include "engine/storage/settings.h"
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

  void update() override;
  void Open();
  void Close();
  void MusicDown() { stepVolume(current().musicVolume, -kVolumeStep); }
  void MusicUp() { stepVolume(current().musicVolume, kVolumeStep); }
  void EffectsDown() { stepVolume(current().effectsVolume, -kVolumeStep); }
  void EffectsUp() { stepVolume(current().effectsVolume, kVolumeStep); }
  void ToggleFullscreen();
  void ToggleQuality();
  void ToggleFrameCap();

  static void reflect(Reflect<SettingsPanel>& r) {
    r.op("Open", &SettingsPanel::Open)
        .op("Close", &SettingsPanel::Close)
        .op("MusicDown", &SettingsPanel::MusicDown)
        .op("MusicUp", &SettingsPanel::MusicUp)
        .op("EffectsDown", &SettingsPanel::EffectsDown)
        .op("EffectsUp", &SettingsPanel::EffectsUp)
        .op("ToggleFullscreen", &SettingsPanel::ToggleFullscreen)
        .op("ToggleQuality", &SettingsPanel::ToggleQuality)
        .op("ToggleFrameCap", &SettingsPanel::ToggleFrameCap);
  }

  static constexpr float kVolumeStep = 0.1f;

 private:
  void stepVolume(float& volume, float delta);
  void changed();
  void refresh();
};

}  // namespace rumble
