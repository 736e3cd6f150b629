/*
 * Reads the engine options from a text of 'key = value' lines and writes them back. load() fetches
 * the text and parse() walks it line by line, handing a known key's value to a small parser that
 * returns nothing when the value does not fit; the option then gets its default and the log a
 * warning. Bindings are collected first and applied together after the last line, because a clash
 * can depend on a line further down. Unknown keys are kept, so save() can write them back.
 */
#include "engine/storage/settings.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string_view>

#include "engine/core/files.h"
#include "platform/log.h"

namespace rumble {
namespace {

// The result is a view into the caller's text, which must outlive it. The casts matter:
// std::isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::optional<bool> parseBool(std::string_view v) {
  std::string s = lower(v);
  if (s == "true" || s == "1" || s == "yes" || s == "on") return true;
  if (s == "false" || s == "0" || s == "no" || s == "off") return false;
  return std::nullopt;
}

std::optional<float> parseVolume(std::string_view v) {
  float f = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
  // The number must fill the whole value: "0.5" passes, "0.5x" stops short of the end and is
  // refused. Out of range is refused too, not clamped, so 1.5 gives the default. from_chars also
  // accepts "nan", hence isfinite.
  if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(f) || f < 0 || f > 1)
    return std::nullopt;
  return f;
}

std::optional<int> parseFrameCap(std::string_view v) {
  int n = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || (n != 30 && n != 60)) return std::nullopt;
  return n;
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The part after "http://" or "https://", or nothing for any other scheme.
std::optional<std::string_view> afterWebScheme(std::string_view v) {
  // The lowered copy serves the comparison; the view returned keeps the original spelling.
  std::string scheme = lower(v.substr(0, 8));
  if (startsWith(scheme, "https://")) return v.substr(8);
  if (startsWith(scheme, "http://")) return v.substr(7);
  return std::nullopt;
}

// Store links are built as host + path, so the host must be a bare web origin: no path, query or
// anything a link could be bent with.
std::optional<std::string> parseHost(std::string_view v) {
  while (!v.empty() && v.back() == '/') v.remove_suffix(1);
  auto rest = afterWebScheme(v);
  if (!rest || rest->empty()) return std::nullopt;
  for (char c : *rest)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':') return std::nullopt;
  return std::string(v);
}

std::optional<std::string> parseUrl(std::string_view v) {
  // Empty is a valid value here, unlike nullopt, which makes parse() warn and use the default.
  if (v.empty()) return std::string();
  auto rest = afterWebScheme(v);
  if (!rest || rest->empty()) return std::nullopt;
  for (char c : v)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return std::nullopt;
  return std::string(v);
}

// Goes into a store link's query: letters, digits, dots and underscores only.
std::optional<std::string> parsePackage(std::string_view v) {
  if (v.empty() || v.size() > 255) return std::nullopt;
  for (char c : v)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return std::nullopt;
  return std::string(v);
}

std::optional<std::string> parseQuality(std::string_view v) {
  std::string s = lower(v);
  if (s == "auto" || s == "low" || s == "high") return s;
  return std::nullopt;
}

// "W, Up": names separated by a comma and a space (a key may be called "," or "Keypad ,").
std::optional<std::vector<std::string>> parseInputNames(std::string_view v, bool pad) {
  std::vector<std::string> names;
  while (!v.empty()) {
    // Cutting at the first comma followed by a space keeps a comma key intact: ",, Up" is cut at
    // index 1, giving "," and then "Up".
    std::size_t cut = v.find(", ");
    std::string name = canonicalInputName(trim(v.substr(0, cut)), pad);
    // One unknown name refuses the whole list, so a typo cannot leave an action with half its
    // keys.
    if (name.empty()) return std::nullopt;
    // Compared in canonical spelling, so "w, W" yields a single W.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    v = cut == std::string_view::npos ? std::string_view() : v.substr(cut + 2);
  }
  if (names.empty()) return std::nullopt;
  return names;
}

std::string joinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

std::vector<std::string>& namesOf(ActionBinding& a, bool pad) {
  return pad ? a.padButtons : a.keys;
}

// A binding read from the file, kept until every one is read: whether it clashes depends on the others.
struct BindingEntry {
  std::string key, value, action;
  bool pad = false;
  std::vector<std::string> names;
};

