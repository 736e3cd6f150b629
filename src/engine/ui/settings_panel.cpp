#include "engine/ui/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace rumble {

namespace {
SettingsPanel::Binding& binding() {
  static SettingsPanel::Binding b;
  return b;
}
Settings& detached() {
  static Settings s;
  return s;
}
std::string percent(float v) {
  return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}
}  // namespace

void SettingsPanel::bind(Binding b) {
  binding() = std::move(b);
}
void SettingsPanel::unbind() {
  binding() = {};
}
Settings& SettingsPanel::current() {
  return binding().settings ? *binding().settings : detached();
}

void SettingsPanel::update() {
  refresh();
}

void SettingsPanel::refresh() {
  const Settings& s = current();
  if (Text* t = musicValue.get()) t->text = percent(s.musicVolume);
  if (Text* t = effectsValue.get()) t->text = percent(s.effectsVolume);
  if (Text* t = fullscreenValue.get()) t->text = s.fullscreen ? "ON" : "OFF";
  if (Text* t = qualityValue.get())
    t->text = s.quality == "high" ? "HIGH" : s.quality == "low" ? "LOW" : "AUTO";
  if (Text* t = frameCapValue.get()) t->text = std::to_string(s.frameCap) + " FPS";
  if (Image* i = musicBar.get()) i->setFill(s.musicVolume);
  if (Image* i = effectsBar.get()) i->setFill(s.effectsVolume);
}

void SettingsPanel::Open() {
  GameObject* p = panel ? panel.get() : &gameObject();
  p->setActive(true);
  refresh();
}

void SettingsPanel::Close() {
  GameObject* p = panel ? panel.get() : &gameObject();
  p->setActive(false);
}

void SettingsPanel::stepVolume(float& volume, float delta) {
  // Steps land on whole tenths, whatever the file held.
  float v = std::round((volume + delta) * 10.0f) / 10.0f;
  volume = std::clamp(v, 0.0f, 1.0f);
  changed();
}

void SettingsPanel::ToggleFullscreen() {
  current().fullscreen = !current().fullscreen;
  changed();
}

void SettingsPanel::ToggleQuality() {
  // Automatic, then low, then high, then back to automatic.
  std::string& q = current().quality;
  q = q == "low" ? "high" : q == "high" ? "auto" : "low";
  changed();
}

void SettingsPanel::ToggleFrameCap() {
  current().frameCap = current().frameCap == 60 ? 30 : 60;
  changed();
}

void SettingsPanel::changed() {
  refresh();
  Binding& b = binding();
  if (!b.settings) return;
  if (!b.path.empty()) b.settings->save(b.path);
  if (b.apply) b.apply(*b.settings);
}

}  // namespace rumble
