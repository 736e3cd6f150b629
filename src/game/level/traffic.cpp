/*
 * Drives a car round its waypoints by placing a reference object on the current one and passing
 * that object's position to the agent. start collects the waypoints and creates the reference, or
 * parks the car if there are none; update moves the reference and advances the index once the car
 * is near.
 */
#include "game/level/traffic.h"

#include "platform/log.h"
#include "platform/world.h"

namespace rumble {

void NavMeshMovementTraffic::start() {
  if (MovingPoints) {
    targertArray.clear();
    for (GameObject* point : MovingPoints->children()) targertArray.emplace_back(point);
  }
  GameObject& me = gameObject();
  GameObject& reference = world().createObject("ReferenceMovingPoint");
  reference.setParent(&me, true);
  referencePoint = me.findChild("ReferenceMovingPoint");
  agent = getComponent<NavAgent>();
  if (targertArray.empty()) {
    // Nowhere to drive: the car stays parked where the scene put it.
    logWarning("traffic car " + me.name() + " has no waypoints; it stands still");
    // Makes update return before it indexes the empty waypoint list.
    parked = true;
    if (agent) agent->stop();
    return;
  }
  if (agent && referencePoint) agent->setDestination(referencePoint->position());
  canMove = true;
  targetIndex = 0;
}

void NavMeshMovementTraffic::update() {
  if (parked) return;
  const int count = static_cast<int>(targertArray.size());
  currentTarget = targertArray[targetIndex];
  // A removed waypoint is passed over.
  if (!currentTarget) {
    targetIndex = targetIndex + 1 < count ? targetIndex + 1 : 0;
    return;
  }
  if (canMove && referencePoint) {
    // Read before the reference is moved, so a new waypoint reaches the agent no sooner than the
    // next update.
    if (agent) agent->setDestination(referencePoint->position());
    referencePoint->setPosition(currentTarget->position());
  }
  targetDistance = distance(gameObject().position(), currentTarget->position());
  if (targetDistance < targetSwitchDistance) ++targetIndex;
  // With four waypoints, index 3 steps to 4 and wraps to 0 here, before the next update uses it.
  if (targetIndex >= count) targetIndex = 0;
}

}  // namespace rumble
