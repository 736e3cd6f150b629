#include "game/level/impact.h"

#include <algorithm>
#include <cmath>

#include "game/level/camera_shake.h"
#include "platform/nav.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {
namespace {

Vec3 alongGround(Vec3 v) {
  return {v.x, 0, v.z};
}

// A step that takes a body this far from the navigation mesh has left it.
constexpr float kOffMesh = 0.05f;

}  // namespace

// --- the struck body -------------------------------------------------------------------------

void HitReaction::hold(float seconds) {
  if (!(seconds > 0)) return;
  if (!anim_) anim_ = getComponent<Animator>();
  if (!anim_) return;
  if (holdLeft_ <= 0) heldSpeed_ = anim_->speed;
  anim_->speed = 0;
  holdLeft_ = std::max(holdLeft_, seconds);
}

void HitReaction::struck(Vec3 direction, float damage) {
  if (!flinchTrigger.empty()) {
    if (!anim_) anim_ = getComponent<Animator>();
    if (anim_) {
      anim_->setTrigger(flinchTrigger);
      flinchFrames_ = 0;
    }
  }
  if (flashTime > 0) {
    if (flashLeft_ <= 0) {
      tints_.clear();
      std::vector<GameObject*> open{figure ? figure.get() : &gameObject()};
      while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        for (GameObject* c : o->children()) open.push_back(c);
        if (auto* m = o->getComponent<MeshRenderer>()) tints_.push_back({m, m->color, m->emissive});
      }
    }
    flashLeft_ = flashTime;
    flash(1);
  }
  const Vec3 dir = alongGround(direction).normalized();
  if (knockBack > 0 && knockBackTime > 0 && dir.lengthSquared() > 0.5f) {
    const float weight = referenceDamage > 0 ? std::clamp(damage / referenceDamage, 0.5f, 2.0f) : 1.0f;
    pushDir_ = dir;
    pushLeft_ = knockBackTime;
    pushDistance_ = knockBack * weight;
  }
}

void HitReaction::flash(float k) {
  for (Tint& t : tints_)
    if (MeshRenderer* m = t.mesh.get()) {
      m->color = {t.color.r + (flashColor.r - t.color.r) * k, t.color.g + (flashColor.g - t.color.g) * k,
                  t.color.b + (flashColor.b - t.color.b) * k, t.color.a};
      m->emissive = std::max(t.emissive, 0.9f * k);
    }
}

void HitReaction::endFlash() {
  for (Tint& t : tints_)
    if (MeshRenderer* m = t.mesh.get()) {
      m->color = t.color;
      m->emissive = t.emissive;
    }
  tints_.clear();
  flashLeft_ = 0;
}

bool HitReaction::pathClear(Vec3 from, Vec3 step) const {
  const float len = step.length();
  const Vec3 dir = step / len;
  // From the body's surface at knee and chest height: walls and cars stop a push.
  for (float h : {0.45f, 1.2f})
    if (physics::raycast(world(), from + Vec3{0, h, 0} + dir * 0.42f, dir, len + 0.05f,
                         kLayerDefault | kLayerVehicle))
      return false;
  // Nor off the edge of the street: there is ground at the feet a little past the step.
  const auto ground = physics::raycast(world(), from + step + dir * 0.15f + Vec3{0, 0.45f, 0}, {0, -1, 0},
                                       1.5f, kLayerGround | kLayerDefault);
  if (!ground || ground->point.y < from.y - 0.02f) return false;
  // A body that walks the navigation mesh stays on it.
  if (auto* agent = getComponent<NavAgent>(); agent && agent->isActiveAndEnabled()) {
    const Vec3 to = from + step;
    const std::optional<Vec3> onMesh = nav::nearestPoint(world(), to);
    if (!onMesh || alongGround(*onMesh - to).length() > kOffMesh) return false;
  }
  return true;
}

