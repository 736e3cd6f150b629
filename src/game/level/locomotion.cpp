// The level's content components: limb switches, walking, the follow camera and small effects.
#include <cmath>

#include "content/level_parts.h"
#include "game/level/fighter_aim.h"
#include "game/level/health_controller.h"
#include "platform/audio.h"

namespace rumble::content {

void FighterLimbs::set(const Ref<GameObject>& limb, bool on, const Ref<AudioSource>& swing) {
  if (!limb) return;
  if (auto* volume = limb->getComponent<Collider>()) volume->setEnabled(on);
  if (on && swing) swing->play();
}

// --- walking ---------------------------------------------------------------------------------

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

// --- camera ----------------------------------------------------------------------------------

void FollowCamera::start() {
  if (!target) target = world().findWithTag("Player");
  hud_ = world().findObjectOfType<Hudscript>();
  if (!target) return;
  Vec3 f = target->forward();
  f.y = 0;
  heading = f.lengthSquared() > 1e-6f ? Quat::lookRotation(f.normalized()) : Quat{};
  rest_ = target->position() + heading.rotate(offset);
  gameObject().setPosition(rest_);
  gameObject().lookAt(target->position() + Vec3{0, 1.2f, 0});
}

// While a car is carried: how far the view's middle moves from the fighter toward the nearest opponents,
// with `off` pulled back to fit them in.
Vec3 FollowCamera::carriedFraming(Vec3& off) const {
  const Vec3 me = target->position();
  GameObject* near[2] = {nullptr, nullptr};
  float dist[2] = {frameRadius, frameRadius};
  for (GameObject* o : world().findObjectsWithTag("Enemy")) {
    auto* h = o->getComponent<HealthController>();
    if (h && h->isDead) continue;
    const Vec3 d = o->position() - me;
    const float g = std::sqrt(d.x * d.x + d.z * d.z);
    if (g < dist[0]) {
      near[1] = near[0], dist[1] = dist[0];
      near[0] = o, dist[0] = g;
    } else if (g < dist[1]) {
      near[1] = o, dist[1] = g;
    }
  }
  if (!near[0]) return {};
  Vec3 centre = near[0]->position();
  float spread = dist[0];
  if (near[1]) {
    centre = (centre + near[1]->position()) * 0.5f;
    spread = dist[1];
  }
  off = off * (1 + carry_ * std::clamp((spread - 4) / 12, 0.0f, 0.45f));
  const Vec3 shift = (centre - me) * (0.35f * carry_);
  return {shift.x, 0, shift.z};
}

void FollowCamera::update() {
  if (!target) return;
  const float dt = deltaTime();
  const bool carrying = hud_ && hud_->carIsLifted;
  carry_ += ((carrying ? 1.0f : 0.0f) - carry_) * (1 - std::exp(-2.5f * dt));
  Vec3 off = lerp(offset, carryOffset, carry_);
  const Vec3 shift = carry_ > 0.01f ? carriedFraming(off) : Vec3{};
  const Vec3 look = target->position() + shift + Vec3{0, 1.2f, 0};
  const Vec3 goal = target->position() + shift + heading.rotate(off);
  const float t = 1 - std::exp(-smoothing * dt);
  rest_ = lerp(rest_, goal, t);
  gameObject().setPosition(rest_);
  gameObject().lookAt(look);
}

void FaceCamera::update() {
  if (hideWith && !hideWith->activeSelf()) return gameObject().setActive(false);
  if (!camera) camera = world().findObjectOfType<Camera>();
  if (camera) gameObject().setRotation(camera->gameObject().rotation());
}

// --- small effects ---------------------------------------------------------------------------

void ShowEvent::onEnable() {
  if (target) startRoutine(fire());
}

Routine ShowEvent::fire() {
  co_await wait(delay);
  if (target) target->call(operation);
}

}  // namespace rumble::content
