#include "app/bot.h"

#include <cmath>
#include <limits>

#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "platform/camera.h"
#include "platform/kits.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {
namespace {

constexpr float kReach = 1.25f;   // ground distance at which the fighter's blows land
constexpr int kAttackEvery = 22;  // frames between attack buttons
constexpr int kStuckAfter = 24;   // frames of pushing without moving before stepping aside

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

}  // namespace

void Bot::setStick(World& world, Vec2 value) {
  if (auto* touch = world.findObjectOfType<TouchControls>()) {
    touch->stick = value;
    touch->runHeld = false;
  }
  if (auto* stick = world.findObjectOfType<Joystick>()) stick->value = value;
}

bool Bot::press(World& world, const char* button) {
  GameObject* b = world.find(std::string("HUD/TouchControls/") + button);
  auto* bt = b ? b->getComponent<Button>() : nullptr;
  return bt && bt->press();
}

// Steers the stick so the fighter walks along `dir` (a ground direction) relative to the camera.
bool Bot::turnToward(World& world, GameObject& fighter, Vec3 dir) {
  (void)fighter;
  auto* cam = world.findObjectOfType<Camera>();
  Vec3 f{0, 0, -1};
  if (cam) f = flat(cam->gameObject().forward()).normalized();
  if (f.lengthSquared() < 1e-6f) f = {0, 0, -1};
  const Vec3 r = cross(f, {0, 1, 0});
  setStick(world, {dot(dir, r), dot(dir, f)});
  return true;
}

void Bot::step(World& world) {
  if (world.sceneName() != "GamePlay") return;
  auto* hud = world.findObjectOfType<Hudscript>();
  auto* touch = world.findObjectOfType<TouchControls>();
  // The controls are hidden during the instructions, the pause and at the end: nothing to do then.
  if (!hud || !touch || hud->isLevelEnd || !hud->Player) return setStick(world, {});
  GameObject& fighter = *hud->Player;
  if (auto* h = fighter.getComponent<HealthController>(); !h || h->isDead) return setStick(world, {});

  GameObject* target = nullptr;
  float best = std::numeric_limits<float>::max();
  int crowd = 0;
  const Vec3 me = fighter.position();
  for (GameObject* o : world.findObjectsWithTag("Enemy")) {
    auto* h = o->getComponent<HealthController>();
    if (!h || h->isDead) continue;
    const float d = flat(o->position() - me).length();
    crowd += d < 2.5f;
    if (d < best) best = d, target = o;
  }
  if (!target) return setStick(world, {});

  const Vec3 to = flat(target->position() - me);
  const Vec3 dir = to.normalized();
  if (cooldown_ > 0) --cooldown_;

  GameObject* cover = world.find("HUD/TouchControls/SpecialBtn/Cover");
  const bool specialReady = cover && !cover->activeSelf();

  if (best > kReach) {
    // Walk in; when pushing gets nowhere (a car or a wall in the way), step aside for a while.
    const float moved = flat(me - lastPosition_).length();
    stuckFrames_ = moved < 0.01f ? stuckFrames_ + 1 : 0;
    lastPosition_ = me;
    if (stuckFrames_ > kStuckAfter) {
      detourFrames_ = 45;
      detourSide_ = -detourSide_;
      stuckFrames_ = 0;
    }
    Vec3 way = dir;
    if (detourFrames_ > 0) {
      --detourFrames_;
      way = (dir * 0.3f + cross(dir, {0, 1, 0}) * detourSide_).normalized();
    }
    const float push = best > 6 ? 1.0f : 0.8f;
    turnToward(world, fighter, way * push);
    return;
  }

  // In reach: face the opponent, then strike.
  const float facing = dot(flat(fighter.forward()).normalized(), dir);
  if (facing < 0.9f) {
    turnToward(world, fighter, dir * 0.15f);
    return;
  }
  setStick(world, {});
  // A blow on a closed hit gate is wasted: strike the moment it opens again.
  auto* targetHealth = target->getComponent<HealthController>();
  if (cooldown_ > 0 || (targetHealth && !targetHealth->isHit)) return;
  if (specialReady && (crowd >= 2 || target->name() == "Gangster"))
    press(world, "SpecialBtn");
  else
    press(world, ++attacks_ % 3 == 0 ? "KickBtn" : "PunchBtn");
  cooldown_ = kAttackEvery;
}

}  // namespace rumble