// Applies the entries to `table`, then takes back, last first, each one that clashes with another
// action's keys, until none does (all taken back is the default table, which never clashes).
void applyBindings(Bindings& table, std::vector<BindingEntry>& entries, const std::string& path) {
  const Bindings& defaults = Bindings::defaults();
  // Everything goes in before the first clash test, so two actions that swap keys pass: by then
  // neither holds its old key. Using find() without a null test relies on the action names coming
  // from Bindings::remappable().
  for (const BindingEntry& e : entries) namesOf(*table.find(e.action), e.pad) = e.names;
  std::vector<bool> kept(entries.size(), true);
  for (bool again = true; again;) {
    again = false;
    // Runs backwards, so when entries 0 and 1 both ask for W, entry 1 gives way. Testing before
    // the decrement lets the unsigned index handle 0 and then stop.
    for (std::size_t i = entries.size(); i-- > 0;) {
      if (!kept[i]) continue;
      const BindingEntry& e = entries[i];
      std::string other;
      for (const std::string& n : e.names)
        if (other.empty()) other = table.clash(e.action, n, e.pad);
      if (other.empty()) continue;
      std::vector<std::string>& names = namesOf(*table.find(e.action), e.pad);
      const ActionBinding* d = defaults.find(e.action);
      names = e.pad ? d->padButtons : d->keys;
      kept[i] = false;
      logWarning("settings: " + e.key + " = " + e.value + " in " + path + " clashes with " +
                 bindingKey(other, e.pad) + "; using " + joinNames(names));
      // A restored default can clash with an entry this scan had already passed, so the scan
      // starts over from the end. Each restart has cleared one `kept` flag, so n entries need at
      // most n + 1 scans.
      again = true;
      break;
    }
  }
}

std::string formatFloat(float f) {
  char buf[32];
  // Without a precision, to_chars gives the shortest digits that read back as the same float,
  // whatever the locale: 0.7 is saved as "0.7" and parseVolume() restores it exactly.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return ec == std::errc() ? std::string(buf, end) : "1";
}

}  // namespace

// An underscore goes before each capital except a leading one: "moveLeft" becomes "key_move_left",
// or "pad_move_left" for the pad. parse() and save() both build their names here, so changing the
// scheme would turn bindings in existing files into unknown keys.
std::string bindingKey(std::string_view action, bool pad) {
  std::string out = pad ? "pad_" : "key_";
  for (std::size_t i = 0; i < action.size(); ++i) {
    const auto c = static_cast<unsigned char>(action[i]);
    if (std::isupper(c) && i > 0) out += '_';
    out += static_cast<char>(std::tolower(c));
  }
  return out;
}

// Goes from name to SDL code and back, so different spellings of one key end up as the same string
// and can be compared. An empty result means the name is not known to SDL.
std::string canonicalInputName(std::string_view name, bool pad) {
  if (name.empty()) return {};
  const std::string n(name);
  if (pad) {
    const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(n.c_str());
    if (b == SDL_CONTROLLER_BUTTON_INVALID) return {};
    const char* canonical = SDL_GameControllerGetStringForButton(b);
    return canonical ? canonical : "";
  }
  const SDL_Keycode k = SDL_GetKeyFromName(n.c_str());
  if (k == SDLK_UNKNOWN) return {};
  const char* canonical = SDL_GetKeyName(k);
  return canonical ? canonical : "";
}

std::string Settings::pathIn(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "settings.cfg").string();
}

Settings Settings::load(const std::string& path) {
  std::error_code ec;
  // This overload returns false on an error instead of throwing, so a path that cannot be examined
  // also gives the defaults, without a warning.
  if (!std::filesystem::exists(path, ec)) return {};
  std::string text, why;
  // A settings file is a few hundred bytes; one far larger is not ours.
  if (!files::readCapped(path, kMaxFileBytes, text, &why)) {
    logWarning("settings: cannot read " + path + " (" + why + "); using the defaults");
    return {};
  }
  return parse(text, path);
}

