#pragma once
// Street traffic: vehicles that drive a closed circuit of waypoints on the navigation mesh. The agent does
// the steering, braking and avoiding; this component only hands it the next destination. Hit and kill
// volumes wreck a car by copying its DestructionTemplate where it stood.
#include <vector>

#include "platform/nav.h"
#include "platform/scene.h"

namespace rumble {

class NavMeshMovementTraffic : public Component {
  RUMBLE_COMPONENT(NavMeshMovementTraffic)
 public:
  Ref<GameObject> MovingPoints;               // parent whose direct children are the waypoints
  std::vector<Ref<GameObject>> targertArray;  // the waypoints, in driving order
  static inline bool canMove = false;         // shared by every traffic object
  float targetSwitchDistance = 5;
  Template DestructionTemplate;  // wreck effect copied where the car is destroyed

  void start() override;
  void update() override;

  // For the HUD-less views (tests, state lines): the waypoint now being driven to.
  int currentIndex() const { return targetIndex; }
  GameObject* heading() const { return currentTarget.get(); }

 private:
  Ref<NavAgent> agent;
  Ref<GameObject> currentTarget;
  int targetIndex = 0;
  float targetDistance = 0;
  Ref<GameObject> referencePoint;
  bool parked = false;  // no waypoints: the car stands where it is
};

}  // namespace rumble
