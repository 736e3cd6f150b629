#pragma once
// Street traffic: vehicles that drive a closed circuit of waypoints on the navigation mesh.
// Hit and kill volumes wreck a car by copying its DestructionTemplate where it stood. The driving itself
// (start step and per-frame waypoint step) comes with the traffic work.
#include <vector>

#include "platform/nav.h"
#include "platform/scene.h"

namespace rumble {

class NavMeshMovementTraffic : public Component {
  RUMBLE_COMPONENT(NavMeshMovementTraffic)
 public:
  Ref<GameObject> MovingPoints;                // parent whose direct children are the waypoints
  std::vector<Ref<GameObject>> targertArray;   // the waypoints, in driving order
  static inline bool canMove = false;          // shared by every traffic object
  float targetSwitchDistance = 5;
  Template DestructionTemplate;                // wreck effect copied where the car is destroyed

  // To do with the traffic: start and the per-frame waypoint step.

 private:
  Ref<NavAgent> agent;
  Ref<GameObject> currentTarget;
  int targetIndex = 0;
  float targetDistance = 0;
  Ref<GameObject> referencePoint;
};

}  // namespace rumble
