#pragma once
// The pieces of the level scene "GamePlay": fighters and opponents built on one rig, their effects, the
// street read from data, the HUD, and the few content components that drive them (limb switches,
// walking, the follow camera, health bars that face the camera).
#include <string>
#include <utility>

#include "game/frontend/instructions.h"
#include "game/level/fighter_aim.h"
#include "game/level/hudscript.h"
#include "game/level/level_spawner.h"
#include "platform/anim.h"
#include "platform/camera.h"
#include "platform/kits.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace rumble::content {

// The fighter's own limb switches, called by events of its punch, kick and special clips.
class FighterLimbs : public Component {
  RUMBLE_COMPONENT(FighterLimbs)
 public:
  Ref<GameObject> L_Arm, R_Arm, L_Leg, R_Leg;
  Ref<GameObject> Spin;  // the special attack's spinning kick: wider and heavier than a kick
  Ref<AudioSource> punchSound, kickSound;

  void L_Arm_collider_enable() { set(L_Arm, true, punchSound); }
  void L_Arm_collider_disable() { set(L_Arm, false, {}); }
  void R_Arm_collider_enable() { set(R_Arm, true, punchSound); }
  void R_Arm_collider_disable() { set(R_Arm, false, {}); }
  void L_Leg_collider_enable() { set(L_Leg, true, kickSound); }
  void L_Leg_collider_disable() { set(L_Leg, false, {}); }
  void R_Leg_collider_enable() { set(R_Leg, true, kickSound); }
  void R_Leg_collider_disable() { set(R_Leg, false, {}); }
  void Spin_collider_enable() { set(Spin, true, {}); }
  void Spin_collider_disable() { set(Spin, false, {}); }
  void All_colliders_disable() {
    for (auto* limb : {&L_Arm, &R_Arm, &L_Leg, &R_Leg, &Spin}) set(*limb, false, {});
  }

  static void reflect(Reflect<FighterLimbs>& r) {
    r.op("L_Arm_collider_enable", &FighterLimbs::L_Arm_collider_enable)
        .op("L_Arm_collider_disable", &FighterLimbs::L_Arm_collider_disable)
        .op("R_Arm_collider_enable", &FighterLimbs::R_Arm_collider_enable)
        .op("R_Arm_collider_disable", &FighterLimbs::R_Arm_collider_disable)
        .op("L_Leg_collider_enable", &FighterLimbs::L_Leg_collider_enable)
        .op("L_Leg_collider_disable", &FighterLimbs::L_Leg_collider_disable)
        .op("R_Leg_collider_enable", &FighterLimbs::R_Leg_collider_enable)
        .op("R_Leg_collider_disable", &FighterLimbs::R_Leg_collider_disable)
        .op("Spin_collider_enable", &FighterLimbs::Spin_collider_enable)
        .op("Spin_collider_disable", &FighterLimbs::Spin_collider_disable)
        .op("All_colliders_disable", &FighterLimbs::All_colliders_disable);
  }

 private:
  static void set(const Ref<GameObject>& limb, bool on, const Ref<AudioSource>& swing);
};

// Walking and running on the touch stick or the keyboard axes, relative to the camera. Still while the
// touch controls are hidden (instructions, pause, the end of the level) and once the fighter is down.
class Locomotion : public Component {
  RUMBLE_COMPONENT(Locomotion)
 public:
  Ref<TouchControls> controls;
  Ref<Joystick> joystick;
  Ref<GameObject> view;  // the camera the stick is relative to
  float walkSpeed = 2.8f;
  float runSpeed = 5.6f;
  float turnRate = 14;  // how quickly the fighter turns into its path

  void update() override;

 private:
  bool blocked(Vec3 from, Vec3 step) const;
  Ref<FighterAim> aim;  // told where the stick points; it may have the fighter's facing during an attack
};

// Keeps behind and above the fighter at a fixed heading (the fighter's at the start) and looks at it.
// While he lifts or carries a car it rises and pulls back over the car, and frames him with the nearest
// opponents, so the car hides neither.
class FollowCamera : public Component {
  RUMBLE_COMPONENT(FollowCamera)
 public:
  Ref<GameObject> target;
  Vec3 offset{0, 6.0f, 8.0f};
  Vec3 carryOffset{6.0f, 6.8f, 8.5f};  // higher, further back and to the side: under the car, not through it
  float frameRadius = 12;              // opponents this near are kept in view while a car is carried
  float smoothing = 6;

