/*
 * Draws random numbers from a range and keeps the input state of a frame: buttons that went down,
 * buttons held, and axis values.
 */
#include <algorithm>

#include "platform/input.h"
#include "platform/random.h"

namespace rumble {

int Random::rangeInt(int minInclusive, int maxInclusive) {
  if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
  std::uniform_int_distribution<int> d(minInclusive, maxInclusive);
  return d(gen_);
}

float Random::rangeFloat(float lo, float hi) {
  // Written as a negation so that NaN bounds also return lo and never reach the distribution.
  if (!(hi > lo)) return lo;
  std::uniform_real_distribution<float> d(lo, hi);
  return d(gen_);
}

float Input::getAxis(std::string_view name) const {
  auto it = axes_.find(std::string(name));
  return it == axes_.end() ? 0.0f : std::clamp(it->second, -1.0f, 1.0f);
}

void Input::pressButton(const std::string& name) {
  // Checked before held_ is changed: a repeated press while held must not count as a new one.
  if (!held_.count(name)) down_.insert(name);
  held_.insert(name);
}

void Input::releaseButton(const std::string& name) {
  held_.erase(name);
}

void Input::tapButton(const std::string& name) {
  down_.insert(name);
  held_.insert(name);
  tapped_.insert(name);
}

void Input::setAxis(const std::string& name, float value) {
  axes_[name] = value;
}

void Input::endFrame() {
  down_.clear();
  for (auto& t : tapped_) held_.erase(t);
  tapped_.clear();
}

}  // namespace rumble