Settings Settings::parse(const std::string& text, const std::string& path) {
  Settings s;
  const Settings defaults;
  std::vector<BindingEntry> entries;
  bool pad = false;
  // The action a "key_..." or "pad_..." entry names, or null.
  auto bindingAction = [](const std::string& key, bool& isPad) -> const std::string* {
    for (const std::string& a : Bindings::remappable())
      for (bool p : {false, true})
        if (key == bindingKey(a, p)) {
          isPad = p;
          return &a;
        }
    return nullptr;
  };
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // A view into `raw`, valid until the next getline, so what is kept longer is copied into a
    // string. Trimming also drops the carriage return of a Windows line ending.
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
      logWarning("settings: line " + std::to_string(lineNo) + " of " + path +
                 " is not 'key = value'; ignored");
      continue;
    }
    std::string key(trim(line.substr(0, eq)));
    // The split is at the first '=', so a URL may contain more of them. A '#' after the value
    // belongs to the value, since comments are recognised at the start of a line.
    std::string_view value = trim(line.substr(eq + 1));
    auto bad = [&](const std::string& fallback) {
      logWarning("settings: bad value '" + std::string(value) + "' for " + key + " in " + path + "; using " +
                 fallback);
    };
    // The last line for a key wins, even a bad one: music_volume = 0.5 followed by music_volume =
    // 2 leaves the default, not 0.5.
    if (key == "music_volume") {
      auto v = parseVolume(value);
      s.musicVolume = v ? *v : defaults.musicVolume;
      if (!v) bad(formatFloat(defaults.musicVolume));
    } else if (key == "effects_volume") {
      auto v = parseVolume(value);
      s.effectsVolume = v ? *v : defaults.effectsVolume;
      if (!v) bad(formatFloat(defaults.effectsVolume));
    } else if (key == "fullscreen") {
      auto v = parseBool(value);
      s.fullscreen = v ? *v : defaults.fullscreen;
      if (!v) bad(defaults.fullscreen ? "true" : "false");
    } else if (key == "quality") {
      auto v = parseQuality(value);
      s.quality = v ? *v : defaults.quality;
      if (!v) bad(defaults.quality);
    } else if (key == "frame_cap") {
      auto v = parseFrameCap(value);
      s.frameCap = v ? *v : defaults.frameCap;
      if (!v) bad(std::to_string(defaults.frameCap));
    } else if (key == "leaderboard_signed_in") {
      auto v = parseBool(value);
      s.leaderboardSignedIn = v ? *v : defaults.leaderboardSignedIn;
      if (!v) bad(defaults.leaderboardSignedIn ? "true" : "false");
    } else if (key == "store_host") {
      auto v = parseHost(value);
      s.storeHost = v ? *v : defaults.storeHost;
      if (!v) bad(defaults.storeHost);
    } else if (key == "package_id") {
      auto v = parsePackage(value);
      s.packageId = v ? *v : defaults.packageId;
      if (!v) bad(defaults.packageId);
    } else if (key == "config_url") {
      auto v = parseUrl(value);
      s.configUrl = v ? *v : defaults.configUrl;
      if (!v) bad("none");
    } else if (const std::string* action = bindingAction(key, pad)) {
      auto names = parseInputNames(value, pad);
      if (!names) {
        const ActionBinding* d = defaults.bindings.find(*action);
        bad(joinNames(pad ? d->padButtons : d->keys));
        // A bad line after a good one for the same entry leaves the default, as any other bad value.
        std::erase_if(entries, [&](const BindingEntry& e) { return e.key == key; });
        continue;
      }
      // Removing and adding again moves a repeated binding to the end, which makes it the first to
      // give way in applyBindings().
      std::erase_if(entries, [&](const BindingEntry& e) { return e.key == key; });
      entries.push_back({key, std::string(value), *action, pad, *names});
    } else {
      // Unknown keys keep the order of their first appearance and the value of their last, and
      // nothing is logged for them.
      auto it =
          std::find_if(s.otherKeys.begin(), s.otherKeys.end(), [&](auto& kv) { return kv.first == key; });
      if (it != s.otherKeys.end())
        it->second = std::string(value);
      else
        s.otherKeys.emplace_back(key, std::string(value));
    }
  }
  applyBindings(s.bindings, entries, path);
  return s;
}

bool Settings::save(const std::string& path) const {
  // The text is built from scratch, so comments and blank lines added by hand are lost on saving:
  // parse() does not keep them.
  std::string text = "# Street Rumble engine options (saved progress lives in progress.db)\n";
  auto put = [&](const char* key, const std::string& value) {
    text += std::string(key) + " = " + value + "\n";
  };
  put("music_volume", formatFloat(musicVolume));
  put("effects_volume", formatFloat(effectsVolume));
  put("fullscreen", fullscreen ? "true" : "false");
  put("quality", quality);
  put("frame_cap", std::to_string(frameCap));
  put("leaderboard_signed_in", leaderboardSignedIn ? "true" : "false");
  put("store_host", storeHost);
  put("package_id", packageId);
  put("config_url", configUrl);
  // Bindings equal to the defaults are left out, so they follow the defaults if those change. Keys
  // and pad buttons are compared separately: changing one does not write the other.
  const Bindings& defaults = Bindings::defaults();
  for (const std::string& action : Bindings::remappable()) {
    const ActionBinding* mine = bindings.find(action);
    const ActionBinding* d = defaults.find(action);
    if (!mine || !d) continue;
    if (mine->keys != d->keys) put(bindingKey(action, false).c_str(), joinNames(mine->keys));
    if (mine->padButtons != d->padButtons) put(bindingKey(action, true).c_str(), joinNames(mine->padButtons));
  }
  for (auto& [k, v] : otherKeys) put(k.c_str(), v);

  std::string why;
  if (!files::writeAtomically(path, text, &why)) {
    logError("settings: cannot save " + path + " (" + why + ")");
    return false;
  }
  return true;
}

}  // namespace rumble
