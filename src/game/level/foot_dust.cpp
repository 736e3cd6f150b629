/*
 * Derives ground speed from the body's movement between updates and turns foot and hip heights
 * into dust events. Each foot, and the fall, has a latch with separate thresholds for setting and
 * clearing, so a height wavering around one threshold gives a single burst.
 */
#include "game/level/foot_dust.h"

#include <cmath>

#include "platform/render.h"
#include "platform/world.h"

namespace rumble {

void FootDust::start() {
  last_ = gameObject().position();
}

void FootDust::update() {
  const float dt = deltaTime();
  if (dt <= 0) return;
  const Vec3 at = gameObject().position();
  Vec3 moved = at - last_;
  moved.y = 0;
  last_ = at;
  const float speed = moved.length() / dt;

  GameObject* feet[2] = {leftFoot.get(), rightFoot.get()};
  for (int i = 0; i < 2; ++i) {
    if (!feet[i]) continue;
    const float h = feet[i]->position().y - at.y;
    if (h > liftHeight) {
      lifted_[i] = true;
    } else if (lifted_[i] && h < plantHeight) {
      lifted_[i] = false;
      // The latch clears even on a slow step, which just raises no dust. Since speed * dt is the
      // distance moved, the division yields a unit heading.
      if (speed >= minSpeed) step(*feet[i], speed, moved / (speed * dt));
    }
  }

  if (!hips) return;
  const float h = hips->position().y - at.y;
  if (!fallen_ && h < fallHeight) {
    fallen_ = true;
    ++falls_;
    if (auto* fx = ParticleBursts::of(world())) {
      Vec3 ground = hips->position();
      ground.y = at.y + 0.05f;
      fx->emit(ParticleBursts::Kind::Dust, ground, 14, {}, 1.8f);
    }
  } else if (fallen_ && h > fallHeight + 0.2f) {
    // With the default fallHeight the hips must rise above 0.7 before another fall counts.
    fallen_ = false;
  }
}

void FootDust::step(GameObject& foot, float speed, Vec3 heading) {
  ++steps_;
  auto* fx = ParticleBursts::of(world());
  if (!fx) return;
  // Kicked back from the step, and more of it at a run.
  const Vec3 back = -heading;
  // With 3 puffs, a step at 4 units a second or slower emits 1 particle and a faster one 3.
  const int count = speed > 4 ? puffs : std::max(1, puffs / 2);
  fx->emit(ParticleBursts::Kind::Dust, foot.position(), count, back * 0.5f + Vec3{0, 0.4f, 0},
           std::min(2.0f, speed / 4));
}

}  // namespace rumble
