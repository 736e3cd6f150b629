// Opponents face where they run: on a real street, an opponent chasing a fighter who runs circles round it
// keeps its body turned to its motion, while its own rotation stays exactly the brawler's.
#include "game/level/body_turn.h"

#include <gtest/gtest.h>

#include <cmath>

#include "content/level_parts.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/physics_system.h"
#include "game/level/enemy_ai.h"
#include "game/level/health_controller.h"
#include "platform/log.h"
#include "platform/nav.h"
#include "platform/world.h"

namespace rumble::testing {
namespace {

constexpr double kStep = 1.0 / 60;

struct Chase {
  std::vector<Quat> rootTurns;
  std::vector<float> offMotion;  // degrees between the body's facing and its motion, while running
};

// The fighter runs a circle of 4 m round the opponent's start at 3 m/s for `seconds`.
Chase chase(bool bodyTurns, double seconds) {
  World world;
  installPhysics(world);
  installNavigation(world);
  content::buildStreet(world, "streets/downtown");
  const Vec3 centre{-80, 0, 0};
  GameObject& fighter = world.createObject("Fighter");
  fighter.setTag("Player");
  fighter.addComponent<HealthController>().power = 100;
  GameObject* opponent = world.instantiate(content::enemyTemplate(), centre, Quat::identity());
  auto* ai = opponent->getComponent<EnemyAI>();
  auto* agent = opponent->getComponent<NavAgent>();
  auto* turn = opponent->getComponent<BodyTurn>();
  ai->isAlert = true;
  ai->setEnabled(true);
  agent->setEnabled(true);
  turn->setEnabled(bodyTurns);
  Chase out;
  for (long f = 0, n = std::lround(seconds / kStep); f < n; ++f) {
    const float a = static_cast<float>(f * kStep) * 3.0f / 4.0f;
    fighter.setPosition(centre + Vec3{4 * std::cos(a), 0, 4 * std::sin(a)});
    world.frame(kStep);
    out.rootTurns.push_back(opponent->rotation());
    const Vec3 v = agent->velocity();
    if (std::hypot(v.x, v.z) > 1.5f)
      out.offMotion.push_back(angleBetween(Quat::lookRotation(turn->facing()),
                                           Quat::lookRotation(Vec3{v.x, 0, v.z}.normalized())));
  }
  return out;
}

TEST(BodyTurn, AnOpponentFacesWhereItRunsAndItsOwnTurnStaysTheBrawlers) {
  log::setStderr(false);
  const Chase with = chase(true, 12), without = chase(false, 12);
  log::setStderr(true);
  ASSERT_GT(with.offMotion.size(), 200u) << "it ran after him";
  float sum = 0, worst = 0;
  for (float d : with.offMotion) {
    sum += d;
    worst = std::max(worst, d);
  }
  EXPECT_LT(sum / static_cast<float>(with.offMotion.size()), 15.0f) << "mean degrees off its motion";
  EXPECT_LT(worst, 60.0f);
  ASSERT_EQ(with.rootTurns.size(), without.rootTurns.size());
  for (std::size_t i = 0; i < with.rootTurns.size(); ++i)
    ASSERT_EQ(with.rootTurns[i], without.rootTurns[i]) << "frame " << i;
}

}  // namespace
}  // namespace rumble::testing
