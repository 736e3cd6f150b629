// Fighters and opponents: articulated figures on one rig, with health, limb hit volumes, an animation
// machine and, for opponents, a brawler mind, a navigation agent, an over-head bar and a map marker.
#include <algorithm>

#include "content/car_parts.h"
#include "content/fighter_roster.h"
#include "content/level_parts.h"
#include "content/shapes.h"
#include "game/level/body_turn.h"
#include "game/level/enemy_ai.h"
#include "game/level/fighter_aim.h"
#include "game/level/health_controller.h"
#include "game/level/impact.h"
#include "game/level/special_effect.h"
#include "game/level/time_to_live.h"
#include "game/level/weapon_damage.h"
#include "game/state/constants.h"
#include "platform/audio.h"
#include "platform/nav.h"

namespace rumble::content {
namespace {

GameObject& joint(GameObject& parent, const char* name, Vec3 at) {
  GameObject& j = parent.world().createObject(name, &parent);
  j.setLocalPosition(at);
  return j;
}

// A hit volume on a limb: off until an animation event switches it on.
GameObject& hitVolume(GameObject& limb, const char* name, const std::string& tag, const std::string& target,
                      float damage, float radius, AudioSource* explosion) {
  GameObject& v = limb.world().createObject(name, &limb);
  v.setTag(tag);
  auto& c = v.addComponent<SphereCollider>(radius, true);
  c.setLayer(kLayerHitVolume, kLayerCharacter | kLayerVehicle);
  c.setEnabled(false);
  auto& w = v.addComponent<WeaponDamage>();
  w.OtherTag = target;
  w.damage = damage;
  w.CarExplosion = explosion;
  return v;
}

void body(GameObject& root) {
  auto& capsule = root.addComponent<CapsuleCollider>(0.4f, 1.8f);
  capsule.setCenter({0, 0.9f, 0});
  capsule.setLayer(kLayerCharacter, kLayerAll);
}

AudioSource& sound(GameObject& root, const char* name, const char* clip) {
  return root.world().createObject(name, &root).addComponent<AudioSource>(clip);
}

struct OpponentKind {
  const char* name;
  Look look;
  float damage;
  std::int32_t reward;
  float speed;
  float follow;
  float attackReach;
  Color marker;
};

GameObject& buildOpponent(World& w, const OpponentKind& k) {
  GameObject& root = w.createObject(k.name);
  root.setTag("Enemy");
  // The figure hangs under a pivot of its own, which turns the body the way it runs while the opponent's
  // own rotation stays the brawler's.
  GameObject& figure = w.createObject("Body", &root);
  buildFigure(figure, k.look);
  body(root);
  root.addComponent<Animator>("anim/enemy");
  AudioSource& death = sound(root, "DeathSound", "death");

  // The bar stands over the head and turns to the camera; its fill shrinks toward the left end. The
  // pivot looks the way the camera does, so the fill sits on the camera's side (+z) of its backing plate,
  // and the plate goes when the fill is hidden at death.
  GameObject& pivot = w.createObject("HealthBarPivot", &root);
  pivot.setLocalPosition({0, 2.2f, 0});
  auto& face = pivot.addComponent<FaceCamera>();
  mesh(w.createObject("Back", &pivot), MeshShape::Box, {0.84f, 0.12f, 0.02f}, {0.05f, 0.05f, 0.05f, 1})
      .castShadow = false;
  GameObject& bar = w.createObject("HealthBar", &pivot);
  bar.setLocalPosition({-0.4f, 0, 0.015f});
  face.hideWith = &bar;
  auto& fill = mesh(bar, MeshShape::Box, {0.8f, 0.08f, 0.02f}, {0.9f, 0.15f, 0.12f, 1}, {0.4f, 0, 0});
  fill.emissive = 0.4f;
  fill.castShadow = false;

  auto& health = root.addComponent<HealthController>();
  health.power = 100;
  health.reward = k.reward;
  health.healthBar = &bar;
  health.deathSound = &death;

  auto& ai = root.addComponent<EnemyAI>();
  ai.followThreshold = k.follow;
  ai.attackThreshold = k.attackReach;
  ai.L_Arm = &hitVolume(*figure.findPath("Hips/Spine/L_Shoulder/L_Elbow/L_Hand"), "L_Arm", "EnemyWeapon",
                        "Player", k.damage, 0.2f, nullptr);
  ai.R_Arm = &hitVolume(*figure.findPath("Hips/Spine/R_Shoulder/R_Elbow/R_Hand"), "R_Arm", "EnemyWeapon",
                        "Player", k.damage, 0.2f, nullptr);
  ai.Leg = &hitVolume(*figure.findPath("Hips/R_Hip/R_Knee/R_Foot"), "Leg", "EnemyWeapon", "Player", k.damage,
                      0.22f, nullptr);
  ai.mouth = figure.findPath("Hips/Spine/Head/Mouth");
  ai.bloodSplashEffect = bloodSplashTemplate();
  ai.setEnabled(false);

  auto& agent = root.addComponent<NavAgent>();
  agent.speed = k.speed;
  agent.acceleration = 12;
  agent.stoppingDistance = 0.9f;
  agent.updateRotation = false;  // the brawler turns itself
  agent.setEnabled(false);
  root.addComponent<MiniMapMarker>(k.marker);
  root.addComponent<BodyTurn>().body = &figure;
  root.addComponent<HitReaction>().figure = &figure;
  return root;
}

const OpponentKind kEnemy{"Enemy",
                          {{0.85f, 0.66f, 0.5f, 1},
                           {0.15f, 0.1f, 0.06f, 1},
                           {0.42f, 0.44f, 0.47f, 1},
                           {0.2f, 0.22f, 0.26f, 1},
                           {0.2f, 0.2f, 0.2f, 1},
                           {0.1f, 0.1f, 0.1f, 1},
                           1.0f,
                           false,
                           3},
                          6,
                          10,
                          3.2f,
                          9,
                          1.4f,
                          {0.95f, 0.3f, 0.2f, 1}};

const OpponentKind kGangster{"Gangster",
                             {{0.6f, 0.42f, 0.3f, 1},
                              {0.05f, 0.05f, 0.05f, 1},
                              {0.12f, 0.12f, 0.14f, 1},
                              {0.1f, 0.1f, 0.12f, 1},
                              {0.75f, 0.6f, 0.15f, 1},
                              {0.35f, 0.2f, 0.1f, 1},
                              1.18f,
                              true,
                              1},
                             8,
                             25,
                             3.6f,
                             13,
                             1.45f,
                             {0.8f, 0.1f, 0.6f, 1}};

// Sparks off the kicking foot while the special spins.
GameObject& specialTrail(GameObject& foot) {
  GameObject& trail = foot.world().createObject("SpecialTrail", &foot);
  auto& sparks = trail.addComponent<ParticleEffect>(ParticleEffect::Kind::Sparks, 0.55f);
  sparks.count = 28;
  trail.setActive(false);
  return trail;
}

}  // namespace

Template shockRingTemplate() {
  return {"ShockRing", [](World& w) -> GameObject& {
            GameObject& o = w.createObject("ShockRing");
            // A bright rim of one metre radius over a faint disc, flat on the street; the ring's own scale
            // spreads them.
            auto& rim = mesh(o, MeshShape::Ring, {2, 0.1f, 2}, {1.0f, 0.84f, 0.35f, 0.95f}, {0, 0.05f, 0});
            rim.emissive = 1;
            rim.castShadow = false;
            auto* disc =
                part(o, "Wave", MeshShape::Cylinder, {1.7f, 0.02f, 1.7f}, {1.0f, 0.9f, 0.6f, 0.3f}, {})
                    .getComponent<MeshRenderer>();
            disc->emissive = 1;
            disc->castShadow = false;
            auto& ring = o.addComponent<ShockRing>();
            ring.radius = 3.2f;
            ring.life = 0.45f;
            return o;
          }};
}

void buildFigure(GameObject& root, const Look& look) {
  const float b = look.bulk;
  GameObject& hips = joint(root, "Hips", {0, 0.95f, 0});
  mesh(hips, MeshShape::Box, {0.34f * b, 0.2f, 0.22f * b}, look.pants);
  GameObject& spine = joint(hips, "Spine", {0, 0.12f, 0});
  mesh(spine, MeshShape::Box, {0.44f * b, 0.5f, 0.25f * b}, look.shirt, {0, 0.24f, 0});
  part(spine, "Belt", MeshShape::Box, {0.36f * b, 0.05f, 0.24f * b}, darker(look.pants, 0.5f), {0, 0.0f, 0});
  GameObject& head = joint(spine, "Head", {0, 0.55f, 0});
  mesh(head, MeshShape::Sphere, {0.26f, 0.3f, 0.27f}, look.skin, {0, 0.08f, 0});
  part(head, "Neck", MeshShape::Cylinder, {0.11f, 0.1f, 0.11f}, look.skin, {0, -0.05f, 0});
  part(head, "Hair", MeshShape::Sphere, {0.27f, 0.16f, 0.27f}, look.hair, {0, 0.18f, 0.02f});
  for (float x : {-0.055f, 0.055f})
    part(head, "Eye", MeshShape::Sphere, {0.04f, 0.04f, 0.02f}, {0.05f, 0.05f, 0.05f, 1}, {x, 0.1f, -0.13f});
  if (look.hat == 1) {
    part(head, "Cap", MeshShape::Cylinder, {0.29f, 0.1f, 0.29f}, darker(look.shirt, 0.7f), {0, 0.24f, 0});
    part(head, "Peak", MeshShape::Box, {0.22f, 0.03f, 0.14f}, darker(look.shirt, 0.7f), {0, 0.2f, -0.17f});
  } else if (look.hat == 2) {
    part(head, "Headband", MeshShape::Cylinder, {0.28f, 0.05f, 0.28f}, look.gloves, {0, 0.15f, 0});
  } else if (look.hat == 3) {
    part(head, "Beanie", MeshShape::Sphere, {0.29f, 0.2f, 0.29f}, darker(look.pants, 0.8f), {0, 0.2f, 0.01f});
  }
  GameObject& mouth = joint(head, "Mouth", {0, 0.0f, -0.14f});
  (void)mouth;

  for (int side : {-1, 1}) {
    const bool left = side < 0;
    GameObject& shoulder = joint(spine, left ? "L_Shoulder" : "R_Shoulder", {0.24f * side * b, 0.42f, 0});
    mesh(shoulder, MeshShape::Capsule, {0.13f * b, 0.34f, 0.13f * b}, look.jacket ? look.shirt : look.skin,
         {0, -0.14f, 0});
    GameObject& elbow = joint(shoulder, left ? "L_Elbow" : "R_Elbow", {0, -0.3f, 0});
    mesh(elbow, MeshShape::Capsule, {0.11f * b, 0.3f, 0.11f * b}, look.skin, {0, -0.13f, 0});
    GameObject& hand = joint(elbow, left ? "L_Hand" : "R_Hand", {0, -0.28f, 0});
    mesh(hand, MeshShape::Sphere, {0.14f, 0.14f, 0.14f}, look.gloves);

    GameObject& hip = joint(hips, left ? "L_Hip" : "R_Hip", {0.12f * side, 0, 0});
    mesh(hip, MeshShape::Capsule, {0.17f * b, 0.46f, 0.17f * b}, look.pants, {0, -0.22f, 0});
    GameObject& knee = joint(hip, left ? "L_Knee" : "R_Knee", {0, -0.45f, 0});
    mesh(knee, MeshShape::Capsule, {0.14f * b, 0.44f, 0.14f * b}, darker(look.pants, 0.9f), {0, -0.22f, 0});
    GameObject& foot = joint(knee, left ? "L_Foot" : "R_Foot", {0, -0.45f, 0});
    mesh(foot, MeshShape::Box, {0.15f, 0.1f, 0.27f}, look.shoes, {0, -0.01f, -0.05f});
  }
}

std::vector<Ref<GameObject>> buildFighters(World& world, Ref<GameObject> camera) {
  std::vector<Ref<GameObject>> fighters;
  const int hats[] = {2, 0, 3};
  for (const FighterLook& f : kFighters) {
    GameObject& root = world.createObject(std::string("Fighter") + std::to_string(f.index));
    root.setTag("Player");
    Look look{f.skin,
              f.hair,
              f.shirt,
              f.pants,
              f.gloves,
              darker(f.pants, 0.4f),
              0.95f + 0.2f * f.toughness,
              f.index == 1,
              hats[f.index % 3]};
    buildFigure(root, look);
    body(root);
    root.addComponent<Animator>("anim/fighter");
    AudioSource& explosion = sound(root, "ExplosionSound", "explosion");
    AudioSource& death = sound(root, "DeathSound", "death");

    // Kicks hit harder than punches; the dearer fighters hit harder still.
    const float punch = 14 + 8 * f.power, kick = punch * 1.35f;
    auto& limbs = root.addComponent<FighterLimbs>();
    auto* hips = root.findChild("Hips");
    limbs.L_Arm = &hitVolume(*hips->findPath("Spine/L_Shoulder/L_Elbow/L_Hand"), "L_Arm", "PlayerWeapon",
                             "Enemy", punch, 0.24f, &explosion);
    limbs.R_Arm = &hitVolume(*hips->findPath("Spine/R_Shoulder/R_Elbow/R_Hand"), "R_Arm", "PlayerWeapon",
                             "Enemy", punch, 0.24f, &explosion);
    limbs.L_Leg = &hitVolume(*hips->findPath("L_Hip/L_Knee/L_Foot"), "L_Leg", "PlayerWeapon", "Enemy", kick,
                             0.26f, &explosion);
    limbs.R_Leg = &hitVolume(*hips->findPath("R_Hip/R_Knee/R_Foot"), "R_Leg", "PlayerWeapon", "Enemy", kick,
                             0.26f, &explosion);
    limbs.Spin = &hitVolume(*hips->findPath("R_Hip/R_Knee/R_Foot"), "Spin", "PlayerWeapon", "Enemy", kick * 2,
                            0.42f, &explosion);
    limbs.punchSound = &sound(root, "PunchSound", "punch");
    limbs.kickSound = &sound(root, "KickSound", "kick");

    auto& health = root.addComponent<HealthController>();
    health.isPlayer = true;
    health.power = 100;
    health.playerMouth = hips->findPath("Spine/Head/Mouth");
    health.bloodStain = bloodStainTemplate();
    health.deathSound = &death;

    auto& walk = root.addComponent<Locomotion>();
    walk.view = camera;
    walk.walkSpeed = 2.4f + 1.0f * f.speed;
    walk.runSpeed = walk.walkSpeed * 2.1f;
    // After the walking, which tells it where the stick points.
    root.addComponent<FighterAim>();
    auto& reaction = root.addComponent<HitReaction>();
    reaction.figure = hips;
    reaction.knockBack = 0.3f;  // the fighter is pushed less than the opponents he hits
    // He reels for half a second, not the whole second his hit gate stays shut: two opponents taking
    // turns cannot keep him reeling.
    reaction.flinchTrigger = "flinch";
    auto& special = root.addComponent<SpecialAttackEffect>();
    special.ring = shockRingTemplate();
    special.sound = &sound(root, "SpecialSound", "special");
    special.trail = &specialTrail(*hips->findPath("R_Hip/R_Knee/R_Foot"));
    root.addComponent<MiniMapMarker>(Color{0.3f, 0.8f, 1.0f, 1});
    addCarLifter(root);
    root.setActive(false);
    fighters.emplace_back(&root);
  }
  return fighters;
}

Template enemyTemplate() {
  return {"Enemy", [](World& w) -> GameObject& { return buildOpponent(w, kEnemy); }};
}

Template gangsterTemplate() {
  return {"Gangster", [](World& w) -> GameObject& { return buildOpponent(w, kGangster); }};
}

Template bloodStainTemplate() {
  return {"BloodStain", [](World& w) -> GameObject& {
            GameObject& o = w.createObject("BloodStain");
            auto& p = o.addComponent<ParticleEffect>(ParticleEffect::Kind::Blood, 0.18f);
            p.count = 10;
            o.addComponent<TimeToLive>(1.2f);
            return o;
          }};
}

Template bloodSplashTemplate() {
  return {"BloodSplash", [](World& w) -> GameObject& {
            GameObject& o = w.createObject("BloodSplash");
            auto& p = o.addComponent<ParticleEffect>(ParticleEffect::Kind::Blood, 0.3f);
            p.count = 18;
            auto& splat = o.addComponent<AudioSource>("splat");
            splat.playOnAwake = true;
            o.addComponent<TimeToLive>(1.0f);
            return o;
          }};
}

}  // namespace rumble::content
