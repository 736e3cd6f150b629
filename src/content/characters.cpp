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
#include "game/level/foot_dust.h"
#include "game/level/health_controller.h"
#include "game/level/impact.h"
#include "game/level/special_effect.h"
#include "game/level/time_to_live.h"
#include "game/level/weapon_damage.h"
#include "game/state/constants.h"
#include "platform/audio.h"
#include "platform/nav.h"
#include "platform/random.h"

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

AudioSource& bodySound(GameObject& root, const char* name, const char* clip) {
  return root.world().createObject(name, &root).addComponent<AudioSource>(clip);
}

void addFootDust(GameObject& root, GameObject& figure) {
  auto& dust = root.addComponent<FootDust>();
  dust.hips = figure.findChild("Hips");
  dust.leftFoot = figure.findPath("Hips/L_Hip/L_Knee/L_Foot");
  dust.rightFoot = figure.findPath("Hips/R_Hip/R_Knee/R_Foot");
}

struct OpponentKind {
  const char* name;
  bool gangster;
  float damage;
  std::int32_t reward;
  float speed;
  float follow;
  float attackReach;
  Color marker;
};

template <typename T, std::size_t N>
const T& pick(Random& dice, const T (&from)[N]) {
  return from[dice.rangeInt(0, static_cast<int>(N) - 1)];
}

const Color kSkins[] = {{0.93f, 0.76f, 0.62f, 1}, {0.85f, 0.66f, 0.5f, 1}, {0.72f, 0.52f, 0.37f, 1},
                        {0.58f, 0.4f, 0.28f, 1},  {0.43f, 0.29f, 0.2f, 1}, {0.32f, 0.21f, 0.15f, 1}};
const Color kHair[] = {{0.06f, 0.05f, 0.05f, 1}, {0.18f, 0.11f, 0.06f, 1}, {0.35f, 0.22f, 0.12f, 1},
                       {0.6f, 0.3f, 0.12f, 1},   {0.78f, 0.66f, 0.4f, 1},  {0.55f, 0.55f, 0.55f, 1}};

// Street thugs: whatever they had on, in the dull colours of the street; the colour of the threat is the
// red of their map markers, not their clothes.
Look thugLook(Random& dice) {
  const Color shirts[] = {{0.5f, 0.5f, 0.52f, 1}, {0.38f, 0.42f, 0.25f, 1}, {0.5f, 0.16f, 0.16f, 1},
                          {0.3f, 0.4f, 0.58f, 1}, {0.72f, 0.58f, 0.2f, 1},  {0.85f, 0.85f, 0.82f, 1},
                          {0.2f, 0.45f, 0.45f, 1}};
  const Color outers[] = {{0.2f, 0.21f, 0.23f, 1}, {0.16f, 0.2f, 0.34f, 1}, {0.3f, 0.32f, 0.2f, 1},
                          {0.4f, 0.2f, 0.14f, 1},  {0.1f, 0.1f, 0.11f, 1},  {0.45f, 0.45f, 0.47f, 1}};
  const Color pants[] = {{0.2f, 0.26f, 0.42f, 1},
                         {0.22f, 0.22f, 0.24f, 1},
                         {0.48f, 0.42f, 0.3f, 1},
                         {0.1f, 0.1f, 0.11f, 1},
                         {0.3f, 0.34f, 0.28f, 1}};
  const Top tops[] = {Top::Tee, Top::Tee, Top::Hoodie, Top::Hoodie, Top::Jacket, Top::Tank};
  const Hair hairs[] = {Hair::Crop, Hair::Crop, Hair::Long, Hair::Bald, Hair::Afro, Hair::Slick};
  Look look{pick(dice, kSkins), pick(dice, kHair), pick(dice, shirts), pick(dice, pants), {}, {}};
  look.gloves = look.skin;
  look.shoes = dice.rangeInt(0, 2) == 0 ? Color{0.85f, 0.85f, 0.85f, 1} : Color{0.12f, 0.1f, 0.09f, 1};
  look.outer = pick(dice, outers);
  look.top = pick(dice, tops);
  look.hairStyle = pick(dice, hairs);
  const int hat = dice.rangeInt(0, 5);
  look.hat = look.top == Top::Hoodie && hat < 2 ? Hat::Hood
             : hat == 2                         ? Hat::Cap
             : hat == 3                         ? Hat::Beanie
                                                : Hat::None;
  look.beard = dice.rangeInt(0, 2) == 0;
  look.frame = dice.rangeFloat(0.9f, 1.12f);
  return look;
}

