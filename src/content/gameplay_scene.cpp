// The level scene "GamePlay": the HUD, the fighters, the spawner with its opponent templates, the street
// chosen by the level's description, and the follow camera.
#include "content/car_parts.h"
#include "content/level_parts.h"
#include "content/scenes.h"
#include "game/level/camera_shake.h"
#include "game/level/carried_car_view.h"
#include "game/level/enemy_ai.h"
#include "game/level/env_loader.h"
#include "game/level/health_controller.h"
#include "game/level/spinners.h"
#include "game/state/constants.h"

namespace rumble::content {

void buildGamePlayScene(World& world) {
  tuneThrowPhysics(world);
  HudParts parts = buildHud(world);
  std::vector<Ref<GameObject>> fighters = buildFighters(world, nullptr);

  GameObject& finish = world.createObject("Finish");
  auto& ring = finish.addComponent<MeshRenderer>(MeshShape::Cylinder, Vec3{2.4f, 0.06f, 2.4f},
                                                 Color{0.98f, 0.74f, 0.12f, 0.8f});
  ring.emissive = 0.8f;
  ring.castShadow = false;
  // A turning diamond over the ring shows where to go from afar.
  GameObject& spinner = world.createObject("Spinner", &finish);
  spinner.setLocalPosition({0, 2.6f, 0});
  auto& turn = spinner.addComponent<ObjectRotation>();
  turn.speed = 90;
  turn.y = true;
  GameObject& diamond = world.createObject("Diamond", &spinner);
  diamond.setLocalRotation(Quat::angleAxis(45, {0, 0, 1}));
  auto& sign = diamond.addComponent<MeshRenderer>(MeshShape::Box, Vec3{0.8f, 0.8f, 0.12f},
                                                  Color{0.98f, 0.74f, 0.12f, 1});
  sign.emissive = 0.6f;

  GameObject& spawnerObject = world.createObject("LevelSpawner");
  auto& spawner = spawnerObject.addComponent<LevelSpawner>();
  spawner.Player = fighters;
  spawner.Enemy = enemyTemplate();
  spawner.Gangster = gangsterTemplate();
  spawner.finish = &finish;
  spawner.ins = parts.ins;
  spawner.selectedLevel = Constants::selectedLevel;

  // The dust, sparks and debris of the fight, moved after the bodies that set them off.
  world.createObject("Effects").addComponent<ParticleBursts>();

  // After the spawner: the street is the one its description names.
  GameObject& environment = world.createObject("Environment");
  environment.addComponent<EnvLoader>().Environment = streetTemplate(&spawner);

  // Created after the fighters, so it follows them within the same frame.
  GameObject& cameraObject = world.createObject("Main Camera");
  cameraObject.addComponent<Camera>().setFieldOfView(55);
  auto& follow = cameraObject.addComponent<FollowCamera>();
  cameraObject.addComponent<CameraShake>();     // after the follow, so it shakes where the follow put it
  cameraObject.addComponent<CarriedCarView>();  // after both: it looks from where the camera ends up
  const int chosen = Constants::selectedCharacter;
  const bool inRange = chosen >= 0 && static_cast<std::size_t>(chosen) < fighters.size();
  if (inRange) {
    follow.target = fighters[chosen];
    parts.miniMap->center = fighters[chosen];
  }
  for (auto& f : fighters) {
    auto* walk = f->getComponent<Locomotion>();
    walk->view = &cameraObject;
    walk->controls = parts.touch;
    walk->joystick = parts.joystick;
  }
}

std::string levelScreen(World& world) {
  auto* hud = world.findObjectOfType<Hudscript>();
  if (!hud) return {};
  auto up = [](const Ref<GameObject>& o) { return o && o->activeInHierarchy(); };
  if (up(hud->timesUpScreen)) return "timesup";
  if (up(hud->levelFailedScreen)) return "failed";
  if (up(hud->levelCompleteScreen)) return "complete";
  if (up(hud->pauseScreen)) return "pause";
  return {};
}

std::optional<LevelState> describeLevel(World& world) {
  auto* hud = world.findObjectOfType<Hudscript>();
  if (!hud) return std::nullopt;
  LevelState state;
  state.remTime = hud->remTime;
  state.reward = hud->reward;
  state.isLevelEnd = hud->isLevelEnd;
  state.screen = levelScreen(world);
  if (auto* h = hud->Player ? hud->Player->getComponent<HealthController>() : nullptr)
    state.fighter = LevelState::Body{hud->Player->name(), h->power, h->isDead};
  for (GameObject* o : world.findObjectsWithTag("Enemy")) {
    auto* h = o->getComponent<HealthController>();
    auto* ai = o->getComponent<EnemyAI>();
    if (!h) continue;
    state.opponents.push_back({o->name(), h->power, h->isDead, ai && ai->isAlert, ai && ai->enabled()});
  }
  return state;
}

}  // namespace rumble::content
