#pragma once
// The engine's own options, kept in a small "key = value" text file beside the progress database.
// Not saved progress: deleting the file only brings the defaults back.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/input.h"

namespace rumble {

// The settings file's name for an action's keys ("key_move_up") or pad buttons ("pad_move_up").
std::string bindingKey(std::string_view action, bool pad);
// A key or pad button name as the table holds it ("j" gives "J", "A" gives pad "a"), or empty for a name
// SDL does not know.
std::string canonicalInputName(std::string_view name, bool pad);

struct Settings {
  float musicVolume = 1.0f;                            // "music_volume", 0..1
  float effectsVolume = 1.0f;                          // "effects_volume", 0..1
  bool fullscreen = false;                             // "fullscreen"
  std::string quality = "auto";                        // "quality": "auto", "low" or "high"
  int frameCap = 60;                                   // "frame_cap": 30 or 60 frames a second
  bool leaderboardSignedIn = true;                     // "leaderboard_signed_in"
  std::string storeHost = "https://play.google.com";   // "store_host": scheme and host of the store links
  std::string packageId = "com.korvane.streetrumble";  // "package_id"
  std::string configUrl;  // "config_url": remote configuration endpoint; empty means offline
  // The keys and pad buttons of the actions a player may rebind: "key_punch = J", "pad_punch = a", a list
  // separated by a comma and a space ("key_move_up = W, Up"), names as SDL gives them. Only what differs
  // from the defaults is written. A name SDL does not know, or a binding that clashes with another
  // action's, gives one warning naming the entry, and that action keeps its default.
  Bindings bindings = Bindings::defaults();

  // Keys this build does not know, with their values as read, so that a save keeps them.
  std::vector<std::pair<std::string, std::string>> otherKeys;

  // What the quality comes to on this machine: "auto" is low on a software rasteriser (where the high
  // picture runs at half the frame rate) and high on a graphics card.
  bool highQuality(bool softwareRenderer) const {
    return quality == "high" || (quality == "auto" && !softwareRenderer);
  }
  bool shadows(bool softwareRenderer) const { return highQuality(softwareRenderer); }
  float renderScale(bool softwareRenderer) const { return highQuality(softwareRenderer) ? 1.0f : 0.5f; }

  // <dataDir>/settings.cfg
  static std::string pathIn(const std::string& dataDir);
  // A missing file gives the defaults quietly. A value that does not parse or is out of range gives that
  // option's default, with one warning line.
  static Settings load(const std::string& path);
  // The same from text already read (`path` names the file in warnings).
  static Settings parse(const std::string& text, const std::string& path);
  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  // Writes a temporary file beside `path`, flushes it and renames it over, so a crash leaves either the
  // old file or the new one. False, with an error line, when it could not be written.
  bool save(const std::string& path) const;
};

}  // namespace rumble
