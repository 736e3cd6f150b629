#pragma once
// The sound bank: every sound of the game is made from code when the audio starts (no files).
// Clips are mono floats at kSampleRate; loops are written so that their last sample runs into their first.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rumble::audio {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

struct Clip {
  std::string name;
  bool loop = false;
  std::vector<float> samples;
  double seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

// Every clip, made on the first call (thread-safe); later calls are a lookup.
const std::vector<Clip>& bank();
// A clip by name, or null.
const Clip* findClip(std::string_view name);
// The names in the bank, without making the sounds.
std::vector<std::string> clipNames();

// --- building blocks shared by the effects and the music ---------------------------------------

// A buffer being written. Loops wrap: what rings past the end lands at the start.
class Track {
 public:
  Track(double seconds, bool loop)
      : loop_(loop), data_(static_cast<std::size_t>(std::lround(seconds * kSampleRate)), 0.0f) {}
  std::size_t size() const { return data_.size(); }
  void add(std::size_t i, float v) {
    if (i < data_.size())
      data_[i] += v;
    else if (loop_ && !data_.empty())
      data_[i % data_.size()] += v;
  }
  // Scales to a peak of `peak`.
  std::vector<float> finish(float peak);

 private:
  bool loop_;
  std::vector<float> data_;
};

// Deterministic noise, so every run makes the same sounds.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1) {}
  float next() {  // -1..1
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_) / 2147483648.0f - 1.0f;
  }
  float uniform() { return 0.5f * (next() + 1.0f); }  // 0..1

 private:
  std::uint32_t s_;
};

// One-pole low-pass; `cutoff` in Hz may change every sample.
class LowPass {
 public:
  float step(float x, double cutoff) {
    double a = 1.0 - std::exp(-2.0 * kPi * cutoff / kSampleRate);
    y_ += static_cast<float>(a) * (x - y_);
    return y_;
  }

 private:
  float y_ = 0;
};

// An oscillator that keeps its phase while its frequency moves.
class Osc {
 public:
  float sine(double hz) { return static_cast<float>(std::sin(2 * kPi * advance(hz))); }
  float saw(double hz) { return static_cast<float>(2.0 * advance(hz) - 1.0); }
  float square(double hz) { return advance(hz) < 0.5 ? 1.0f : -1.0f; }
  float triangle(double hz) {
    double p = advance(hz);
    return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
  }

 private:
  double advance(double hz) {
    double p = phase_;
    phase_ += hz / kSampleRate;
    phase_ -= std::floor(phase_);
    return p;
  }
  double phase_ = 0;
};

inline double noteHz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}
// Attack then exponential decay at `rate` per second.
inline float pluck(double t, double attack, double rate) {
  if (t < 0) return 0;
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) * rate));
}
// Rises over `attack`, holds, falls over `release` to the end at `length`.
inline float gate(double t, double length, double attack, double release) {
  if (t < 0 || t >= length) return 0;
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  double r = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
  return static_cast<float>(std::min(a, r));
}

double timeOf(std::size_t sampleIndex);
// A falling sine thump starting at `at` seconds: the body of every blow and every drum.
void thump(Track& t, double at, double fromHz, double toHz, double decay, float level);
// A short burst of low-passed noise: the crack of contact, a snare.
void crack(Track& t, double at, double cutoff, double decay, float level, std::uint32_t seed);

// Music lives in its own file.
std::vector<float> makeGameplayMusic();
std::vector<float> makeMenuMusic();
inline constexpr double kGameplayMusicSeconds = 16 * 60.0 / 128;  // four bars at 128 beats a minute
inline constexpr double kMenuMusicSeconds = 16 * 60.0 / 100;      // four bars at 100

}  // namespace rumble::audio
