#include "game/level/locomotion.h"

#include <cmath>

#include "game/level/health_controller.h"
#include "platform/anim.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

bool Locomotion::blocked(Vec3 from, Vec3 step) const {
  const float len = step.length();
  if (len <= 0) return false;
  const Vec3 dir = step / len;
  // From the capsule's surface at knee and chest height, so the fighter's own capsule is never hit.
  for (float h : {0.45f, 1.2f}) {
    Vec3 origin = from + Vec3{0, h, 0} + dir * 0.45f;
    if (physics::raycast(world(), origin, dir, len + 0.15f, kLayerDefault | kLayerVehicle | kLayerCharacter))
      return true;
  }
  // A wall met at a glancing angle passes beside those rays: look ahead to either side from the centre
  // of the new place, which no solid can be in, so the capsule's sides stop the fighter too.
  const Vec3 centre = from + step + Vec3{0, 0.45f, 0};
  const Vec3 side = cross(dir, {0, 1, 0});
  for (Vec3 out : {(dir + side).normalized(), (dir - side).normalized()})
    if (physics::raycast(world(), centre, out, 0.5f, kLayerDefault | kLayerVehicle)) return true;
  // The street ends somewhere: no stepping off its edge into the void. Under the new place, and a little
  // ahead of it (rays still find a box's rounded edge some centimetres past it), there must be something
  // to stand on at the fighter's feet, not the side of the street's slab.
  for (Vec3 at : {centre, centre + dir * 0.15f}) {
    const auto ground = physics::raycast(world(), at, {0, -1, 0}, 1.5f, kLayerGround | kLayerDefault);
    if (!ground || ground->point.y < from.y - 0.02f) return true;
  }
  return false;
}

void Locomotion::update() {
  auto* anim = getComponent<Animator>();
  if (!aim) aim = getComponent<FighterAim>();
  auto idle = [&] {
    if (anim) anim->setFloat("Speed", 0);
    if (aim) aim->stick = {};
  };
  auto* health = getComponent<HealthController>();
  if ((health && health->isDead) || (controls && !controls->gameObject().activeInHierarchy())) return idle();

  Vec2 stick = controls ? controls->stick : Vec2{};
  if (joystick && joystick->value.length() > stick.length()) stick = joystick->value;
  bool touch = stick.length() > 0.05f;
  Input& in = world().input();
  Vec2 keys{in.getAxis("Horizontal"), in.getAxis("Vertical")};
  if (keys.length() > stick.length()) {
    stick = keys.length() > 1 ? keys * (1 / keys.length()) : keys;
    touch = false;
  }
  const float amount = stick.length();
  if (amount < 0.1f || deltaTime() <= 0) return idle();
  const bool run = (controls && controls->runHeld) || in.getButton("Run") || (touch && amount > 0.9f);

  Vec3 forward{0, 0, -1}, right{1, 0, 0};
  if (view) {
    Vec3 f = view->forward();
    f.y = 0;
    if (f.lengthSquared() > 1e-6f) {
      forward = f.normalized();
      right = cross(forward, {0, 1, 0});
    }
  }
  const Vec3 dir = (right * stick.x + forward * stick.y).normalized();
  const Vec3 step = dir * ((run ? runSpeed : walkSpeed) * std::min(amount, 1.0f) * deltaTime());
  GameObject& me = gameObject();
  const Vec3 at = me.position();
  if (!blocked(at, step)) {
    me.setPosition(at + step);
  } else {
    // Slide along what is in the way.
    for (Vec3 part : {Vec3{step.x, 0, 0}, Vec3{0, 0, step.z}})
      if (part.lengthSquared() > 1e-10f && !blocked(at, part)) {
        me.setPosition(at + part);
        break;
      }
  }
  if (aim) aim->stick = dir * std::min(amount, 1.0f);
  // While an attack is aimed at an opponent, the aim has the fighter's facing.
  if (!aim || !aim->steering()) {
    const float t = 1 - std::exp(-turnRate * deltaTime());
    me.setRotation(slerp(me.rotation(), Quat::lookRotation(dir), t));
  }
  if (anim) anim->setFloat("Speed", run ? 1.0f : 0.5f);
}

}  // namespace rumble