void HitReaction::push(float dt) {
  // Slowing evenly to a stop: with `left` of the push's time to go, (left / time)^2 of its distance is.
  const float before = pushLeft_ / knockBackTime;
  pushLeft_ = std::max(0.0f, pushLeft_ - dt);
  const float after = pushLeft_ / knockBackTime;
  const Vec3 step = pushDir_ * (pushDistance_ * (before * before - after * after));
  if (step.lengthSquared() < 1e-10f) return;
  GameObject& me = gameObject();
  const Vec3 at = me.position();
  if (pathClear(at, step))
    me.setPosition(at + step);
  else
    pushLeft_ = 0;  // against a wall or at the mesh's edge: the push is spent
}

void HitReaction::update() {
  const float dt = deltaTime();
  if (dt <= 0) return;
  if (holdLeft_ > 0) {
    holdLeft_ -= dt;
    if (holdLeft_ <= 0 && anim_) anim_->speed = heldSpeed_;
  }
  if (flashLeft_ > 0) {
    flashLeft_ -= dt;
    if (flashLeft_ <= 0)
      endFlash();
    else
      flash(flashLeft_ / flashTime);
  }
  if (pushLeft_ > 0) push(dt);
  // The animation has had its frame to take the flinch: one it did not take is not kept for later.
  if (flinchFrames_ >= 0 && holdLeft_ <= 0 && ++flinchFrames_ >= 2) {
    if (anim_) anim_->resetTrigger(flinchTrigger);
    flinchFrames_ = -1;
  }
}

void HitReaction::onDisable() {
  if (holdLeft_ > 0 && anim_) anim_->speed = heldSpeed_;
  holdLeft_ = 0;
  endFlash();
  pushLeft_ = 0;
}

// --- the level's feedback --------------------------------------------------------------------

void BlowFeedback::start() {
  shake_ = world().findObjectOfType<CameraShake>();
  if (comboText) comboText->gameObject().setActive(false);
}

void BlowFeedback::landed(GameObject* attacker, GameObject& target, float damage) {
  const bool onFighter = target.compareTag("Player");
  floatNumber(target.position() + Vec3{0, 2.1f, 0}, damage, onFighter);
  if (attacker && attacker->compareTag("Player")) countCombo();
  if (!shake_)
    if (auto* s = world().findObjectOfType<CameraShake>()) shake_ = s;
  if (shake_) shake_->Shake(std::min(maxShake, damage * shakePerDamage));
}

void BlowFeedback::floatNumber(Vec3 at, float damage, bool onFighter) {
  if (!numbers || !std::isfinite(damage)) return;
  GameObject& o = world().createObject("Damage", numbers.get());
  auto& text = o.addComponent<Text>(std::to_string(static_cast<int>(std::lround(damage))), numberSize);
  text.color = onFighter ? takenColor : dealtColor;
  text.layout = UiLayout::at({0.5f, 0.5f}, {260, 100});
  // Numbers of a quick chain step aside from one another instead of piling up.
  const float side = (live_.size() % 3 == 0 ? 0.0f : live_.size() % 3 == 1 ? 0.35f : -0.35f);
  auto& anchor = o.addComponent<WorldAnchor>();
  Number n{&o, &text, &anchor, at + Vec3{side, 0, 0}, 0};
  anchor.offset = n.from;
  live_.push_back(n);
}

void BlowFeedback::countCombo() {
  const double now = world().clock().time();
  combo_ = now - lastComboBlow_ <= comboWindow ? combo_ + 1 : 1;
  lastComboBlow_ = now;
  if (comboText && combo_ >= 2) {
    comboText->text = std::to_string(combo_) + " HIT COMBO";
    comboText->gameObject().setActive(true);
  }
}