  void start() override;
  void update() override;
  float carrying() const { return carry_; }  // 0 following, 1 fully risen over a carried car

 private:
  Vec3 carriedFraming(Vec3& off) const;
  Quat heading{};
  Vec3 rest_{};  // where the follow has the camera; a shake adds to it
  float carry_ = 0;
  Ref<Hudscript> hud_;
};

// Turns its object to the camera every frame: over-head health bars. With `hideWith` set, the object
// goes once that one is hidden (a bar's backing plate with its fill).
class FaceCamera : public Component {
  RUMBLE_COMPONENT(FaceCamera)
 public:
  Ref<GameObject> hideWith;
  void update() override;

 private:
  Ref<Camera> camera;
};

// Calls an operation of another component a moment after its object is shown (a screen's entrance).
class ShowEvent : public Component {
  RUMBLE_COMPONENT(ShowEvent)
 public:
  Ref<Component> target;
  std::string operation;
  float delay = 0.5f;
  void onEnable() override;

 private:
  Routine fire();
};

// What a figure wears. Only the meshes change with it: the rig, its joints and so its reach stay the same
// for every look, so clothes never change a fight.
enum class Hair { Crop, Mohawk, Long, Bald, Slick, Afro };
enum class Hat { None, Cap, Headband, Beanie, Fedora, Hood };
enum class Top { Tee, Tank, Jacket, Hoodie, Suit };

struct Look {
  Color skin, hair, shirt, pants, gloves, shoes;
  Color outer{0.2f, 0.2f, 0.22f, 1};  // the jacket, hoodie or suit over the shirt
  Color tie{0.6f, 0.1f, 0.1f, 1};
  float bulk = 1;   // width of the shoulders (which sets the reach) and of the torso and limbs
  float frame = 1;  // a further width of the torso and limbs alone: slim or heavy in the same rig
  Top top = Top::Tee;
  Hair hairStyle = Hair::Crop;
  Hat hat = Hat::None;
  bool beard = false;
  bool shades = false;
  bool shorts = false;  // bare shins above the boots
  bool chain = false;   // a gold chain at the collar
  float gloveSize = 0.14f;
  // The small parts that only show near the camera (brows, nose, mouth, ears, lapels, soles): for the
  // front end's pictures, not the street, where each would be one more mesh to draw for a pixel or two.
  bool closeUp = false;  // boxing gloves are bigger than fists
};

// The articulated figure on the shared rig, under `root` (which stands at the feet and faces -z).
void buildFigure(GameObject& root, const Look& look);
struct FighterLook;
// How each of the three fighters dresses.
Look lookOf(const FighterLook& f);

// The fighters of the level, one per fighter index, inactive until the set-up shows the chosen one.
std::vector<Ref<GameObject>> buildFighters(World& world, Ref<GameObject> camera);
Template enemyTemplate();
Template gangsterTemplate();
Template bloodStainTemplate();
Template bloodSplashTemplate();
// The special attack's shock ring, spreading over the street from the fighter's feet.
Template shockRingTemplate();

// A street built from "streets/<name>" (data), or a bare fallback street when the file is faulty.
Template streetTemplate(Ref<LevelSpawner> spawner);
// `groundSize`, when given, receives the width and depth of the ground that was built.
GameObject& buildStreet(World& world, const std::string& path, std::pair<float, float>* groundSize = nullptr);
// The same from a street file's text already in memory (`name` stands for the file in messages).
GameObject& buildStreetFromText(World& world, const std::string& text, const std::string& name);

// The HUD canvas with its screens, touch controls, sounds and the instructions screen.
struct HudParts {
  Hudscript* hud = nullptr;
  instructions* ins = nullptr;
  TouchControls* touch = nullptr;
  Joystick* joystick = nullptr;
  MiniMap* miniMap = nullptr;
};
HudParts buildHud(World& world);

}  // namespace rumble::content
