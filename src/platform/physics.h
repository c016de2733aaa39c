// Rigid bodies, colliders and the queries the game asks of the physics world.
//
// The game's own rules decide almost everything about how a ball flies; this layer gives
// them a simulation whose answers are exact and repeatable:
//   - a collider without a rigid body is static and follows its transform; colliders on
//     child objects of a rigid body belong to that body and collide as one piece with it;
//   - kinematic bodies follow their transforms, dynamic bodies write their pose back to
//     their transforms after every step;
//   - physics materials combine exactly as their combine modes say (a ball of bounciness 0
//     under the minimum rule never bounces off a surface whose rule is average or minimum);
//   - contacts are buffered during a step and delivered afterwards to the behaviours
//     involved, in a fixed order, so handlers may change the world freely;
//   - the same scene with the same input gives bit-identical positions, also when a stage
//     is loaded again in a running game.
//
// Timing: what game code changes (adding, enabling or resizing colliders, trigger flags,
// rigid-body settings, velocities, transforms, ignored pairs) takes effect at the next
// physics step. Queries see colliders where the last step (or the last scene load) left
// them; a collider that is disabled or deactivated, or whose object changes layer, counts
// as such for queries at once.
//
// Threads: main thread only. Units: world units, seconds, radians for angular velocity.
// Layers: a collider's layer is its object's layer (engine::layers); all layers collide
// with all; layer masks select layers by bit (1 << layer).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/engine.h"

namespace engine {

class Rigidbody;

// What the physics backend keeps: the world's state and a record of each collider and body
// that takes part. The backend defines these types and PhysicsAccess, its one way to the
// components' private parts; the interface holds only pointers, which the backend sets.
struct PhysicsWorldState;
struct ColliderProxy;
struct BodyProxy;
struct PhysicsAccess;

// ---------------------------------------------------------------------------------------
// Materials

// How two materials' values make the value of their contact. When the two colliders ask
// for different rules, the one listed last here wins (maximum over multiply over minimum
// over average).
enum class PhysicMaterialCombine : int { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

// Surface values of a collider. Colliders hold their material through a shared pointer:
// several colliders may share one, and a change to it is seen at the next step by all of
// them. Scene files describe it as a nested object ("material": { ... }).
struct PhysicMaterial {
  // Friction while the surfaces slide against each other, 0 and up.
  float dynamicFriction = 0.6f;
  // Friction while they rest against each other (relative sliding speed below 0.01 u/s).
  float staticFriction = 0.6f;
  // Share of the approach speed given back after an impact, 0..1. Contacts that meet at
  // less than 0.2 u/s never bounce.
  float bounciness = 0;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  void Describe(Fields& f);
};

// ---------------------------------------------------------------------------------------
// Colliders

// The shape of an object for contacts and queries. A collider joins the world when its
// object becomes active (and it is enabled) and leaves it when disabled, deactivated or
// destroyed; either takes effect at the next step. A collider that leaves the world ends
// its contacts silently: no exit call is made for them.
//
// A collider belongs to the nearest Rigidbody on its object or above it; without one it is
// static. Sizes are in the object's local units and follow its scale (a sphere takes the
// largest scale axis, a capsule the larger of its two cross axes); a bad size (negative,
// not a number) is reported once and its nearest valid value used.
class Collider : public Component {
 public:
  ~Collider() override;

  // A disabled collider is not part of the world.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);

  // A trigger reports the colliders passing through it and stops nothing.
  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool on) { isTrigger_ = on; }

  // Never null; a new collider has a material of its own with the default values.
  const std::shared_ptr<PhysicMaterial>& material() const { return material_; }
  // nullptr gives the collider a fresh default material.
  void SetMaterial(std::shared_ptr<PhysicMaterial> material);

  // The point of this collider nearest to `position` (world space), from the collider's
  // transform as it is now; `position` itself when it lies inside. Any time.
  Vector3 ClosestPoint(Vector3 position) const;

  enum class Shape { Box, Sphere, Capsule };
  // Which of the three collider classes this is.
  Shape shape() const { return shape_; }

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  explicit Collider(Shape shape);

 private:
  friend struct PhysicsAccess;
  void Join();
  void Leave();

