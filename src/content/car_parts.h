#pragma once
// The street's cars: liftable parked cars, traffic driving its circuits with the wrecks it leaves, and the
// fighter's lifter with its hold point. Street files place them; the fighters carry the lifter.
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"

namespace rumble::content {

// The inner box on a liftable car's second child is what a thrown car flies, lands and tumbles with (it
// is part of the car's body). It stays out of the trigger volumes' way, so that only the car's own box
// is ever offered for lifting.
constexpr unsigned kInnerMask = kLayerAll & ~kLayerHitVolume;

// The hold point's box pushes a released car out forward: the car overlaps it by this much along its
// length, and plain Baumgarte correction turns that into speed (contact factor x depth / physics step).
constexpr float kThrowOverlap = 0.7f;
constexpr float kThrowPitch = 12;  // degrees, nose up, at which a car is held and thrown
constexpr float kHoldHeight = 2.3f;

// The body styles of the street's cars; each keeps the same boxes for physics.
enum class CarStyle { Sedan, Hatchback, Van, Taxi, Pickup };

// A liftable parked car: tag "LiftCar", its own box, a rigid body, "Body" (child 0, the look), "Collider"
// (child 1, the inner box), the kill volume, the fire and the explosion sound, and its ThrowingCarModule.
GameObject& liftableCar(GameObject& parent, const std::string& name, Vec3 localAt, float heading, Color color,
                        CarStyle style = CarStyle::Sedan);

// The fighter's lifter: a trigger volume in front of it carrying CarLift, the hold point with its box
// and the carry parent above the head.
void addCarLifter(GameObject& fighter);

// A traffic circuit: `cars` cars spread along it, each with the circuit's waypoints under its own
// "MovingPoints" object, starting from the waypoint ahead of it.
struct TrafficPlan {
  std::vector<Vec3> route;  // corners, local to the street, in driving order; long legs get waypoints between
  int cars = 2;
  float speed = 7;
  std::vector<Color> colors;
  std::vector<CarStyle> styles;  // taken in turn; none: a mix
};
GameObject& trafficCircuit(GameObject& street, const std::string& name, const TrafficPlan& plan);

// What a wrecked traffic car leaves: a burnt shell, smoke and fire, gone after a while.
Template wreckTemplate();

// A car flies from the release of a throw only with plain Baumgarte contact correction.
void tuneThrowPhysics(World& world);

}  // namespace rumble::content
