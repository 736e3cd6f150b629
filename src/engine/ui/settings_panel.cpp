/*
 * Edits the game's options and lets the player rebind actions. An edit writes straight into the
 * Settings that current() picks, then runs changed(), which hands the bindings to the input,
 * redraws the labels, and saves and applies when settings are bound. Choosing a key spans several
 * frames: startCapture remembers the action and sets the input capturing, update polls for the
 * press, and captured stores it or explains the refusal. An empty captureAction_ means that this
 * panel has no capture running.
 */
#include "engine/ui/settings_panel.h"

#include <algorithm>
#include <cmath>

#include "platform/world.h"

namespace rumble {

namespace {
// One binding serves every panel in the process, so bind and unbind also affect panels that
// already exist.
SettingsPanel::Binding& binding() {
  static SettingsPanel::Binding b;
  return b;
}
// Edits made here last until the process ends and are not carried over to settings bound later.
Settings& detached() {
  static Settings s;
  return s;
}
// Rounds to the nearest whole percent instead of cutting off: 0.698 reads "70%", not "69%".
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
  if (!captureAction_.empty()) {
    Input& in = world().input();
    // A press that has arrived is taken first; the capture counts as ended only when there is no
    // press and the input has stopped capturing.
    if (auto press = in.takeCaptured())
      captured(*press);
    else if (!in.capturing())
      endCapture();  // someone else ended it
  }
  // Runs every frame, so a setting or pad style changed elsewhere shows up without a notification.
  refresh();
}

namespace {
std::string namesLabel(const std::vector<std::string>& names, bool pad, PadStyle style) {
  // Both Shift keys read "Shift": one label is enough.
  std::vector<std::string> labels;
  for (const std::string& n : names) {
    std::string l = pad ? padButtonLabel(n, style) : keyLabel(n);
    if (std::find(labels.begin(), labels.end(), l) == labels.end()) labels.push_back(std::move(l));
  }
  std::string out;
  for (const std::string& l : labels) out += (out.empty() ? "" : " / ") + l;
  return out.empty() ? "-" : out;
}
}  // namespace

void SettingsPanel::ShowControls() {
  endCapture();
  if (GameObject* g = generalPage.get()) g->setActive(false);
  if (GameObject* c = controlsPage.get()) c->setActive(true);
  if (Text* t = controlsMessage.get())
    t->text = "Choose an action's key or pad button, then press the new one";
  refresh();
}

void SettingsPanel::ShowGeneral() {
  endCapture();
  if (GameObject* c = controlsPage.get()) c->setActive(false);
  if (GameObject* g = generalPage.get()) g->setActive(true);
  refresh();
}

void SettingsPanel::ResetControls() {
  endCapture();
  current().bindings = Bindings::defaults();
  if (Text* t = controlsMessage.get()) t->text = "Every key and pad button is back to its default";
  changed();
}

void SettingsPanel::CancelCapture() {
  if (captureAction_.empty()) return;
  // A made-up Escape goes through the normal path, so the message line reads the same as after the
  // real key.
  captured({InputDevice::Keyboard, "Escape"});
  // The Escape path returns before changed(), so the "?" in the row has to be replaced here.
  refresh();
}

void SettingsPanel::startCapture(const std::string& action, bool pad) {
  const ActionBinding* a = current().bindings.find(action);
  // An unknown or fixed action changes nothing: a capture already running goes on.
  if (!a || !Bindings::isRemappable(action)) return;
  captureAction_ = action;
  capturePad_ = pad;
  world().input().startCapture();
  const std::string now = namesLabel(pad ? a->padButtons : a->keys, pad, world().input().padStyle());
  if (Text* t = controlsMessage.get())
    t->text = std::string("Press ") + (pad ? "a pad button" : "a key") + " for " + Bindings::title(action) +
              " (Esc keeps " + now + ")";
  refresh();
}

void SettingsPanel::endCapture() {
  // The guard keeps Close, onDisable and the page switches from stopping a capture that this panel
  // did not start.
  if (captureAction_.empty()) return;
  captureAction_.clear();
  world().input().stopCapture();
}

void SettingsPanel::captured(const Input::Captured& press) {
  // Copied before endCapture, which clears the member.
  const std::string action = captureAction_;
  const bool pad = capturePad_;
  endCapture();
  ActionBinding* a = current().bindings.find(action);
  if (!a) return;
  std::vector<std::string>& names = pad ? a->padButtons : a->keys;
  const PadStyle style = world().input().padStyle();
  const std::string title = Bindings::title(action);
  const std::string stays = title + " stays " + namesLabel(names, pad, style);
  auto say = [&](const std::string& text) {
    if (Text* t = controlsMessage.get()) t->text = text;
  };
  const bool fromPad = press.device == InputDevice::Pad;
  const std::string pressed = fromPad ? padButtonLabel(press.name, style) : keyLabel(press.name);
  // Tested before the device check, so Escape also cancels the choice of a pad button instead of
  // being reported as the wrong kind of press.
  if (!fromPad && press.name == "Escape") return say(stays);
  if (fromPad != pad)
    return say(std::string(fromPad ? "That was a pad button" : "That was a key") + ": " + stays);
  if (const std::string other = current().bindings.clash(action, press.name, pad); !other.empty())
    return say(pressed + " is already " + Bindings::title(other) + ": " + stays);
  // Replaces the whole list through a reference into the live table: an action that had two keys
  // now has this one alone.
  names = {press.name};
  say(title + ": " + pressed);
  changed();
}

void SettingsPanel::refresh() {
  const Settings& s = current();
  const PadStyle style = world().input().padStyle();
  for (const ControlRow& row : controlRows) {
    const ActionBinding* a = s.bindings.find(row.action);
    // A row whose action is not in the table keeps the text it has.
    if (!a) continue;
    const bool here = captureAction_ == row.action;
    if (Text* t = row.key.get()) t->text = here && !capturePad_ ? "?" : namesLabel(a->keys, false, style);
    if (Text* t = row.pad.get()) t->text = here && capturePad_ ? "?" : namesLabel(a->padButtons, true, style);
  }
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
  ShowGeneral();
}

void SettingsPanel::Close() {
  endCapture();
  GameObject* p = panel ? panel.get() : &gameObject();
  p->setActive(false);
}

void SettingsPanel::onDisable() {
  // Covers a panel disabled by something other than Close, which would otherwise leave the input
  // waiting for a press on its behalf.
  endCapture();
}

// From 0.34, a step up gives 0.44 and lands on 0.4, and a step down gives 0.24 and lands on 0.2.
// The rounding also keeps repeated steps from piling up float error.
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
  // A value that is neither "low" nor "high" counts as automatic, so it steps to "low".
  q = q == "low" ? "high" : q == "high" ? "auto" : "low";
  changed();
}

void SettingsPanel::ToggleFrameCap() {
  // Any cap other than 60 goes to 60, so an odd value from the file is gone after one press.
  current().frameCap = current().frameCap == 60 ? 30 : 60;
  changed();
}

void SettingsPanel::changed() {
  // Every prompt reads the world's table, so it names the new key from the next frame on.
  world().input().setBindings(current().bindings);
  refresh();
  Binding& b = binding();
  // The input already has the new bindings by now, so edits to the in-memory settings still work
  // in play; only saving and applying need bound settings.
  if (!b.settings) return;
  if (!b.path.empty()) b.settings->save(b.path);
  if (b.apply) b.apply(*b.settings);
}

}  // namespace rumble
