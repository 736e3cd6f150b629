#pragma once
// The navigation system: builds the mesh from the scene's NavSurface boxes when a scene with agents loads,
// or when agents first need it after surfaces change (Recast), and moves every enabled NavAgent in the
// frame's late step (our crowd over Detour's pieces, on a pool of workers).
#include <memory>
#include <optional>
#include <string>

#include "engine/nav/nav_hooks.h"
#include "engine/nav/nav_mesh.h"
#include "platform/nav.h"
#include "platform/world.h"

namespace rumble {

class NavSystem : public System, public NavHooks {
 public:
  explicit NavSystem(NavBuildSettings settings = {});
  ~NavSystem() override;

  void lateStep(World& world, float deltaSeconds) override;
  void sceneLoaded(World& world) override;

  void agentChanged(NavAgent& agent) override;
  void agentRemoved(NavAgent& agent) override;
  void surfacesChanged() override;

  // Threads that move the crowd, the calling one included (1: no helper threads). The agents end up in
  // the same places whatever the number.
  void setWorkers(int workers);
  int workers() const;

  // Built meshes are also kept in this folder, so the next run loads them instead of building.
  void setCacheFolder(std::string folder);
  // Meshes built ahead for the game's own streets (read only; looked at before the cache folder).
  void setShippedFolder(std::string folder);
  const NavBuildSettings& settings() const;
  void setSettings(const NavBuildSettings& settings);

  struct Stats {
    int builds = 0;
    int failedBuilds = 0;
    int memoryCacheLoads = 0;
    int diskCacheLoads = 0;
    int shippedLoads = 0;
    double lastBuildMs = 0;
    int polygons = 0;
  };
  const Stats& stats() const;
  bool hasMesh() const;
  // The closest point of the mesh to `p`, if there is a mesh.
  std::optional<Vec3> nearestPoint(Vec3 p);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Adds the navigation system to a world.
void installNavigation(World& world);

}  // namespace rumble
