#include "app/bot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/level/hudscript.h"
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
// A body just hurt cannot be hurt again for about this long: a blow that lands meanwhile shows nothing.
constexpr float kFlinch = 1.0f;
// From the press to the moment the limb lands, and a little to spare.
constexpr float kPunchLead = 0.1f, kKickLead = 0.2f, kSpare = 0.03f;
// The widest angle off its facing a blow is thrown at: the fighter's aim turns him the rest of the way.
constexpr float kFacing = 0.94f;
constexpr int kStuckAfter = 20;  // frames of pushing without moving before stepping aside
constexpr float kLowHealth = 0.35f;
// What a bar's drop is put down to: the last blow thrown, if it was thrown this recently.
constexpr double kBlowLands = 0.7;
// What a blow is guessed to take of a bar before one has been seen to land.
constexpr float kGuessPunch = 0.3f, kGuessKick = 0.4f;
// How far off a decent player's timing is: blows up to this early or late (seconds), the distance of
// an opponent running in misjudged by up to this much (metres).
constexpr float kEarliest = 0.05f, kLatest = 0.12f, kMisjudged = 0.3f;
// A novice presses punch about this often while an opponent is near, and goes at it from this close.
constexpr float kMashSeconds = 0.22f, kMashReach = 1.9f;

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

// The fighter can start a blow from these poses; in any other its buttons would only queue one.
bool readyToStrike(const std::string& state) {
  return state == "Idle" || state == "Walk" || state == "Run";
}

// The bar drawn over an opponent's head: shown while it stands, and as long as its health.
struct Bar {
  bool shown = false;
  float fill = 1;
};
GameObject* findBar(GameObject& body) {
  std::vector<GameObject*> open{&body};
  while (!open.empty()) {
    GameObject* o = open.back();
    open.pop_back();
    if (o != &body && o->name() == "HealthBar") return o;
    for (GameObject* c : o->children()) open.push_back(c);
  }
  return nullptr;
}
Bar readBar(GameObject* bar) {
  if (!bar) return {true, 1};
  if (auto* image = bar->getComponent<Image>()) return {bar->activeInHierarchy(), image->fill()};
  return {bar->activeInHierarchy(), std::clamp(bar->localScale().x, 0.0f, 1.0f)};
}

}  // namespace

// --- the controls ----------------------------------------------------------------------------

void Bot::setStick(World& world, Vec2 value) {
  if (!touch_) touch_ = world.findObjectOfType<TouchControls>();
  if (!joystick_) joystick_ = world.findObjectOfType<Joystick>();
  if (TouchControls* touch = touch_.get()) {
    touch->stick = value;
    touch->runHeld = false;
  }
  if (Joystick* stick = joystick_.get()) stick->value = value;
}

bool Bot::press(World& world, const char* button) {
  GameObject* b = world.find(std::string("HUD/TouchControls/") + button);
  auto* bt = b ? b->getComponent<Button>() : nullptr;
  // A finger on the button: a cover laid over it takes the press.
  if (!bt || !bt->shown() || !ui::topmostOver(world, *bt, {1920, 1080}).press()) return false;
  lastPressAt_ = world.clock().time();
  lastWasKick_ = std::string_view(button) == "KickBtn";
  return true;
}

void Bot::walk(World& world, Vec3 dir) {
  if (!camera_) camera_ = world.findObjectOfType<Camera>();
  Camera* cam = camera_.get();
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
  // Nor past the end of the street.
  return !physics::raycast(world, from + dir * distance + Vec3{0, 0.5f, 0}, {0, -1, 0}, 1.5f,
                           kLayerGround | kLayerDefault);
}

