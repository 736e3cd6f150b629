#include "engine/storage/settings.h"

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

std::string formatFloat(float f) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return ec == std::errc() ? std::string(buf, end) : "1";
}

}  // namespace

std::string Settings::pathIn(const std::string& dataDir) {
  return (std::filesystem::path(dataDir) / "settings.cfg").string();
}

Settings Settings::load(const std::string& path) {
  std::error_code ec;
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
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos || trim(line.substr(0, eq)).empty()) {
      logWarning("settings: line " + std::to_string(lineNo) + " of " + path +
                 " is not 'key = value'; ignored");
      continue;
    }
    std::string key(trim(line.substr(0, eq)));
    std::string_view value = trim(line.substr(eq + 1));
    auto bad = [&](const std::string& fallback) {
      logWarning("settings: bad value '" + std::string(value) + "' for " + key + " in " + path + "; using " +
                 fallback);
    };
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
    } else {
      auto it =
          std::find_if(s.otherKeys.begin(), s.otherKeys.end(), [&](auto& kv) { return kv.first == key; });
      if (it != s.otherKeys.end())
        it->second = std::string(value);
      else
        s.otherKeys.emplace_back(key, std::string(value));
    }
  }
  return s;
}

bool Settings::save(const std::string& path) const {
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
  for (auto& [k, v] : otherKeys) put(k.c_str(), v);

  std::string why;
  if (!files::writeAtomically(path, text, &why)) {
    logError("settings: cannot save " + path + " (" + why + ")");
    return false;
  }
  return true;
}

}  // namespace rumble
