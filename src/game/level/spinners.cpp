/*
 * Turns props by an angle scaled with frame time, so their rate does not depend on the frame rate.
 */
#include "game/level/spinners.h"

namespace rumble {

void ObjectRotation::update() {
  if (!canMove) return;
  // At speed 90, a 0.02 s frame turns 1.8 degrees about each flagged axis.
  const float degrees = speed * deltaTime();
  GameObject& o = gameObject();
  if (x) o.rotateLocal({1, 0, 0}, degrees);
  if (y) o.rotateLocal({0, 1, 0}, degrees);
  if (z) o.rotateLocal({0, 0, 1}, degrees);
}

void RotationHelper::update() {
  gameObject().rotateLocal({1, 0, 0}, 10 * multiplier * deltaTime());
}

}  // namespace rumble
