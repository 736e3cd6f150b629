// The table of bindings and the labels prompts show for the device in use.
#include <algorithm>
#include <cctype>

#include "platform/input.h"

namespace rumble {

// These are the spellings parseDevice compares with, so a change here also changes which names are
// accepted. A value outside the enum reads "touch".
const char* deviceName(InputDevice device) {
  switch (device) {
    case InputDevice::Keyboard:
      return "keyboard";
    case InputDevice::Pad:
      return "pad";
    case InputDevice::Touch:
      return "touch";
  }
  return "touch";
}

// The match is exact, case included. On failure `out` keeps the value it had, so a caller can load
// it with a fallback first.
bool parseDevice(std::string_view name, InputDevice& out) {
  for (InputDevice d : {InputDevice::Keyboard, InputDevice::Pad, InputDevice::Touch})
    if (name == deviceName(d)) {
      out = d;
      return true;
    }
  return false;
}

// A linear scan where the first entry with the name wins. The result points into `actions`, so it
// is good only while that entry stays in place; null means the name has no entry.
const ActionBinding* Bindings::find(std::string_view name) const {
  for (const ActionBinding& a : actions)
    if (a.action == name) return &a;
  return nullptr;
}

ActionBinding* Bindings::find(std::string_view name) {
  for (ActionBinding& a : actions)
    if (a.action == name) return &a;
  return nullptr;
}

bool Bindings::operator==(const Bindings& other) const {
  return actions == other.actions;
}

// The game actions a player may rebind. kMove is left out because its keyboard label is put
// together from the four directions, and the menu actions are left out too, which also keeps them
// out of clash().
const std::vector<std::string>& Bindings::remappable() {
  using namespace action;
  static const std::vector<std::string> list = {kPunch,  kKick,     kSpecial,  kLift,      kThrow, kRun,
                                                kMoveUp, kMoveDown, kMoveLeft, kMoveRight, kPause};
  return list;
}

bool Bindings::isRemappable(std::string_view name) {
  const auto& list = remappable();
  return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Bindings::title(std::string_view name) {
  // "MoveUp" reads "Move up".
  std::string out;
  for (char c : name) {
    // The first letter is kept as it is because `out` is still empty then. The casts to unsigned
    // char matter: the <cctype> functions are undefined for negative char values.
    if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) {
      out += ' ';
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      out += c;
    }
  }
  return out;
}

// Gives the name of the first other remappable action that already uses `key`, or an empty string
// when it is free. With the default table, asking for "J" for kKick returns kPunch, while "Return"
// is free although kSubmit has it, since menu actions are not looked at.
std::string Bindings::clash(std::string_view name, std::string_view key, bool pad) const {
  // Lift and throw may sit on one button in either direction, so both orders are tested. The
  // default table relies on this: both have the pad's "y".
  auto shareable = [](std::string_view a, std::string_view b) {
    return (a == action::kLift && b == action::kThrow) || (a == action::kThrow && b == action::kLift);
  };
  for (const ActionBinding& a : actions) {
    // The action's own entry is skipped too, so choosing the key it already has is no clash.
    if (a.action == name || !isRemappable(a.action) || shareable(a.action, name)) continue;
    const std::vector<std::string>& names = pad ? a.padButtons : a.keys;
    if (std::find(names.begin(), names.end(), key) != names.end()) return a.action;
  }
  return {};
}

// The order inside each list of keys or buttons matters: actionLabel shows only the first. Pause
// is therefore shown as "Esc" and not "P", and submit on a pad as its "a" button.
const Bindings& Bindings::defaults() {
  using namespace action;
  // One physical key or button may stand for several actions: Escape pauses in a level and goes back in a
  // menu, the pad's A punches and presses the button in focus; Y lifts or throws, whichever is offered.
  static const Bindings table{{
      {kPunch, "PunchBtn", "tap PUNCH", {"J"}, {"a"}},
      {kKick, "KickBtn", "tap KICK", {"K"}, {"b"}},
      {kSpecial, "SpecialBtn", "tap the star", {"L"}, {"x"}},
      {kLift, "LiftBtn", "tap LIFT", {"E"}, {"y"}},
      {kThrow, "ThrowBtn", "tap THROW", {"R"}, {"y"}},
      {kPause, "PauseBtn", "tap the pause button", {"Escape", "P"}, {"start"}},
      {kRun,
       "",
       "push the stick to its rim",
       {"Left Shift", "Right Shift"},
       {"leftshoulder", "rightshoulder"}},
      {kMove, "", "the stick", {}, {}},
      {kMoveUp, "", "", {"W", "Up"}, {"dpup"}},
      {kMoveLeft, "", "", {"A", "Left"}, {"dpleft"}},
      {kMoveDown, "", "", {"S", "Down"}, {"dpdown"}},
      {kMoveRight, "", "", {"D", "Right"}, {"dpright"}},
      {kSubmit, "", "tap", {"Return", "Keypad Enter", "Space"}, {"a", "start"}},
      {kCancel, "", "", {"Escape", "Backspace"}, {"b"}},
      {kUiUp, "", "", {"Up", "W"}, {"dpup"}},
      {kUiDown, "", "", {"Down", "S"}, {"dpdown"}},
      {kUiLeft, "", "", {"Left", "A"}, {"dpleft"}},
      {kUiRight, "", "", {"Right", "D"}, {"dpright"}},
      {kUiNext, "", "", {"Tab"}, {}},
      {kUiPrevious, "", "", {"Shift+Tab"}, {}},
  }};
  return table;
}

std::string keyLabel(std::string_view key) {
  // Only the part after the six characters of "Shift+" is translated, so "Shift+Return" becomes
  // "Shift+Enter". "Left Shift" does not start that way and is handled below.
  if (key.rfind("Shift+", 0) == 0) return "Shift+" + keyLabel(key.substr(6));
  if (key == "Escape") return "Esc";
  if (key == "Return" || key == "Keypad Enter") return "Enter";
  if (key == "Left Shift" || key == "Right Shift") return "Shift";
  return std::string(key);
}

// Turns a button name into what the player sees on that style of pad: "a" is "Cross" on
// PlayStation and "A" on the others. Directions read the same everywhere, and an unknown name
// comes back unchanged.
std::string padButtonLabel(std::string_view b, PadStyle style) {
  struct Names {
    const char *a, *b, *x, *y, *start, *back, *lb, *rb;
  };
  // The tables are filled by position, so a new field in Names needs a value at the same place in
  // all three.
  static constexpr Names kXbox{"A", "B", "X", "Y", "Start", "Back", "LB", "RB"};
  static constexpr Names kPlayStation{"Cross",   "Circle", "Square", "Triangle",
                                      "Options", "Share",  "L1",     "R1"};
  // SDL reports a Nintendo pad's buttons by the letters printed on them.
  static constexpr Names kNintendo{"A", "B", "X", "Y", "+", "-", "L", "R"};
  const Names& n = style == PadStyle::PlayStation ? kPlayStation
                   : style == PadStyle::Nintendo  ? kNintendo
                                                  : kXbox;
  if (b == "a") return n.a;
  if (b == "b") return n.b;
  if (b == "x") return n.x;
  if (b == "y") return n.y;
  if (b == "start") return n.start;
  if (b == "back") return n.back;
  if (b == "leftshoulder") return n.lb;
  if (b == "rightshoulder") return n.rb;
  if (b == "dpup") return "D-pad up";
  if (b == "dpdown") return "D-pad down";
  if (b == "dpleft") return "D-pad left";
  if (b == "dpright") return "D-pad right";
  return std::string(b);
}

// An empty result means there is nothing to show, and fillActionTokens then leaves its token as
// written. For kMove, touch goes on to the table entry below, while pad and keyboard are answered
// here.
std::string Input::actionLabel(std::string_view name, InputDevice device) const {
  if (name == action::kMove) {
    if (device == InputDevice::Pad) return "the left stick";
    if (device == InputDevice::Keyboard) {
      // The first key of each direction: letters together ("WASD"), the arrows by their name, and any
      // other mix one after another ("W/Left/S/D"), so a rebound direction never runs into the next.
      std::vector<std::string> keys;
      bool letters = true;
      for (const char* dir : {action::kMoveUp, action::kMoveLeft, action::kMoveDown, action::kMoveRight}) {
        const ActionBinding* d = bindings_.find(dir);
        // One direction without a key gives no label at all, rather than a label with a gap.
        if (!d || d->keys.empty()) return {};
        keys.push_back(keyLabel(d->keys.front()));
        // One label longer than a character is enough to turn the separators on for the whole
        // list.
        letters = letters && keys.back().size() == 1;
      }
      // The list has to follow the order of the loop above: up, left, down, right.
      if (keys == std::vector<std::string>{"Up", "Left", "Down", "Right"}) return "the arrow keys";
      std::string out;
      for (const std::string& k : keys) out += (out.empty() || letters ? "" : "/") + k;
      return out;
    }
  }
  const ActionBinding* a = bindings_.find(name);
  if (!a) return {};
  switch (device) {
    case InputDevice::Keyboard:
      return a->keys.empty() ? std::string() : keyLabel(a->keys.front());
    case InputDevice::Pad:
      return a->padButtons.empty() ? std::string() : padButtonLabel(a->padButtons.front(), padStyle_);
    case InputDevice::Touch:
      return a->touchLabel;
  }
  return {};
}

// Copies the text and replaces each {name} with a phrase for the action. With the default keyboard
// keys, kPunch's token becomes "press J" and kMove's "use WASD".
std::string Input::fillActionTokens(std::string_view text) const {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('{', i);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // `close` is also npos when there was no opening brace, so this one test covers plain text and
    // an unclosed token; either way the rest is copied as it is.
    if (close == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, open - i));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    std::string label = actionLabel(name);
    // An unknown name or an action without a label keeps its braces.
    if (label.empty()) {
      out.append(text.substr(open, close - open + 1));
    } else {
      std::string phrase;
      if (name == action::kMove)
        phrase = "use " + label;
      else
        phrase = device_ == InputDevice::Touch ? label : "press " + label;
      // A sentence that starts with the token starts with a capital.
      std::size_t end = out.find_last_not_of(' ');
      // Spaces before the token are passed over: after "Ready? " the phrase is "Press J", after
      // "Now, " it stays "press J".
      if (end == std::string::npos || out[end] == '.' || out[end] == '!' || out[end] == '?')
        phrase[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(phrase[0])));
      out += phrase;
    }
    i = close + 1;
  }
  return out;
}

}  // namespace rumble