// Gangsters: the suits of the gang, dark and pressed, hats and shades; a head taller in outline.
Look gangsterLook(Random& dice) {
  const Color suits[] = {{0.08f, 0.08f, 0.09f, 1},
                         {0.16f, 0.16f, 0.18f, 1},
                         {0.1f, 0.12f, 0.22f, 1},
                         {0.26f, 0.08f, 0.1f, 1},
                         {0.85f, 0.83f, 0.78f, 1}};
  const Color shirts[] = {
      {0.92f, 0.92f, 0.9f, 1}, {0.6f, 0.72f, 0.86f, 1}, {0.05f, 0.05f, 0.05f, 1}, {0.82f, 0.76f, 0.6f, 1}};
  const Color ties[] = {
      {0.7f, 0.1f, 0.1f, 1}, {0.75f, 0.6f, 0.15f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.5f, 0.15f, 0.55f, 1}};
  Look look{pick(dice, kSkins),       pick(dice, kHair),       pick(dice, shirts), {},
            {0.08f, 0.07f, 0.07f, 1}, {0.07f, 0.05f, 0.04f, 1}};
  look.outer = pick(dice, suits);
  look.pants = darker(look.outer, 0.9f);
  look.tie = pick(dice, ties);
  look.top = Top::Suit;
  look.bulk = 1.18f;
  look.frame = dice.rangeFloat(0.94f, 1.08f);
  look.hairStyle = dice.rangeInt(0, 2) == 0 ? Hair::Bald : Hair::Slick;
  look.hat = dice.rangeInt(0, 1) == 0 ? Hat::Fedora : Hat::None;
  look.shades = dice.rangeInt(0, 4) < 3;
  look.chain = dice.rangeInt(0, 3) == 0;
  look.beard = dice.rangeInt(0, 3) == 0;
  return look;
}

GameObject& buildOpponent(World& w, const OpponentKind& k) {
  // Each copy dresses by a chance of its own, seeded by the level and how many opponents stand already:
  // the same level shows the same crowd every time, and the game's own chances are left untouched.
  const auto already = static_cast<std::uint64_t>(w.findObjectsWithTag("Enemy").size());
  Random dice(0x5eedULL * static_cast<std::uint64_t>(std::max(1, Constants::selectedLevel)) + already * 7919 +
              (k.gangster ? 1 : 0));
  const Look look = k.gangster ? gangsterLook(dice) : thugLook(dice);
  GameObject& root = w.createObject(k.name);
  root.setTag("Enemy");
  // The figure hangs under a pivot of its own, which turns the body the way it runs while the opponent's
  // own rotation stays the brawler's.
  GameObject& figure = w.createObject("Body", &root);
  buildFigure(figure, look);
  body(root);
  root.addComponent<Animator>("anim/enemy");
  AudioSource& death = bodySound(root, "DeathSound", "death");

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
  addFootDust(root, figure);
  return root;
}

const OpponentKind kEnemy{"Enemy", false, 6, 10, 3.2f, 9, 1.4f, {0.95f, 0.3f, 0.2f, 1}};
const OpponentKind kGangster{"Gangster", true, 8, 25, 3.6f, 13, 1.45f, {0.8f, 0.1f, 0.6f, 1}};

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

