#include "game/level/camera_shake.h"

#include <algorithm>
#include <cmath>

namespace rumble {
namespace {
// A fixed scramble of the shake's number: fresh phases without drawing on the game's own chance, which
// decides the fight.
float scramble(unsigned n, unsigned axis) {
  unsigned x = n * 2654435761u + axis * 40503u + 12345u;
  x ^= x >> 15;
  x *= 2246822519u;
  x ^= x >> 13;
  return static_cast<float>(x & 0xffff) / 65536.0f * 2 * kPi;
}
}  // namespace

void CameraShake::Shake(float scale) {
  if (!std::isfinite(scale) || scale <= 0) return;
  const float now = left_ > 0 ? scale_ * left_ / duration : 0;
  if (scale < now) return;
  scale_ = scale;
  left_ = duration;
  ++shakes_;
  phase_ = randomize ? Vec3{scramble(shakes_, 0), scramble(shakes_, 1), scramble(shakes_, 2)} : Vec3{};
}

Vec3 CameraShake::offset() const {
  if (left_ <= 0 || duration <= 0) return {};
  const float t = duration - left_;
  const float fade = left_ / duration;
  const float s = scale_ * multiplier * fade * fade;
  const Vec3 local{amplitude.x * std::sin(2 * kPi * frequency.x * t + phase_.x),
                   amplitude.y * std::sin(2 * kPi * frequency.y * t + phase_.y),
                   amplitude.z * std::sin(2 * kPi * frequency.z * t + phase_.z)};
  return gameObject().rotation().rotate(local * s);
}

void CameraShake::update() {
  GameObject& me = gameObject();
  // Untouched since the last frame: it stands where that frame's offset put it, over the same spot.
  const Vec3 p = me.position();
  if (!(p == written_)) base_ = p;
  left_ = std::max(0.0f, left_ - deltaTime());
  const Vec3 to = base_ + offset();
  if (!(to == p)) me.setPosition(to);
  written_ = me.position();
}

}  // namespace rumble
