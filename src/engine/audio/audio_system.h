#pragma once
// Mixes every playing AudioSource into one stereo stream through SDL audio.
//
// The world's thread tells the mixer what plays once a frame (lateStep); the device's thread pulls
// samples through mix(). Headless runs open no device; tests call mix() on a buffer of their own.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/world.h"

namespace rumble {

class AudioSource;
namespace audio {
struct Clip;
}

class AudioSystem : public System {
 public:
  static constexpr int kChannels = 2;

  explicit AudioSystem(bool withDevice);
  ~AudioSystem() override;

  void lateStep(World& world, float deltaSeconds) override;

  // Fills `frames` interleaved stereo frames with the sum of every playing sound.
  void mix(std::int16_t* out, int frames);

  void setMusicVolume(float v);
  void setEffectsVolume(float v);
  // Silences everything (the window lost focus) while the sounds keep their places.
  void setMuted(bool muted);
  float musicVolume() const { return musicVolume_; }
  float effectsVolume() const { return effectsVolume_; }
  bool muted() const { return muted_; }

  bool deviceOpen() const { return device_ != 0; }
  // The SDL driver playing the sound ("alsa", "pulseaudio", "dummy", "disk"), or "" with no device.
  std::string driver() const;
  std::size_t voiceCount() const;

 private:
  struct Voice {
    std::weak_ptr<void> life;  // the source's; an expired one means the source is gone
    const audio::Clip* clip = nullptr;
    std::size_t position = 0;
    int playCount = 0;
    float volume = 1;
    bool loop = false;
    bool music = false;
    bool finished = false;  // played to its end; kept until the source plays again or stops
  };
  void openDevice();
  static void callback(void* self, std::uint8_t* stream, int bytes);

  mutable std::mutex mu_;
  std::unordered_map<const AudioSource*, Voice> voices_;
  std::vector<float> scratch_;
  std::vector<std::string> warnedClips_;  // unknown names, each reported once
  float musicVolume_ = 1;
  float effectsVolume_ = 1;
  bool muted_ = false;
  std::uint32_t device_ = 0;    // SDL_AudioDeviceID: SDL stays inside the audio module
  bool ownsSubsystem_ = false;  // SDL_InitSubSystem succeeded: quit it the same way
  bool ownsDriver_ = false;     // we started the dummy driver ourselves
};

// Adds the audio system to the world. With `withDevice` false (headless) no SDL audio is opened at all.
void installAudio(World& world, bool withDevice);

}  // namespace rumble
