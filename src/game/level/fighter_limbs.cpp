/*
 * Switches a limb's collider, with a swing sound only on enabling; a limb without a collider still
 * sounds.
 */
#include "game/level/fighter_limbs.h"

#include "platform/physics.h"

namespace rumble {

void FighterLimbs::set(const Ref<GameObject>& limb, bool on, const Ref<AudioSource>& swing) {
  if (!limb) return;
  if (auto* volume = limb->getComponent<Collider>()) volume->setEnabled(on);
  if (on && swing) swing->play();
}

}  // namespace rumble