std::vector<Bot::Foe> Bot::look(World& world, Vec3 me) {
  const double now = world.clock().time();
  const float dt = world.clock().deltaTime();
  std::erase_if(seen_, [](const Seen& s) { return !s.opponent; });
  std::vector<Foe> foes;
  for (GameObject* o : world.findObjectsWithTag("Enemy")) {
    auto it = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.opponent.get() == o; });
    if (it == seen_.end()) {
      it = seen_.insert(seen_.end(), Seen{o, nullptr, o->position()});
      it->barObject = findBar(*o);
      it->bar = readBar(it->barObject.get()).fill;
      it->distance = flat(o->position() - me).length();
    }
    const Bar bar = readBar(it->barObject.get());
    if (!bar.shown) continue;  // down: its bar went with it
    const float distance = flat(o->position() - me).length();
    // One that has moved from where it stood has seen the fighter; they never give up.
    if (!it->alert && flat(o->position() - it->firstAt).length() > 0.3f) it->alert = true;
    // A bar that drops: it was hurt just now, most likely by the last blow thrown.
    if (bar.fill < it->bar - 1e-4f) {
      it->hurtAt = now;
      if (now - lastPressAt_ < kBlowLands) {
        const float took = it->bar - bar.fill;
        (lastWasKick_ ? it->kickTakes : it->punchTakes) = took;
        (lastWasKick_ ? kickTakes_ : punchTakes_) = took;
      }
    }
    it->bar = bar.fill;
    if (dt > 0) it->closing = 0.7f * it->closing + 0.3f * (it->distance - distance) / dt;
    it->distance = distance;
    Foe f{o, o->position(), distance, bar.fill, it->alert, it->closing, now, 0, 0};
    if (now - it->hurtAt < kFlinch) f.hurtableAt = it->hurtAt + kFlinch;
    f.punchTakes = it->punchTakes > 0 ? it->punchTakes : punchTakes_ > 0 ? punchTakes_ : kGuessPunch;
    f.kickTakes = it->kickTakes > 0 ? it->kickTakes : kickTakes_ > 0 ? kickTakes_ : kGuessKick;
    foes.push_back(f);
  }
  std::sort(foes.begin(), foes.end(), [](const Foe& a, const Foe& b) { return a.distance < b.distance; });
  return foes;
}

Bot::Situation Bot::sizeUp(World& world, GameObject& fighter, const std::vector<Foe>& foes) {
  Situation s;
  s.now = world.clock().time();
  s.me = fighter.position();
  s.facing = flat(fighter.forward()).normalized();
  const float health = level_->PlayerHealthBar ? level_->PlayerHealthBar->fill() : 1.0f;
  if (health < ownBar_ - 1e-4f) ownHurtAt_ = s.now;
  ownBar_ = health;
  s.health = health;
  s.reeling = s.now - ownHurtAt_ < kFlinch;
  auto* anim = fighter.getComponent<Animator>();
  s.canStrike = anim && readyToStrike(anim->currentState()) && pressCooldown_ == 0;
  GameObject* cover = world.find("HUD/TouchControls/SpecialBtn/Cover");
  s.specialReady = cover && !cover->activeSelf();
  for (const Foe& f : foes) {
    if (!f.alert) continue;
    s.crowd += f.distance < kCrowdRadius;
    s.fresh += f.distance < kCrowdRadius && f.hurtableAt <= s.now + 0.2;
    s.inSpin += f.distance < kSpecialRadius;
    s.dangerous += f.distance < kKickReach + 0.2f && f.hurtableAt < s.now + 0.35;
  }
  return s;
}

// --- moving ----------------------------------------------------------------------------------