namespace {

// A small part that casts no shadow of its own: the faces, hair and trims are too small to show in the
// shadow map, and on the low setting each shadow caster near the ground would add a blob under it.
MeshRenderer& detail(GameObject& parent, const char* name, MeshShape shape, Vec3 size, Color color, Vec3 at) {
  auto& m = *part(parent, name, shape, size, color, at).getComponent<MeshRenderer>();
  m.castShadow = false;
  return m;
}

void face(GameObject& head, const Look& look) {
  const Color ink{0.05f, 0.05f, 0.05f, 1};
  if (look.shades) {
    detail(head, "Shades", MeshShape::Box, {0.21f, 0.05f, 0.03f}, ink, {0, 0.1f, -0.13f});
  } else {
    for (float x : {-0.055f, 0.055f})
      detail(head, "Eye", MeshShape::Box, {0.04f, 0.035f, 0.02f}, ink, {x, 0.1f, -0.13f});
  }
  if (look.closeUp) {
    for (float x : {-0.058f, 0.058f})
      detail(head, "Brow", MeshShape::Box, {0.075f, 0.02f, 0.02f}, darker(look.hair, 0.8f),
             {x, 0.142f, -0.128f});
    detail(head, "Nose", MeshShape::Box, {0.035f, 0.06f, 0.04f}, darker(look.skin, 0.9f),
           {0, 0.065f, -0.14f});
    detail(head, "Mouth", MeshShape::Box, {0.075f, 0.016f, 0.02f}, darker(look.skin, 0.55f),
           {0, 0.012f, -0.125f});
    for (float x : {-0.13f, 0.13f})
      detail(head, "Ear", MeshShape::Sphere, {0.045f, 0.07f, 0.04f}, darker(look.skin, 0.93f),
             {x, 0.08f, 0.01f});
  }
  if (look.beard)
    detail(head, "Beard", MeshShape::Sphere, {0.24f, 0.14f, 0.2f}, look.hair, {0, -0.01f, -0.045f});
}

void hair(GameObject& head, const Look& look) {
  const Color h = look.hair;
  switch (look.hairStyle) {
    case Hair::Crop:
      detail(head, "Hair", MeshShape::Sphere, {0.275f, 0.16f, 0.28f}, h, {0, 0.18f, 0.02f});
      break;
    case Hair::Mohawk:
      // Shaved sides under a tall crest, tied into a tail at the back: the one head seen from the street.
      detail(head, "Hair", MeshShape::Sphere, {0.27f, 0.13f, 0.275f}, darker(look.skin, 0.75f),
             {0, 0.18f, 0.02f});
      detail(head, "Crest", MeshShape::Box, {0.07f, 0.16f, 0.3f}, h, {0, 0.27f, 0.03f});
      detail(head, "Tail", MeshShape::Capsule, {0.09f, 0.34f, 0.09f}, h, {0, 0.02f, 0.17f});
      break;
    case Hair::Long:
      detail(head, "Hair", MeshShape::Sphere, {0.285f, 0.17f, 0.29f}, h, {0, 0.18f, 0.025f});
      detail(head, "Back", MeshShape::Box, {0.26f, 0.3f, 0.09f}, h, {0, 0.0f, 0.1f});
      break;
    case Hair::Bald:
      detail(head, "Hair", MeshShape::Sphere, {0.262f, 0.12f, 0.272f}, darker(look.skin, 0.94f),
             {0, 0.19f, 0.005f});
      break;
    case Hair::Slick:
      detail(head, "Hair", MeshShape::Sphere, {0.272f, 0.13f, 0.3f}, h, {0, 0.185f, 0.035f});
      break;
    case Hair::Afro:
      detail(head, "Hair", MeshShape::Sphere, {0.38f, 0.3f, 0.37f}, h, {0, 0.2f, 0.03f});
      break;
  }
}

void hat(GameObject& head, const Look& look) {
  switch (look.hat) {
    case Hat::None:
      break;
    case Hat::Cap: {
      const Color c = darker(look.outer, 0.8f);
      detail(head, "Cap", MeshShape::Cylinder, {0.29f, 0.1f, 0.29f}, c, {0, 0.24f, 0});
      detail(head, "Peak", MeshShape::Box, {0.22f, 0.03f, 0.14f}, c, {0, 0.2f, -0.17f});
      break;
    }
    case Hat::Headband:
      detail(head, "Headband", MeshShape::Cylinder, {0.285f, 0.05f, 0.285f}, look.gloves, {0, 0.15f, 0});
      break;
    case Hat::Beanie:
      detail(head, "Beanie", MeshShape::Sphere, {0.29f, 0.22f, 0.29f}, darker(look.outer, 0.9f),
             {0, 0.2f, 0.01f});
      if (look.closeUp)
        detail(head, "Fold", MeshShape::Cylinder, {0.3f, 0.06f, 0.3f}, darker(look.outer, 0.7f),
               {0, 0.16f, 0.01f});
      break;
    case Hat::Fedora: {
      const Color c = darker(look.outer, 0.7f);
      detail(head, "Brim", MeshShape::Cylinder, {0.42f, 0.02f, 0.42f}, c, {0, 0.22f, 0});
      detail(head, "Crown", MeshShape::Cylinder, {0.25f, 0.13f, 0.25f}, c, {0, 0.29f, 0});
      if (look.closeUp)
        detail(head, "Band", MeshShape::Cylinder, {0.255f, 0.03f, 0.255f}, {0.1f, 0.05f, 0.04f, 1},
               {0, 0.245f, 0});
      break;
    }
    case Hat::Hood:
      // Pushed back on the shoulders rather than over the face, so the face still reads.
      detail(head, "Hood", MeshShape::Sphere, {0.34f, 0.26f, 0.3f}, look.outer, {0, 0.0f, 0.12f});
      break;
  }
}

// The clothes on the chest, over the torso block.
void torso(GameObject& spine, const Look& look) {
  const float b = look.bulk * look.frame;
  const bool over = look.top == Top::Jacket || look.top == Top::Hoodie || look.top == Top::Suit;
  mesh(spine, MeshShape::Box, {0.44f * b, 0.5f, 0.25f * b}, over ? look.outer : look.shirt, {0, 0.24f, 0});
  part(spine, "Belt", MeshShape::Box, {0.36f * b, 0.05f, 0.24f * b}, darker(look.pants, 0.5f), {0, 0.0f, 0});
  const float front = -0.126f * b;
  switch (look.top) {
    case Top::Tee:
      if (look.closeUp)
        detail(spine, "Collar", MeshShape::Box, {0.16f, 0.03f, 0.02f}, darker(look.shirt, 0.75f),
               {0, 0.47f, front});
      break;
    case Top::Tank:
      // The straps over bare shoulders.
      if (look.closeUp)
        for (float x : {-0.12f, 0.12f})
          detail(spine, "Strap", MeshShape::Box, {0.07f * b, 0.06f, 0.26f * b}, look.shirt,
                 {x * b, 0.48f, 0});
      break;
    case Top::Jacket:
    case Top::Suit: {
      // Open at the front over the shirt, with lapels.
      detail(spine, "Shirt", MeshShape::Box, {0.13f * b, 0.46f, 0.02f}, look.shirt, {0, 0.25f, front});
      if (look.closeUp)
        for (float x : {-0.075f, 0.075f})
          detail(spine, "Lapel", MeshShape::Box, {0.05f * b, 0.2f, 0.02f}, darker(look.outer, 0.7f),
                 {x * b, 0.38f, front - 0.006f});
      if (look.top == Top::Suit)
        detail(spine, "Tie", MeshShape::Box, {0.045f, 0.3f, 0.015f}, look.tie, {0, 0.3f, front - 0.012f});
      break;
    }
    case Top::Hoodie:
      if (look.closeUp)
        detail(spine, "Pocket", MeshShape::Box, {0.26f * b, 0.13f, 0.02f}, darker(look.outer, 0.8f),
               {0, 0.12f, front});
      if (look.closeUp)
        for (float x : {-0.04f, 0.04f})
          detail(spine, "String", MeshShape::Box, {0.015f, 0.14f, 0.015f}, {0.9f, 0.9f, 0.9f, 1},
                 {x, 0.36f, front - 0.005f});
      break;
  }
  if (look.top == Top::Suit || look.top == Top::Jacket) {
    // The tail of the coat over the hips: the long outline that marks the gangsters out.
    if (look.top == Top::Suit)
      detail(spine, "CoatTail", MeshShape::Box, {0.42f * b, 0.34f, 0.25f * b}, look.outer, {0, -0.14f, 0});
  }
  if (look.chain)
    if (look.closeUp)
      detail(spine, "Chain", MeshShape::Box, {0.18f, 0.025f, 0.02f}, {0.95f, 0.78f, 0.25f, 1},
             {0, 0.42f, front - 0.01f})
          .emissive = 0.25f;
}

}  // namespace

