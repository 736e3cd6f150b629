#pragma once
// Navigation-mesh agents. The component holds the agent's settings and requests; the navigation
// system (Recast builds the mesh, Detour's crowd moves the agents) moves the object each frame.
#include <optional>
#include <vector>

#include "platform/scene.h"

namespace rumble {

// Marks an object's box as an obstacle (buildings, parked cars) or as walkable ground for the mesh build.
class NavSurface : public Component {
  RUMBLE_COMPONENT(NavSurface)
 public:
  enum class Kind { Ground, Obstacle };
  NavSurface(Kind k, Vec3 size) : kind(k), size(size) {}
  Kind kind;
  Vec3 size;  // full box extents, centred on the object, in world axes (boxes are not rotated)

  // Moving a live surface or changing its kind or size counts once it is switched off and on again:
  // the mesh is rebuilt only when the set of surfaces changes, never because something moved.
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
};

class NavAgent : public Component {
  RUMBLE_COMPONENT(NavAgent)
 public:
  float speed = 3.5f;
  float acceleration = 8.0f;
  float radius = 0.4f;
  float height = 1.8f;
  float stoppingDistance = 0.0f;
  float angularSpeed = 360.0f;  // degrees per second the agent turns its object toward its motion
  bool updateRotation = true;

  void setDestination(Vec3 target);
  Vec3 destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  // Halts the agent where it is; a new destination moves it again.
  void stop();
  bool isStopped() const { return stopped_; }
  Vec3 velocity() const { return velocity_; }
  // Remaining distance along the path, as the last navigation step saw it.
  float remainingDistance() const { return remaining_; }
  void settingsChanged() { notify(); }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class NavAgentSync;  // the navigation system: its record of the agent, requests in, motion out
  void notify();
  int slot_ = -1;  // the navigation system's record of this agent, -1 while it knows none
  Vec3 destination_{};
  bool hasDestination_ = false;
  bool stopped_ = false;
  bool dirty_ = true;
  Vec3 velocity_{};
  float remaining_ = 0;
};

namespace nav {
// The closest point of the navigation mesh to `p`; none without a mesh or a navigation system.
std::optional<Vec3> nearestPoint(World& world, Vec3 p);
}  // namespace nav

}  // namespace rumble
