#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/level/enemy_ai.h"
#include "game/level/health_controller.h"
#include "game/level/hudscript.h"
#include "game/level/weapon_damage.h"
#include "platform/anim.h"
#include "platform/camera.h"
#include "platform/kits.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "platform/world.h"

namespace rumble {
namespace {

// Reach is measured between the fighter's and the opponent's feet, on the ground.
constexpr float kPunchReach = 1.2f;
constexpr float kKickReach = 1.42f;
constexpr float kCloseIn = 1.05f;     // where the approach stops
constexpr float kCrowdRadius = 2.3f;  // opponents this close can join in within a blow or two
constexpr float kSpecialRadius = 1.45f;
constexpr float kFlinch = 1.0f;  // a fighter or opponent just hurt cannot be hurt again for this long
// From the press to the moment the limb's volume switches on, and a little to spare.
constexpr float kPunchLead = 0.1f, kKickLead = 0.2f, kSpare = 0.03f;
constexpr float kFacing = 0.94f;  // cosine of the widest angle a blow is thrown at
constexpr int kStuckAfter = 20;   // frames of pushing without moving before stepping aside
constexpr float kLowHealth = 35;
// How far off a decent player's timing is: blows up to this early or late (seconds), the distance of
// an opponent running in misjudged by up to this much (metres).
constexpr float kEarliest = 0.05f, kLatest = 0.12f, kMisjudged = 0.3f;

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

// The fighter can start a blow from these states; in any other its buttons would only queue one.
bool readyToStrike(const std::string& state) {
  return state == "Idle" || state == "Walk" || state == "Run";
}

}  // namespace

// --- the controls ----------------------------------------------------------------------------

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
  // A finger on the button: a cover laid over it takes the press.
  return bt && bt->shown() && ui::topmostOver(world, *bt, {1920, 1080}).press();
}

void Bot::walk(World& world, Vec3 dir) {
  auto* cam = world.findObjectOfType<Camera>();
  Vec3 f{0, 0, -1};
  if (cam) f = flat(cam->gameObject().forward()).normalized();
  if (f.lengthSquared() < 1e-6f) f = {0, 0, -1};
  const Vec3 r = cross(f, {0, 1, 0});
  setStick(world, {dot(dir, r), dot(dir, f)});
}

// --- what the bot sees -----------------------------------------------------------------------

bool Bot::blocked(World& world, Vec3 from, Vec3 dir, float distance) const {
  // From just outside the fighter's own capsule, at knee and chest height, as the walking does.
  for (float h : {0.45f, 1.2f})
    if (physics::raycast(world, from + Vec3{0, h, 0} + dir * 0.45f, dir, distance,
                         kLayerDefault | kLayerVehicle))
      return true;
  return false;
}

// Kicks hurt more than punches: how much, the fighter's limbs say.
void Bot::readBlows(GameObject& fighter) {
  std::vector<GameObject*> open{&fighter};
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    for (GameObject* c : o->children()) open.push_back(c);
    auto* w = o->getComponent<WeaponDamage>();
    if (!w) continue;
    float& slot = o->name().find("Leg") != std::string::npos ? kickDamage_ : punchDamage_;
    slot = std::max(slot, w->damage);
  }
}

std::vector<Bot::Foe> Bot::look(World& world, Vec3 me) {
  const double now = world.clock().time();
  const float dt = world.clock().deltaTime();
  std::erase_if(seen_, [](const Seen& s) { return !s.opponent; });
  std::vector<Foe> foes;
  for (GameObject* o : world.findObjectsWithTag("Enemy")) {
    auto* h = o->getComponent<HealthController>();
    if (!h || h->isDead) continue;
    auto* ai = o->getComponent<EnemyAI>();
    Foe f{o, h, o->position(), flat(o->position() - me).length(), ai && ai->isAlert, 0, now};
    auto it = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.opponent.get() == o; });
    if (it == seen_.end()) {
      it = seen_.insert(seen_.end(), Seen{o});
      it->distance = f.distance;
    }
    const bool flinching = !h->isHit;
    if (flinching && !it->flinching) it->since = now;
    it->flinching = flinching;
    if (dt > 0) it->closing = 0.7f * it->closing + 0.3f * (it->distance - f.distance) / dt;
    it->distance = f.distance;
    f.closing = it->closing;
    if (flinching) f.hurtableAt = it->since + kFlinch;
    foes.push_back(f);
  }
  std::sort(foes.begin(), foes.end(), [](const Foe& a, const Foe& b) { return a.distance < b.distance; });
  return foes;
}

