#include <algorithm>
#include <cmath>

#include "platform/render.h"
#include "platform/world.h"

namespace rumble {

namespace {

constexpr float kGravity = 9.8f;

struct KindLook {
  float life, lifeSpread;  // seconds
  float speed, speedSpread;
  float size, sizeSpread;
  float rise;   // metres a second added upward at birth
  float fall;   // share of gravity
  float drag;   // share of speed lost each second
  float grow;   // times its birth size at the end of its life
  Color color;  // at birth
};

const KindLook& lookOf(ParticleBursts::Kind k) {
  // Dust: a low tan puff that spreads and settles. Sparks: quick hot points that fall. Flash: one bright
  // bloom that is gone in a tenth of a second, half a metre across at a blow (the fighters stay in sight
  // through it), more at a crash. Debris: dark bits that fly, fall and lie on the street a moment. Smoke: a
  // grey cloud that climbs and spreads.
  static const KindLook looks[] = {
      {0.6f, 0.3f, 1.1f, 0.8f, 0.26f, 0.14f, 0.35f, 0.05f, 2.4f, 2.4f, {0.66f, 0.6f, 0.5f, 0.7f}},
      {0.25f, 0.15f, 5.0f, 3.0f, 0.13f, 0.05f, 1.2f, 0.6f, 0.5f, 0.6f, {1.0f, 0.85f, 0.45f, 1.0f}},
      {0.11f, 0.02f, 0.0f, 0.0f, 0.5f, 0.08f, 0.0f, 0.0f, 0.0f, 1.7f, {1.0f, 0.95f, 0.8f, 0.9f}},
      {1.4f, 0.5f, 2.2f, 1.2f, 0.16f, 0.08f, 0.8f, 1.0f, 0.2f, 1.0f, {0.16f, 0.15f, 0.15f, 0.95f}},
      {1.6f, 0.6f, 0.9f, 0.6f, 0.55f, 0.3f, 1.1f, -0.02f, 0.8f, 2.6f, {0.3f, 0.29f, 0.28f, 0.55f}},
  };
  return looks[static_cast<int>(k)];
}

}  // namespace

float ParticleBursts::chance() {
  // xorshift32: cheap, and apart from the game's own generator.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

ParticleBursts* ParticleBursts::of(World& world) {
  return world.findObjectOfType<ParticleBursts>();
}

void ParticleBursts::emit(Kind kind, Vec3 at, int count, Vec3 along, float strength, Color tint) {
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || !std::isfinite(strength))
    return;
  const KindLook& k = lookOf(kind);
  const bool tinted = tint.a > 0 && std::isfinite(tint.r + tint.g + tint.b + tint.a);
  const Color base = tinted ? Color{std::clamp(tint.r, 0.0f, 1.0f), std::clamp(tint.g, 0.0f, 1.0f),
                                    std::clamp(tint.b, 0.0f, 1.0f), std::min(1.0f, tint.a)}
                            : k.color;
  strength = std::clamp(strength, 0.1f, 4.0f);
  const float alongLength = along.length();
  const Vec3 dir = alongLength > 1e-4f ? along / alongLength : Vec3{};
  count = std::clamp(count, 0, kCapacity);
  for (int n = 0; n < count; ++n) {
    // A free place, else the oldest (never one of this burst's own, which are newer than every other).
    int slot = -1, oldest = next_;
    float mostAge = -1;
    for (int i = 0; i < kCapacity && slot < 0; ++i) {
      const int j = (next_ + i) % kCapacity;
      if (pool_[j].age >= pool_[j].life)
        slot = j;
      else if (pool_[j].age > mostAge)
        mostAge = pool_[j].age, oldest = j;
    }
    if (slot < 0) {
      slot = oldest;
    } else {
      ++live_;
    }
    next_ = (slot + 1) % kCapacity;

    Particle& p = pool_[slot];
    // A direction about `along` (a cone of about 50 degrees), or anywhere round when there is none.
    const float a = chance() * 6.2831853f, up = chance();
    Vec3 spread{std::cos(a), up * 0.8f, std::sin(a)};
    Vec3 d = dir.lengthSquared() > 0 ? dir + spread * 0.65f : spread;
    const float dl = d.length();
    d = dl > 1e-4f ? d / dl : Vec3{0, 1, 0};
    const float speed = (k.speed + k.speedSpread * chance()) * std::sqrt(strength);
    p.kind = kind;
    p.position = at;
    p.velocity = d * speed + Vec3{0, k.rise * (0.5f + chance()), 0};
    p.age = 0;
    p.life = k.life + k.lifeSpread * chance();
    p.size = (k.size + k.sizeSpread * chance()) * std::min(2.0f, 0.6f + 0.4f * strength);
    const float shade = 0.85f + 0.3f * chance();
    p.color = {std::min(1.0f, base.r * shade), std::min(1.0f, base.g * shade), std::min(1.0f, base.b * shade),
               base.a};
  }
}

void ParticleBursts::update() {
  const float dt = deltaTime();
  if (dt <= 0 || live_ == 0) return;
  int live = 0;
  for (Particle& p : pool_) {
    if (p.age >= p.life) continue;
    p.age += dt;
    if (p.age >= p.life) continue;
    ++live;
    const KindLook& k = lookOf(p.kind);
    p.velocity.y -= kGravity * k.fall * dt;
    p.velocity = p.velocity * std::max(0.0f, 1 - k.drag * dt);
    p.position += p.velocity * dt;
    // The street stops what falls: debris skids and lies, dust and sparks stay above it.
    const float floor = 0.02f + 0.5f * sizeNow(p) * (p.kind == Kind::Debris ? 0.4f : 0.3f);
    if (p.position.y < floor) {
      p.position.y = floor;
      // Debris hops once off a hard landing and then lies still.
      if (p.velocity.y < 0)
        p.velocity.y = p.kind == Kind::Debris && p.velocity.y < -2 ? -0.25f * p.velocity.y : 0;
      p.velocity.x *= 0.6f;
      p.velocity.z *= 0.6f;
    }
  }
  live_ = live;
}

float ParticleBursts::sizeNow(const Particle& p) {
  const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
  return p.size * (1 + (lookOf(p.kind).grow - 1) * t);
}

Color ParticleBursts::colorNow(const Particle& p) {
  const float t = p.life > 0 ? std::clamp(p.age / p.life, 0.0f, 1.0f) : 1.0f;
  Color c = p.color;
  switch (p.kind) {
    case Kind::Sparks:  // white hot to orange
      c.g *= 1 - 0.45f * t;
      c.b *= 1 - 0.8f * t;
      c.a *= 1 - t * t;
      break;
    case Kind::Debris:  // solid until the last third
      c.a *= std::min(1.0f, 3 * (1 - t));
      break;
    case Kind::Flash:
      c.a *= 1 - t;
      break;
    default:  // soft in, long out
      c.a *= std::min(1.0f, t * 8) * (1 - t) * (1 - t);
      break;
  }
  return c;
}

}  // namespace rumble
