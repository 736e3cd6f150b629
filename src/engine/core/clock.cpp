/*
 * Turns frame lengths in seconds into whole microseconds of scaled time, carrying each rounding
 * remainder into the next frame.
 */
#include <cmath>

#include "platform/time.h"

namespace rumble {

Micros Clock::advance(double frameSeconds) {
  // NaN fails the comparison, so it counts as 0 too.
  if (!(frameSeconds >= 0) || !std::isfinite(frameSeconds)) frameSeconds = 0;
  unscaledDeltaSeconds_ = frameSeconds;
  realSeconds_ += frameSeconds;
  const double scale = held_ ? 0.0 : static_cast<double>(timeScale_);
  double exact = frameSeconds * scale * 1e6 + carry_;
  double whole = std::floor(exact + 0.5);
  carry_ = exact - whole;
  deltaUs_ = static_cast<Micros>(whole);
  nowUs_ += deltaUs_;
  ++frames_;
  return deltaUs_;
}

}  // namespace rumble
