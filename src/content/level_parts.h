#pragma once
// The pieces of the level scene "GamePlay": fighters and opponents built on one rig, their effects, the
// street read from data and the HUD. The behaviours they carry live in game/level.
#include <string>
#include <utility>

#include "game/level/face_camera.h"
#include "game/level/fighter_limbs.h"
#include "game/level/follow_camera.h"
#include "game/level/hudscript.h"
#include "game/level/instructions.h"
#include "game/level/level_spawner.h"
#include "game/level/locomotion.h"
#include "platform/anim.h"
#include "platform/camera.h"
#include "platform/kits.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/world.h"

namespace rumble::content {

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