Bot::Situation Bot::sizeUp(World& world, GameObject& fighter, const std::vector<Foe>& foes) const {
  Situation s;
  s.now = world.clock().time();
  s.me = fighter.position();
  s.facing = flat(fighter.forward()).normalized();
  auto* health = fighter.getComponent<HealthController>();
  s.health = health->power;
  s.reeling = !health->isHit;
  auto* anim = fighter.getComponent<Animator>();
  s.canStrike = anim && readyToStrike(anim->currentState()) && pressCooldown_ == 0;
  GameObject* cover = world.find("HUD/TouchControls/SpecialBtn/Cover");
  s.specialReady = cover && !cover->activeSelf();
  for (const Foe& f : foes) {
    if (!f.alert) continue;
    s.crowd += f.distance < kCrowdRadius;
    s.inSpin += f.distance < kSpecialRadius;
    s.dangerous += f.distance < kKickReach + 0.2f && f.hurtableAt < s.now + 0.35;
  }
  return s;
}

// --- moving ----------------------------------------------------------------------------------

// Outnumbered, or hurt and facing more than one: back off until they string out. Once begun, a retreat
// goes on for a moment; running for ever loses on the clock, so after a few seconds the fighter stands
// for a while whatever comes. Reeling from a hit, the fighter cannot strike back before the opponent
// strikes again: it gets out of reach while the flinch lasts, then turns to meet whoever comes.
bool Bot::fallBack(World& world, const Situation& s, const std::vector<Foe>& foes) {
  const bool outnumbered = s.crowd >= 3 || (s.crowd >= 2 && s.health < kLowHealth);
  if (retreatStarted_ >= 0) {
    const double spent = s.now - retreatStarted_;
    if (spent > 3.0 || (spent > 0.6 && !outnumbered)) {
      retreatStarted_ = -1;
      standUntil_ = spent > 3.0 ? s.now + 2.5 : s.now;
    }
  } else if (outnumbered && s.now >= standUntil_) {
    retreatStarted_ = s.now;
    retreatUntil_ = -1;
  }
  if (retreatStarted_ >= 0 && retreat(world, s.me, foes)) return true;
  if (!s.reeling) return false;
  const bool near =
      std::any_of(foes.begin(), foes.end(), [](const Foe& f) { return f.alert && f.distance < 2.5f; });
  return near && retreat(world, s.me, foes);
}

bool Bot::retreat(World& world, Vec3 me, const std::vector<Foe>& foes) {
  const double now = world.clock().time();
  if (now < retreatUntil_ && !blocked(world, me, retreatDir_, 1.0f)) {
    walk(world, retreatDir_);
    return true;
  }
  // Away from everyone who is coming, the nearest counting most; opponents still standing about
  // count a little, so as not to run into a fresh group.
  Vec3 away{};
  for (const Foe& f : foes) {
    const Vec3 off = flat(me - f.position);
    const float d = std::max(off.length(), 0.3f);
    if (f.alert && d < 8)
      away += off.normalized() * (1 / (d * d));
    else if (!f.alert && d < 14)
      away += off.normalized() * (0.2f / (d * d));
  }
  if (away.lengthSquared() < 1e-8f) return false;
  away = away.normalized();
  // The most open way out among a ring of directions.
  Vec3 best{};
  float bestScore = -1e9f;
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 3.14159265f / 8;
    const Vec3 dir{std::cos(a), 0, std::sin(a)};
    float score = dot(dir, away);
    if (blocked(world, me, dir, 2.5f)) score -= 1.5f;
    // Never through someone: an opponent close by in that direction bars it.
    for (const Foe& f : foes)
      if (f.distance < 2.0f && dot(dir, flat(f.position - me).normalized()) > 0.5f)
        score -= 2.0f / std::max(f.distance, 0.5f);
    if (score > bestScore) bestScore = score, best = dir;
  }
  retreatDir_ = best;
  retreatUntil_ = now + 0.35;
  walk(world, best);
  return true;
}

void Bot::approach(World& world, Vec3 me, const Foe& target) {
  // When pushing gets nowhere (a car or a wall in the way), step aside for a while.
  const float moved = flat(me - lastPosition_).length();
  stuckFrames_ = moved < 0.01f ? stuckFrames_ + 1 : 0;
  lastPosition_ = me;
  if (stuckFrames_ > kStuckAfter) {
    detourFrames_ = 45;
    detourSide_ = -detourSide_;
    stuckFrames_ = 0;
  }
  const Vec3 dir = flat(target.position - me).normalized();
  Vec3 way = dir;
  if (detourFrames_ > 0) {
    --detourFrames_;
    way = (dir * 0.3f + cross(dir, {0, 1, 0}) * detourSide_).normalized();
  }
  // Run while far off, walk the last stretch so as not to overshoot into the opponent's arms.
  const float push = target.distance > 4 ? 1.0f : target.distance > 2 ? 0.8f : 0.5f;
  walk(world, way * push);
}

// --- fighting --------------------------------------------------------------------------------