void BlowFeedback::update() {
  const float dt = deltaTime();
  if (dt <= 0) return;
  for (Number& n : live_) {
    n.age += dt;
    const float t = std::min(n.age / numberLife, 1.0f);
    if (t >= 1) {
      if (n.object) world().destroy(*n.object);
      continue;
    }
    if (n.anchor) n.anchor->offset = n.from + Vec3{0, numberRise * (1 - (1 - t) * (1 - t)), 0};
    if (n.text) {
      n.text->color.a = 1 - t * t * t;
      // A pop as it appears.
      n.text->fontSize = numberSize * (1 + 0.45f * std::max(0.0f, 1 - n.age / 0.1f));
    }
  }
  std::erase_if(live_, [&](const Number& n) { return n.age >= numberLife || !n.object; });
  // The chain is broken once the window passes; its count stays up a moment longer.
  if (combo_ > 0 && world().clock().time() - lastComboBlow_ > comboWindow) combo_ = 0;
  if (comboText && comboText->gameObject().activeSelf() &&
      world().clock().time() - lastComboBlow_ > comboWindow + 0.6)
    comboText->gameObject().setActive(false);
}

// --- a landed blow ---------------------------------------------------------------------------

namespace {
// A flash and a spray of sparks where the blow met the body: at chest height, on the attacker's side,
// flying on along the blow. Heavier blows throw more of them, further.
void sparksOfBlow(GameObject& target, Vec3 along, float damage) {
  auto* fx = ParticleBursts::of(target.world());
  if (!fx || !std::isfinite(damage)) return;
  Vec3 dir{along.x, 0, along.z};
  const float length = dir.length();
  dir = length > 1e-4f ? dir / length : target.forward() * -1.0f;
  const Vec3 at = target.position() + Vec3{0, 1.25f, 0} - dir * 0.3f;
  const float k = std::clamp(damage / 20, 0.5f, 3.0f);
  fx->emit(ParticleBursts::Kind::Flash, at, 1, {}, k);
  fx->emit(ParticleBursts::Kind::Sparks, at, 5 + static_cast<int>(5 * k), dir + Vec3{0, 0.3f, 0}, k);
}
}  // namespace

namespace {
// A car's paint: the colour of its biggest unlit part (the body, not its lamps or glass).
Color paintOf(const GameObject& car) {
  Color paint{0.5f, 0.5f, 0.52f, 1};
  float biggest = 0;
  auto visit = [&](auto& self, const GameObject& o) -> void {
    if (const auto* m = o.getComponent<MeshRenderer>(); m && m->emissive < 0.5f && m->color.a > 0.5f) {
      const float volume = std::fabs(m->size.x * m->size.y * m->size.z);
      if (volume > biggest) biggest = volume, paint = m->color;
    }
    for (const GameObject* c : o.children()) self(self, *c);
  };
  visit(visit, car);
  paint.a = 1;
  return paint;
}
}  // namespace

void carBurst(GameObject& car, bool smoke) {
  auto* fx = ParticleBursts::of(car.world());
  if (!fx) return;
  const Vec3 at = car.position() + Vec3{0, 0.8f, 0};
  fx->emit(ParticleBursts::Kind::Flash, at, 1, {}, 3);
  // Thrown clear of the car's own outline, and big enough to see from the camera behind the fighter.
  fx->emit(ParticleBursts::Kind::Debris, at, 10, {0, 1, 0}, 2.4f, paintOf(car));
  fx->emit(ParticleBursts::Kind::Debris, at, 6, {0, 1, 0}, 2.4f);
  fx->emit(ParticleBursts::Kind::Debris, at, 5, {0, 1, 0}, 2.0f, {0.78f, 0.86f, 0.92f, 0.9f});
  fx->emit(ParticleBursts::Kind::Sparks, at, 12, {0, 1, 0}, 2);
  if (smoke) fx->emit(ParticleBursts::Kind::Smoke, at, 6, {0, 1, 0}, 1);
}

void landBlow(GameObject* attacker, GameObject& target, float damage) {
  const Vec3 along = attacker ? target.position() - attacker->position() : -target.forward();
  if (auto* a = attacker ? attacker->getComponent<HitReaction>() : nullptr) a->hold(a->hitStop);
  if (auto* t = target.getComponent<HitReaction>()) {
    t->hold(t->hitStop);
    t->struck(along, damage);
  }
  if (auto* feedback = target.world().findObjectOfType<BlowFeedback>())
    feedback->landed(attacker, target, damage);
  sparksOfBlow(target, along, damage);
}

}  // namespace rumble
