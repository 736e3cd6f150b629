#pragma once
// Colliders, rigid bodies and ray casts. The components hold the settings; the physics system
// (Bullet, inside the engine) reads them every fixed step and reports trigger contacts.
#include <optional>
#include <vector>

#include "platform/scene.h"

namespace rumble {

class Collider;
class RigidBody;

enum class ColliderShape { Box, Sphere, Capsule };

// Layers: a collider touches another only where each one's mask holds the other's layer.
enum PhysicsLayer : unsigned {
  kLayerDefault = 1u << 0,
  kLayerGround = 1u << 1,
  kLayerCharacter = 1u << 2,
  kLayerVehicle = 1u << 3,
  kLayerHitVolume = 1u << 4,
  kLayerAll = 0xffffu,
};

class Collider : public Component {
 public:
  ColliderShape shape() const { return shape_; }
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool trigger);
  Vec3 center() const { return center_; }  // offset in the object's local space
  void setCenter(Vec3 c);
  unsigned layer() const { return layer_; }
  unsigned mask() const { return mask_; }
  void setLayer(unsigned layer, unsigned mask = kLayerAll);
  // The object whose components hear this collider's contacts: its own object. A collider on a
  // part of a body (a child of an object with a RigidBody) is also heard by the body's object.
  GameObject& owner() const { return gameObject(); }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 protected:
  explicit Collider(ColliderShape s) : shape_(s) {}
  void changed();
  void setTriggerFlagOnly(bool t) { isTrigger_ = t; }

 private:
  ColliderShape shape_;
  bool isTrigger_ = false;
  Vec3 center_{};
  unsigned layer_ = kLayerDefault;
  unsigned mask_ = kLayerAll;
};

class BoxCollider : public Collider {
  RUMBLE_COMPONENT(BoxCollider)
 public:
  explicit BoxCollider(Vec3 size = {1, 1, 1}, bool trigger = false);
  Vec3 size() const { return size_; }  // full extents, before the object's scale
  void setSize(Vec3 s);

 private:
  Vec3 size_;
};

class SphereCollider : public Collider {
  RUMBLE_COMPONENT(SphereCollider)
 public:
  explicit SphereCollider(float radius = 0.5f, bool trigger = false);
  float radius() const { return radius_; }
  void setRadius(float r);

 private:
  float radius_;
};

// Upright capsule: total height (end to end) and radius.
class CapsuleCollider : public Collider {
  RUMBLE_COMPONENT(CapsuleCollider)
 public:
  explicit CapsuleCollider(float radius = 0.4f, float height = 1.8f, bool trigger = false);
  float radius() const { return radius_; }
  float height() const { return height_; }
  void setSize(float radius, float height);

 private:
  float radius_, height_;
};

// A body that physics moves (dynamic) or that follows its object's transform (kinematic). Its shape
// is made of the solid colliders on its object and on its children (down to any child with a body of
// its own). Objects with colliders and no body are static, or kinematic movers when their transform
// changes.
class RigidBody : public Component {
  RUMBLE_COMPONENT(RigidBody)
 public:
  explicit RigidBody(float mass = 1.0f, bool kinematic = false);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool k);
  float mass() const { return mass_; }
  void setMass(float m);
  bool useGravity() const { return gravity_; }
  void setUseGravity(bool g);
  // Linear velocity as the last physics step left it (dynamic bodies).
  Vec3 velocity() const { return velocity_; }
  void setVelocity(Vec3 v);  // takes effect at the next step

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class RigidBodySync;  // the physics step: takes the velocity request, reports the velocity
  float mass_;
  bool kinematic_;
  bool gravity_ = true;
  bool velocitySet_ = false;
  Vec3 velocity_{};
};

struct RayHit {
  Collider* collider = nullptr;
  Vec3 point{};
  Vec3 normal{};
  float distance = 0;
};

namespace physics {
// The first solid collider hit within `maxDistance` along `direction` (trigger volumes are ignored).
std::optional<RayHit> raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance,
                              unsigned mask = kLayerAll);
}  // namespace physics

}  // namespace rumble