// Of the opponents in reach, one that a punch finishes, else the one that recovers first (it strikes
// first); with none in reach, the nearest.
const Bot::Foe& Bot::chooseTarget(const std::vector<Foe>& foes) const {
  const Foe* target = &foes.front();
  auto rank = [&](const Foe& f) { return f.hurtableAt - (f.health->power <= punchDamage_ ? 0.5 : 0.0); };
  for (const Foe& f : foes)
    if (f.distance <= kKickReach && (target->distance > kKickReach || rank(f) < rank(*target))) target = &f;
  return *target;
}

void Bot::drawErrors() {
  lateBy_ = std::uniform_real_distribution<float>(-kEarliest, kLatest)(chance_);
  misjudgedBy_ = std::uniform_real_distribution<float>(-kMisjudged, kMisjudged)(chance_);
}

void Bot::engage(World& world, const Situation& s, const Foe& target) {
  const Vec3 dir = flat(target.position - s.me).normalized();
  const float aim = dot(s.facing, dir);
  // Where the opponent will be when a blow thrown now arrives: one running in is met on its way. A
  // blow thrown early is thrown as if the opponent were that much nearer.
  const float early = std::max(-lateBy_, 0.0f), late = std::max(lateBy_, 0.0f);
  auto arriving = [&](float lead) {
    return target.distance + misjudgedBy_ - std::max(target.closing, 0.0f) * (lead + early);
  };
  // One that is coming is waited for: walking into it hands it the first blow.
  const bool coming = target.alert && target.closing > 0.3f && target.distance < 4;
  const bool comingFast = coming && target.closing > 1.5f;
  const bool kickLands = arriving(kKickLead) <= kKickReach;
  if (!coming && target.distance > kCloseIn && !(kickLands && aim > kFacing)) {
    readySince_ = -1;
    approach(world, s.me, target);
    return;
  }
  stuckFrames_ = 0;
  if (aim < kFacing) {
    readySince_ = -1;
    walk(world, dir * 0.12f);
    return;
  }
  setStick(world, {});
  if (!s.canStrike) return;

  // Meet a runner with a kick, which reaches further; finish with a quick punch when it is enough; else
  // kick, which hurts more but starts slower; with two about to strike only the quick punch is in time.
  const bool punchFinishes = punchDamage_ > 0 && target.health->power <= punchDamage_;
  const bool punchLands = arriving(kPunchLead) <= kPunchReach;
  const bool punchBetter = punchLands && (punchFinishes || s.dangerous >= 2 || kickDamage_ <= punchDamage_);
  const bool kick = kickLands && (comingFast || !punchBetter);
  // Land the blow as the flinch ends: a limb that arrives while it lasts is wasted.
  const float lead = kick ? kKickLead : kPunchLead;
  const bool ready = (kick || punchLands) && target.hurtableAt <= s.now + lead + early - kSpare;
  if (!ready) {
    readySince_ = -1;
    return;
  }
  // A late blow goes a moment after the right one.
  if (readySince_ < 0) readySince_ = s.now;
  if (s.now < readySince_ + late) return;
  if (press(world, kick ? "KickBtn" : "PunchBtn")) {
    pressCooldown_ = 6;
    readySince_ = -1;
    drawErrors();
  }
}

// --- the frame -------------------------------------------------------------------------------

void Bot::step(World& world) {
  if (world.sceneName() != "GamePlay") return;
  auto* hud = world.findObjectOfType<Hudscript>();
  // Each level is a fresh fight: nothing seen or planned in the last one counts.
  if (hud && level_.get() != hud) {
    *this = Bot();
    level_ = hud;
  }
  auto* health = hud && hud->Player ? hud->Player->getComponent<HealthController>() : nullptr;
  if (!health) return setStick(world, {});
  if (hud->isLevelEnd) {
    if (!reported_)
      logInfo("bot: the fight is over with " + std::to_string(static_cast<int>(std::ceil(health->power))) +
              " health and " + std::to_string(static_cast<int>(hud->remTime)) + " s on the clock");
    reported_ = true;
    return setStick(world, {});
  }
  // The controls are hidden during the instructions and the pause: nothing to do then.
  if (health->isDead || !world.findObjectOfType<TouchControls>()) return setStick(world, {});
  GameObject& fighter = *hud->Player;
  if (!started_) {
    started_ = true;
    readBlows(fighter);
    chance_.seed(static_cast<std::uint32_t>(world.config().seed));
    drawErrors();
  }
  if (pressCooldown_ > 0) --pressCooldown_;

  const std::vector<Foe> foes = look(world, fighter.position());
  if (foes.empty()) return setStick(world, {});
  const Situation s = sizeUp(world, fighter, foes);

  // A spinning kick hits everyone around: worth it on two or more at once.
  if (s.specialReady && s.canStrike && s.inSpin >= 2 && press(world, "SpecialBtn")) {
    pressCooldown_ = 6;
    return setStick(world, {});
  }
  if (fallBack(world, s, foes)) return;
  engage(world, s, chooseTarget(foes));
}

}  // namespace rumble