  const Shape shape_;
  bool enabled_ = true;
  bool isTrigger_ = false;
  std::shared_ptr<PhysicMaterial> material_;
  // Set while the collider is part of a world.
  ColliderProxy* proxy_ = nullptr;
};

// A box of `size` around `center` (both local), along the object's axes.
class BoxCollider final : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c) { center_ = c; }
  Vector3 size() const { return size_; }
  void SetSize(Vector3 s) { size_ = s; }
  void Describe(Fields& f) override;

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::One();
};

// A ball of `radius` around `center` (local).
class SphereCollider final : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c) { center_ = c; }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  void Describe(Fields& f) override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

// A capsule of total `height` (end caps included) along the local axis `direction`
// (0 = x, 1 = y, 2 = z).
class CapsuleCollider final : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  Vector3 center() const { return center_; }
  void SetCenter(Vector3 c) { center_ = c; }
  float radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; }
  float height() const { return height_; }
  void SetHeight(float h) { height_ = h; }
  int direction() const { return direction_; }
  void SetDirection(int axis) { direction_ = axis; }
  void Describe(Fields& f) override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2;
  int direction_ = 1;
};

// ---------------------------------------------------------------------------------------
// Rigid bodies

// Bit flags (scene files give their sum: 126 freezes everything); a frozen axis keeps its
// position (world axis) or its rotation.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (static_cast<int>(set) & static_cast<int>(flags)) == static_cast<int>(flags);
}

// Discrete bodies may pass through thin pieces at high speed. Continuous ones do not pass
// through static colliders, continuous-dynamic ones not through any solid collider. Sweeps
// are made for bodies whose solid shape is one sphere on the body's own object (the balls);
// other bodies move discretely.
enum class CollisionDetectionMode : int { Discrete = 0, Continuous = 1, ContinuousDynamic = 2 };

// Makes its object (and the colliders on it and on children without a body of their own)
// a moving body, turning about the object's position. Dynamic bodies are moved by the
// simulation and write their pose to the transform after each step; a script that moves
// the transform teleports the body. They never fall asleep. Kinematic bodies, and bodies
// frozen on every axis, follow their transform instead and push dynamic bodies with the
// speed at which their transform moved since the last step (so a ball stuck to a moving
// piece and frozen rides with it). They travel at that speed during the step and reach
// their transform at its end, so a piece that runs into a ball touches it after the step
// and the contact is reported, whether the ball flies or waits. An object takes one body; a second is reported once
// and ignored.
class Rigidbody final : public Component {
 public:
  ~Rigidbody() override;

  // World units per second. Read: as the last step left it (or as last set). For a
  // kinematic body the value is kept as set and does not move it.
  Vector3 velocity() const { return velocity_; }
  void SetVelocity(Vector3 v) { velocity_ = v; }
  // Radians per second about world axes.
  Vector3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(Vector3 w) { angularVelocity_ = w; }

  // Above 0; a bad value is reported once and 1 is used.
  float mass() const { return mass_; }
  void SetMass(float m) { mass_ = m; }
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool on) { isKinematic_ = on; }
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool on) { useGravity_ = on; }
  RigidbodyConstraints constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints c) { constraints_ = c; }
  CollisionDetectionMode collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode m) { detection_ = m; }

  void Describe(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct PhysicsAccess;
  void Join();
  void Leave();

  Vector3 velocity_;
  Vector3 angularVelocity_;
  float mass_ = 1;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
  BodyProxy* proxy_ = nullptr;
};

// ---------------------------------------------------------------------------------------
// Contacts, as handed to Behaviour::OnCollisionEnter. Everything in them is valid for the
// duration of the call; keep an engine::Ref to anything needed later.

struct ContactPoint {
  Vector3 point;     // where the surfaces meet, world space
  Vector3 normal;    // unit, pointing from the other collider toward this one
  float separation;  // negative while the surfaces overlap
  Collider* thisCollider;
  Collider* otherCollider;
};

// A solid contact that began in the last step, seen from one side.
struct Collision {
  // The other collider itself: for a body made of several colliders, the child collider
  // that was touched.
  Collider* collider;
  // The other collider's body, or nullptr for a static collider.
  Rigidbody* rigidbody;
  // The object hit: the other body's object when there is one, else the collider's.
  GameObject* gameObject;
  Transform* transform;
  // At least one point.
  std::vector<ContactPoint> contacts;
};