void buildFigure(GameObject& root, const Look& look) {
  const float reach = look.bulk;
  const float b = look.bulk * look.frame;
  GameObject& hips = joint(root, "Hips", {0, 0.95f, 0});
  mesh(hips, MeshShape::Box, {0.34f * b, 0.2f, 0.22f * b}, look.pants);
  GameObject& spine = joint(hips, "Spine", {0, 0.12f, 0});
  torso(spine, look);
  GameObject& head = joint(spine, "Head", {0, 0.55f, 0});
  mesh(head, MeshShape::Sphere, {0.26f, 0.3f, 0.27f}, look.skin, {0, 0.08f, 0});
  part(head, "Neck", MeshShape::Cylinder, {0.11f, 0.1f, 0.11f}, look.skin, {0, -0.05f, 0});
  face(head, look);
  hair(head, look);
  hat(head, look);
  GameObject& mouth = joint(head, "Mouth", {0, 0.0f, -0.14f});
  (void)mouth;

  const bool longSleeves = look.top == Top::Jacket || look.top == Top::Hoodie || look.top == Top::Suit;
  const Color sleeve = longSleeves ? look.outer : look.shirt;
  for (int side : {-1, 1}) {
    const bool left = side < 0;
    GameObject& shoulder = joint(spine, left ? "L_Shoulder" : "R_Shoulder", {0.24f * side * reach, 0.42f, 0});
    mesh(shoulder, MeshShape::Capsule, {0.13f * b, 0.34f, 0.13f * b},
         look.top == Top::Tank ? look.skin : sleeve, {0, -0.14f, 0});
    GameObject& elbow = joint(shoulder, left ? "L_Elbow" : "R_Elbow", {0, -0.3f, 0});
    mesh(elbow, MeshShape::Capsule, {0.11f * b, 0.3f, 0.11f * b}, longSleeves ? sleeve : look.skin,
         {0, -0.13f, 0});
    GameObject& hand = joint(elbow, left ? "L_Hand" : "R_Hand", {0, -0.28f, 0});
    mesh(hand, MeshShape::Sphere, {look.gloveSize, look.gloveSize, look.gloveSize * 1.1f}, look.gloves);
    if (longSleeves && look.closeUp)
      detail(elbow, "Cuff", MeshShape::Cylinder, {0.12f * b, 0.04f, 0.12f * b}, darker(sleeve, 0.7f),
             {0, -0.26f, 0});

    GameObject& hip = joint(hips, left ? "L_Hip" : "R_Hip", {0.12f * side, 0, 0});
    mesh(hip, MeshShape::Capsule, {0.17f * b, 0.46f, 0.17f * b}, look.pants, {0, -0.22f, 0});
    GameObject& knee = joint(hip, left ? "L_Knee" : "R_Knee", {0, -0.45f, 0});
    mesh(knee, MeshShape::Capsule, {0.14f * b, 0.44f, 0.14f * b},
         look.shorts ? look.skin : darker(look.pants, 0.9f), {0, -0.22f, 0});
    GameObject& foot = joint(knee, left ? "L_Foot" : "R_Foot", {0, -0.45f, 0});
    mesh(foot, MeshShape::Box, {0.15f, 0.1f, 0.27f}, look.shoes, {0, -0.01f, -0.05f});
    // Boots over the ankle on bare shins; a pale sole on every shoe, which catches the eye as feet move.
    if (look.shorts)
      detail(foot, "Boot", MeshShape::Capsule, {0.15f * b, 0.24f, 0.15f * b}, look.shoes, {0, 0.1f, 0});
    if (look.closeUp)
      detail(foot, "Sole", MeshShape::Box, {0.155f, 0.03f, 0.28f}, darker(look.shoes, 2.4f),
             {0, -0.065f, -0.05f});
  }
}

