#include "engine/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/synth.h"
#include "platform/audio.h"
#include "platform/log.h"

namespace rumble {

namespace {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
void dropAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}
#endif

// libasound writes its own diagnostics straight to stderr ("ALSA lib confmisc.c:855:(parse_card) cannot
// find card '0'" and seven more lines when there is no sound card), while SDL reports the same failure in
// the one error string our warning carries. Its handler is swapped for a silent one in the library SDL
// loads (a soname is loaded once per process); the handle is never closed, so the handler stays.
void quietAlsa() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  static const bool quiet = [] {
    void* lib = SDL_LoadObject("libasound.so.2");
    if (!lib) {
      SDL_ClearError();  // no libasound here: SDL tries its other drivers
      return false;
    }
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto set = reinterpret_cast<int (*)(Handler)>(SDL_LoadFunction(lib, "snd_lib_error_set_handler"));
    if (set) set(&dropAlsaDiagnostic);
    return set != nullptr;
  }();
  (void)quiet;
#endif
}
}  // namespace

AudioSystem::AudioSystem(bool withDevice) {
  audio::bank();  // every sound is made now, not in the middle of a fight
  if (withDevice) openDevice();
}

AudioSystem::~AudioSystem() {
  if (device_) SDL_CloseAudioDevice(device_);  // waits for the callback to return
  if (ownsSubsystem_)
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  else if (ownsDriver_)
    SDL_AudioQuit();
}

void AudioSystem::openDevice() {
  SDL_AudioSpec want{};
  want.freq = audio::kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = &AudioSystem::callback;
  want.userdata = this;
  SDL_AudioSpec have{};

  quietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    ownsSubsystem_ = true;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  }
  if (device_ == 0) {
    // No sound card (or a driver that is not there): the game runs the same on SDL's silent driver.
    logWarning(std::string("no sound device (") + SDL_GetError() + "); using the silent dummy driver");
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") == 0) {
      ownsDriver_ = !ownsSubsystem_;
      device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device_ == 0) {
      logError(std::string("no audio at all (") + SDL_GetError() + ")");
      if (ownsSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
      else
        SDL_AudioQuit();
      ownsSubsystem_ = ownsDriver_ = false;
      return;
    }
  }
  SDL_PauseAudioDevice(device_, 0);
}

std::string AudioSystem::driver() const {
  if (!device_) return "";
  const char* d = SDL_GetCurrentAudioDriver();
  return d ? d : "";
}

void AudioSystem::callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<AudioSystem*>(self)->mix(reinterpret_cast<std::int16_t*>(stream),
                                       bytes / static_cast<int>(sizeof(std::int16_t) * kChannels));
}

std::size_t AudioSystem::voiceCount() const {
  std::lock_guard lock(mu_);
  return voices_.size();
}

void AudioSystem::setMusicVolume(float v) {
  std::lock_guard lock(mu_);
  musicVolume_ = std::clamp(v, 0.0f, 1.0f);
}
void AudioSystem::setEffectsVolume(float v) {
  std::lock_guard lock(mu_);
  effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
}
void AudioSystem::setMuted(bool muted) {
  std::lock_guard lock(mu_);
  muted_ = muted;
}

void AudioSystem::lateStep(World& world, float) {
  const double now = world.clock().realTime();
  std::vector<AudioSource*> sources = world.findObjectsOfType<AudioSource>();
  std::lock_guard lock(mu_);
  // Sources that are gone, or on objects switched off, take their sound with them.
  std::unordered_map<const AudioSource*, Voice> kept;
  kept.reserve(voices_.size());
  for (AudioSource* s : sources) {
    auto it = voices_.find(s);
    if (it != voices_.end() && it->second.life.expired()) it = voices_.end();
    const bool playing = s->isPlaying();
    if (!playing) {
      // A one-shot whose time is up may still have its last samples in the device's queue: let it finish.
      const bool ranOut = !s->loop && now - s->startedAt() >= clipLength(s->clip);
      if (ranOut && it != voices_.end() && it->second.playCount == s->playCount() && !it->second.finished)
        kept.emplace(s, it->second);
      continue;
    }
    Voice v;
    if (it != voices_.end() && it->second.playCount == s->playCount()) {
      v = it->second;
    } else {
      // New, or played again since the last frame: from the start.
      v.life = s->lifeToken();
      v.clip = audio::findClip(s->clip);
      v.playCount = s->playCount();
      if (!v.clip) {
        if (std::find(warnedClips_.begin(), warnedClips_.end(), s->clip) == warnedClips_.end()) {
          warnedClips_.push_back(s->clip);
          logWarning("no sound named '" + s->clip + "' (on " + s->gameObject().path() + ")");
        }
        continue;
      }
    }
    v.volume = std::max(0.0f, s->volume);
    v.loop = s->loop;
    v.music = s->music;
    if (v.loop) v.finished = false;
    kept.emplace(s, v);  // a finished one-shot stays, silent, so that it is not taken for a new play
  }
  voices_.swap(kept);
}

void AudioSystem::mix(std::int16_t* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard lock(mu_);
  scratch_.assign(static_cast<std::size_t>(frames), 0.0f);
  for (auto& [src, v] : voices_) {
    if (v.finished || !v.clip || v.clip->samples.empty()) continue;
    const float gain = muted_ ? 0.0f : v.volume * (v.music ? musicVolume_ : effectsVolume_);
    const auto& data = v.clip->samples;
    for (int i = 0; i < frames; ++i) {
      if (v.position >= data.size()) {
        if (!v.loop) {
          v.finished = true;
          break;
        }
        v.position = 0;
      }
      scratch_[static_cast<std::size_t>(i)] += gain * data[v.position++];
    }
    if (!v.loop && v.position >= data.size()) v.finished = true;
  }
  for (int i = 0; i < frames; ++i) {
    const float x = std::clamp(scratch_[static_cast<std::size_t>(i)], -1.0f, 1.0f);
    const auto s = static_cast<std::int16_t>(std::lround(x * 32767.0f));
    for (int c = 0; c < kChannels; ++c) out[i * kChannels + c] = s;
  }
}

void installAudio(World& world, bool withDevice) {
  world.addSystem(std::make_unique<AudioSystem>(withDevice));
}

}  // namespace rumble