// Outnumbered, or hurt and facing more than one: back off until they string out; with two fresh ones at
// once, a short step back. Once begun, a retreat goes on for a moment; running for ever loses on the
// clock, so after a few seconds the fighter stands for a while whatever comes. Reeling from a hit with an
// opponent near, he gets out of its reach while the flinch lasts, then turns to meet whoever comes.
bool Bot::fallBack(World& world, const Situation& s, const std::vector<Foe>& foes) {
  const bool outnumbered = s.crowd >= 3 || (s.crowd >= 2 && s.health < kLowHealth);
  // Two at once that are not reeling will both strike: a step or two back strings them out.
  const bool pair = s.fresh >= 2;
  if (retreatStarted_ >= 0) {
    const double spent = s.now - retreatStarted_;
    const double most = retreatIsStep_ ? 0.5 : 3.0;
    if (spent > most || (spent > 0.6 && !outnumbered && !retreatIsStep_)) {
      retreatStarted_ = -1;
      standUntil_ = spent > most ? s.now + (retreatIsStep_ ? 1.2 : 2.5) : s.now;
    }
  } else if ((outnumbered || pair) && s.now >= standUntil_) {
    retreatStarted_ = s.now;
    retreatIsStep_ = !outnumbered;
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

void Bot::approach(World& world, Vec3 me, const Foe& target, float closeIn) {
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
  walk(world, way * (target.distance > closeIn || detourFrames_ > 0 ? push : 0.0f));
}

// --- fighting --------------------------------------------------------------------------------

// Of the opponents in reach, one that a punch finishes, else the one that recovers first (it strikes
// first); with none in reach, the nearest, keeping to the one it went for unless another is clearly nearer.
const Bot::Foe& Bot::chooseTarget(const std::vector<Foe>& foes) {
  const Foe* target = &foes.front();
  for (const Foe& f : foes)
    if (f.object == goingFor_.get() && f.distance < target->distance + 0.5f) target = &f;
  auto rank = [&](const Foe& f) { return f.hurtableAt - (f.bar <= f.punchTakes + 0.01f ? 0.5 : 0.0); };
  for (const Foe& f : foes)
    if (f.distance <= kKickReach && (target->distance > kKickReach || rank(f) < rank(*target))) target = &f;
  goingFor_ = target->object;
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
    approach(world, s.me, target, kCloseIn);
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
  const bool punchFinishes = target.bar <= target.punchTakes + 0.01f;
  const bool punchLands = arriving(kPunchLead) <= kPunchReach;
  const bool punchBetter =
      punchLands && (punchFinishes || s.dangerous >= 2 || target.kickTakes <= target.punchTakes);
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

// The novice: straight at the nearest, and punch, punch, punch while it is near.
void Bot::mash(World& world, const Situation& s, const Foe& target) {
  approach(world, s.me, target, kCloseIn);
  if (target.distance > kMashReach || pressCooldown_ > 0) return;
  if (press(world, "PunchBtn")) {
    const float jitter = std::uniform_real_distribution<float>(0.6f, 1.4f)(chance_);
    pressCooldown_ = std::max(1, static_cast<int>(std::lround(kMashSeconds * jitter * 60)));
  }
}

// --- the frame -------------------------------------------------------------------------------

void Bot::step(World& world) {
  if (world.sceneName() != "GamePlay") return;
  auto* hud = world.findObjectOfType<Hudscript>();
  // Each level is a fresh fight: nothing seen or planned in the last one counts.
  if (hud && level_.get() != hud) {
    *this = Bot(skill_);
    level_ = hud;
  }
  if (!hud || !hud->Player) return setStick(world, {});
  const bool ended = (hud->levelCompleteScreen && hud->levelCompleteScreen->activeInHierarchy()) ||
                     (hud->levelFailedScreen && hud->levelFailedScreen->activeInHierarchy()) ||
                     (hud->timesUpScreen && hud->timesUpScreen->activeInHierarchy());
  if (ended) {
    if (!reported_)
      logInfo("bot: the fight is over with " +
              std::to_string(static_cast<int>(
                  std::ceil(100 * (hud->PlayerHealthBar ? hud->PlayerHealthBar->fill() : 0)))) +
              " health and " + std::to_string(static_cast<int>(hud->remTime)) + " s on the clock");
    reported_ = true;
    return setStick(world, {});
  }
  // The controls are hidden during the instructions, the pause and once the fighter is down.
  if (!touch_) touch_ = world.findObjectOfType<TouchControls>();
  if (!touch_ || !touch_->gameObject().activeInHierarchy()) return setStick(world, {});
  GameObject& fighter = *hud->Player;
  if (!started_) {
    started_ = true;
    chance_.seed(static_cast<std::uint32_t>(world.config().seed));
    drawErrors();
  }
  if (pressCooldown_ > 0) --pressCooldown_;

  const std::vector<Foe> foes = look(world, fighter.position());
  if (foes.empty()) return setStick(world, {});
  const Situation s = sizeUp(world, fighter, foes);
  if (skill_ == Skill::Novice) return mash(world, s, foes.front());

  // A spinning kick hits everyone around: worth it on two or more at once.
  if (s.specialReady && s.canStrike && s.inSpin >= 2 && press(world, "SpecialBtn")) {
    pressCooldown_ = 6;
    return setStick(world, {});
  }
  if (fallBack(world, s, foes)) return;
  engage(world, s, chooseTarget(foes));
}

}  // namespace rumble
