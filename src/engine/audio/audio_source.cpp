// Audio source state. The mixer (windowed) reads it; headless the same state runs silently.
#include "platform/audio.h"
#include "platform/world.h"

namespace rumble {

void AudioSource::play() {
  playing_ = true;
  ++plays_;
  startedAt_ = world().clock().realTime();
}

void AudioSource::stop() {
  playing_ = false;
}

bool AudioSource::isPlaying() const {
  if (!playing_) return false;
  if (loop) return true;
  double len = clipLength(clip);
  return world().clock().realTime() - startedAt_ < len;
}

void AudioSource::awake() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() {
  playing_ = false;
}

}  // namespace rumble
