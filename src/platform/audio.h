#pragma once
// Audio sources. Sounds are synthesised by the engine from the clip's name (no files, no downloads);
// headless runs keep the same playing state on a silent device.
#include <string>

#include "platform/scene.h"

namespace rumble {

class AudioSource : public Component {
  RUMBLE_COMPONENT(AudioSource)
 public:
  explicit AudioSource(std::string clip = {}, bool loop = false, bool music = false)
      : clip(std::move(clip)), loop(loop), music(music) {}
  std::string clip;  // the synthesised sound's name, e.g. "punch", "clock_tick", "music_menu"
  bool loop = false;
  bool music = false;  // mixed at the music volume rather than the effects volume
  bool playOnAwake = false;
  float volume = 1.0f;

  // Plays from the start (restarts a sound that is playing).
  void play();
  void stop();
  bool isPlaying() const;
  int playCount() const { return plays_; }
  // Real seconds since the last play (the mixer's position).
  double startedAt() const { return startedAt_; }

  void awake() override;
  void onDisable() override;

 private:
  bool playing_ = false;
  int plays_ = 0;
  double startedAt_ = 0;
};

// Length of a synthesised clip in seconds, or 0 for an unknown name. Provided by the audio engine.
double clipLength(const std::string& clip);

}  // namespace rumble