// ---------------------------------------------------------------------------------------
// Queries

// Whether a query reports triggers: as the world's queriesHitTriggers says, never, always.
enum class QueryTriggerInteraction : int { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Vector3 point;       // the touching point on the collider, world space
  Vector3 normal;      // unit surface normal there, pointing at the cast sphere
  float distance;      // how far the sphere's centre travelled, from 0
  Collider* collider;  // valid until the end of the frame; keep a Ref beyond that
};

// ---------------------------------------------------------------------------------------
// The world

// The physics simulation of one engine, implemented over Bullet. The app adds one with
// engine.AddSystem(std::make_shared<engine::PhysicsWorld>()); colliders and bodies that
// were active before are taken in at its first step. The engine steps it once per fixed
// step, after every FixedUpdate: the step moves the bodies, writes dynamic bodies' poses
// and velocities back, then makes the calls for the contacts between the poses the step
// produced (a ball that enters a zone in this step hears of it after this step):
//   - OnTriggerEnter / OnTriggerStay (every step while they overlap) / OnTriggerExit, on
//     both sides of a trigger contact, with the other collider. Trigger contacts need a
//     rigid body (dynamic or kinematic) on at least one side.
//   - OnCollisionEnter on both sides of a solid contact that began, with the other side.
//     Solid contacts need a body that is not kinematic on at least one side. A contact
//     begins when the surfaces meet (within 0.0001 units, as queries see a touch) and
//     lasts while the solver keeps them together, however they move.
// Calls go to the enabled behaviours of the collider's object and, when different, of
// its body's object, skipping objects whose destruction was requested. A collider that
// leaves the world during the calls takes no part in the rest of them. Calls of a step are
// ordered by the creation order of the two colliders, the lower pair first, and within a
// pair the older collider's side first; so runs repeat exactly.
//
// Loading a scene resets the simulation (the solver's memory of earlier contacts included)
// and rebuilds it from the loaded objects, so a stage played again runs as it did the
// first time.
class PhysicsWorld final : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  void PhysicsStep(Engine& engine, float dt) override;
  void SceneLoaded(Engine& engine, Scene& scene) override;

  // The first collider hit by a sphere of `radius` moved from `origin` along `direction`
  // (need not be unit) for at most `maxDistance`, among the colliders on layers in
  // `layerMask`; of two equally near, the older. A collider that the sphere already
  // overlaps at its start is never reported (so a sphere started inside a piece passes out
  // of it); one that it only touches there (within 0.0001 units) is, at distance 0, when
  // the sphere moves into it. A zero direction, a negative radius or distance find nothing.
  // The collider in the hit is valid until the end of the frame.
  std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers) const;
  // Every collider on a layer in `layerMask` that overlaps or touches the sphere, in the
  // colliders' creation order. The pointers are valid until the end of the frame.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask,
                                       QueryTriggerInteraction triggers) const;
  // While a pair is ignored its two colliders pass through each other and report no
  // contacts; from the next step on, also when they touch right now. Queries are not
  // affected. Restoring takes effect at the next step as well.
  void IgnoreCollision(Collider& a, Collider& b, bool ignore);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  // Acceleration of bodies that use gravity, default (0, -9.81, 0).
  Vector3 gravity() const;
  void SetGravity(Vector3 g);
  // Whether queries asked with QueryTriggerInteraction::UseGlobal report triggers
  // (default true).
  bool queriesHitTriggers() const;
  void SetQueriesHitTriggers(bool on);

 private:
  friend class Collider;
  friend class Rigidbody;
  std::unique_ptr<PhysicsWorldState> state_;
};

// Registers Rigidbody, BoxCollider, SphereCollider and CapsuleCollider for scene files.
// Idempotent; call once at start-up.
void RegisterPhysicsComponents();

// The same queries on the current engine's world (Engine::Current()). Without a world they
// find nothing, and the settings read as their defaults.
namespace physics {

inline constexpr int kAllLayers = ~0;
// Every layer but "Ignore Raycast" (2).
inline constexpr int kDefaultRaycastLayers = ~(1 << layers::kIgnoreRaycast);
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance = kInfinity,
                                     int layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = kAllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);
Vector3 gravity();
void SetGravity(Vector3 g);
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool on);

}  // namespace physics
}  // namespace engine
