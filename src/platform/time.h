#pragma once
// The game clock. Game time advances by frame duration x time scale and is kept in integer
// microseconds, so that thirty frames of 1/60 s are exactly 0.5 s.
#include <cstdint>

namespace rumble {

using Micros = std::int64_t;

constexpr Micros toMicros(double seconds) {
  return static_cast<Micros>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
}
constexpr double toSeconds(Micros us) {
  return static_cast<double>(us) / 1e6;
}

class Clock {
 public:
  // Advances by one frame of `frameSeconds` real time. Returns the game-time step in microseconds.
  Micros advance(double frameSeconds);

  float deltaTime() const { return static_cast<float>(toSeconds(deltaUs_)); }  // game time of the last frame
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDeltaSeconds_); }
  Micros deltaMicros() const { return deltaUs_; }
  Micros nowMicros() const { return nowUs_; }
  double time() const { return toSeconds(nowUs_); }  // game seconds since the clock started
  double realTime() const { return realSeconds_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // While held no game time passes, whatever the time scale (a full-screen ad is up); the time scale and
  // real time are untouched.
  void setHeld(bool held) { held_ = held; }
  bool held() const { return held_; }
  std::uint64_t frameCount() const { return frames_; }

 private:
  Micros nowUs_ = 0;
  Micros deltaUs_ = 0;
  double carry_ = 0;  // sub-microsecond remainder, so rounding never drifts
  double unscaledDeltaSeconds_ = 0;
  double realSeconds_ = 0;
  float timeScale_ = 1;
  bool held_ = false;
  std::uint64_t frames_ = 0;
};

}  // namespace rumble
