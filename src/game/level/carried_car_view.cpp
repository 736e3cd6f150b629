/*
 * Compares the HUD's carried car with the one held here, collecting a new car's meshes or
 * restoring the old one's, then eases the opacity. Each change multiplies the alpha recorded at
 * pickup, so repeated fading does not accumulate. Disabling the component also restores the car.
 */
#include "game/level/carried_car_view.h"

#include <algorithm>
#include <cmath>

#include "game/level/hudscript.h"
#include "platform/physics.h"
#include "platform/world.h"

namespace rumble {

void CarriedCarView::start() {
  hud_ = world().findObjectOfType<Hudscript>();
}

bool CarriedCarView::hides(const GameObject& car) const {
  if (!hud_ || !hud_->Player) return false;
  Vec3 size{4.5f, 1.5f, 2.0f}, centre{0, 0.75f, 0};
  if (auto* box = car.getComponent<BoxCollider>()) size = box->size(), centre = box->center();
  // The segment from the eye to the chest, in the car's own space, against its box (a slab test).
  const Quat back = car.rotation().conjugate();
  const Vec3 scale = car.lossyScale();
  auto local = [&](Vec3 p) {
    const Vec3 q = back.rotate(p - car.position());
    return Vec3{q.x / scale.x, q.y / scale.y, q.z / scale.z} - centre;
  };
  const Vec3 a = local(gameObject().position());
  const Vec3 b = local(hud_->Player->position() + Vec3{0, chest, 0});
  const Vec3 d = b - a;
  // The stretch of the segment inside the slabs tested so far, as fractions from eye (0) to chest
  // (1). Starting at 0 and 1 leaves out a box behind the camera or beyond the fighter.
  float in = 0, out = 1;
  const float half[3] = {size.x / 2, size.y / 2, size.z / 2};
  const float from[3] = {a.x, a.y, a.z}, step[3] = {d.x, d.y, d.z};
  for (int i = 0; i < 3; ++i) {
    // Parallel to this pair of faces: it misses if it starts outside them, and dividing by the
    // step would blow up.
    if (std::fabs(step[i]) < 1e-6f) {
      if (std::fabs(from[i]) > half[i]) return false;
      continue;
    }
    float t0 = (-half[i] - from[i]) / step[i], t1 = (half[i] - from[i]) / step[i];
    if (t0 > t1) std::swap(t0, t1);
    in = std::max(in, t0);
    out = std::min(out, t1);
    if (in > out) return false;
  }
  return true;
}

void CarriedCarView::take(GameObject& car) {
  // The previous car must get its own alphas back before parts_ is refilled.
  release();
  car_ = &car;
  std::vector<GameObject*> open{&car};
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    for (GameObject* c : o->children()) open.push_back(c);
    // Fire and glow stay as they are: only the body fades.
    if (auto* m = o->getComponent<MeshRenderer>(); m && m->emissive < 0.5f) parts_.push_back({m, m->color.a});
  }
}

void CarriedCarView::apply(float opacity) {
  opacity_ = opacity;
  for (Part& p : parts_)
    if (MeshRenderer* m = p.mesh.get()) m->color.a = p.alpha * opacity;
}

void CarriedCarView::release() {
  apply(1);
  parts_.clear();
  car_ = nullptr;
}

void CarriedCarView::update() {
  GameObject* carried = hud_ ? hud_->carriedCar() : nullptr;
  if (carried != car_.get()) {
    if (!carried) return release();
    take(*carried);
  }
  if (!carried) return;
  const float want = hides(*carried) ? seeThrough : 1.0f;
  const float t = 1 - std::exp(-fadeRate * deltaTime());
  float next = opacity_ + (want - opacity_) * t;
  // Easing only approaches its goal, so the last hundredth snaps and apply can stop running.
  if (std::fabs(next - want) < 0.01f) next = want;
  if (next != opacity_) apply(next);
}

void CarriedCarView::onDisable() {
  release();
}

}  // namespace rumble