Look lookOf(const FighterLook& f) {
  Look look{f.skin, f.hair, f.shirt, f.pants, f.gloves, darker(f.pants, 0.4f)};
  look.bulk = 0.95f + 0.2f * f.toughness;
  switch (f.index) {
    case 0:  // the boxer: a vest, bare arms, big gloves, shorts and boots
      look.top = Top::Tank;
      look.hat = Hat::Headband;
      look.shorts = true;
      look.gloveSize = 0.18f;
      look.shoes = {0.9f, 0.9f, 0.92f, 1};
      break;
    case 1:  // the brawler: shaved head and a beard over a leather jacket
      look.top = Top::Jacket;
      look.outer = {0.28f, 0.17f, 0.1f, 1};
      look.hairStyle = Hair::Bald;
      look.beard = true;
      look.chain = true;
      break;
    default:  // the kickboxer: slim, a crest of dyed hair and its tail
      look.top = Top::Tee;
      look.hairStyle = Hair::Mohawk;
      look.frame = 0.88f;
      look.shoes = {0.15f, 0.12f, 0.18f, 1};
      break;
  }
  return look;
}

std::vector<Ref<GameObject>> buildFighters(World& world, Ref<GameObject> camera) {
  std::vector<Ref<GameObject>> fighters;
  for (const FighterLook& f : kFighters) {
    GameObject& root = world.createObject(std::string("Fighter") + std::to_string(f.index));
    root.setTag("Player");
    const Look look = lookOf(f);
    buildFigure(root, look);
    body(root);
    root.addComponent<Animator>("anim/fighter");
    AudioSource& explosion = bodySound(root, "ExplosionSound", "explosion");
    AudioSource& death = bodySound(root, "DeathSound", "death");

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
    limbs.punchSound = &bodySound(root, "PunchSound", "punch");
    limbs.kickSound = &bodySound(root, "KickSound", "kick");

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
    special.sound = &bodySound(root, "SpecialSound", "special");
    special.trail = &specialTrail(*hips->findPath("R_Hip/R_Knee/R_Foot"));
    root.addComponent<MiniMapMarker>(Color{0.3f, 0.8f, 1.0f, 1});
    addFootDust(root, root);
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
