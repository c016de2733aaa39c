// Everything a PhysicsWorld keeps: one proxy per collider and per rigid body that takes
// part, the Bullet world built from them, the snapshot that queries read, ignored pairs
// and the contacts of the last step.
//
// Proxies carry what the Bullet side was last built from. Each step compares that with
// the components and their transforms and rebuilds only what differs, so game code never
// has to tell the world that something changed.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <compare>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/bullet/bounds_table.h"
#include "platform/bullet/bullet_world.h"
#include "platform/bullet/shape_geometry.h"
#include "platform/physics.h"

namespace engine::bullet {

// What a Bullet object's user pointer is: a ColliderProxy (static colliders, triggers) or
// a BodyProxy.
inline constexpr int kColliderObject = 1;
inline constexpr int kBodyObject = 2;

// Lets Bullet skip ignored pairs between parts of compound bodies (process-wide; it finds
// the world through the shapes). Idempotent.
void InstallChildPairFilter();

struct Pose {
  Vector3 position;
  Quaternion rotation;
  bool operator==(const Pose&) const = default;
};

struct WorldState;

}  // namespace engine::bullet

namespace engine {

// The records PhysicsWorld's components point to (see physics.h).

struct ColliderProxy {
  Collider* collider;  // null once the collider has left; the proxy goes at the next step
  std::uint64_t id;
  bullet::WorldState* world;

  // Resolved at every step.
  BodyProxy* body = nullptr;               // the body it belongs to; null: static
  std::vector<const GameObject*> lineage;  // its object, then that object's ancestors
  std::uint64_t bodiesSeen = 0;            // bullet::WorldState::bodiesVersion when resolved
  std::size_t bodyDepth = 0;               // index of the body's object in lineage
  bool trigger = false;
  bullet::ShapeSize size;
  bullet::Pose pose;          // relative to the body, or in the world when static
  bool placed = false;        // Bullet holds the collider as described above
  std::uint64_t movedIn = 0;  // bullet::WorldState::recordsEpoch when pose or size last changed
  bool reported = false;      // a bad size or material has been logged

  std::unique_ptr<btCollisionShape> shape;
  // Static colliders and triggers are Bullet objects of their own (a trigger of a body
  // follows the body); the solid colliders of a body are parts of the body's shape.
  std::unique_ptr<btCollisionObject> object;
  bullet::Pose objectPose;  // where `object` stands
  bool OwnsObject() const { return !body || trigger; }
};

struct BodyProxy {
  Rigidbody* rigidbody;  // null once the body has left; the proxy goes at the next step
  std::uint64_t id;
  bullet::WorldState* world;

  std::vector<ColliderProxy*> solids;         // in the order of the compound's children
  std::unique_ptr<btCompoundShape> compound;  // null when the body is one centred shape
  std::unique_ptr<btRigidBody> object;
  bool rebuild = true;
  bool fresh = true;  // just built: Bullet has not been given the component's velocities
  // As built.
  bool kinematic = false;  // follows its transform: kinematic or frozen on every axis
  // A kinematic body whose transform stood still since the last step: Bullet holds it as a
  // static body until it moves again, so what nothing moves costs no work in the step.
  bool resting = false;
  bool isKinematicFlag = false;  // the flag itself: a kinematic body makes no solid contact
                                 // with static colliders or other kinematic bodies
  float mass = 1;
  float sweepRadius = 0;  // continuous detection sweeps a sphere this big; 0: never
  bool reported = false;

  bullet::Pose pose;          // where Bullet has it: at the start of the step, then after the step
  std::uint64_t movedIn = 0;  // bullet::WorldState::recordsEpoch when `pose` last changed
  // Kinematic bodies: where the transform is now, reached at the end of the next step.
  bullet::Pose target;
  // Dynamic bodies: what the last step wrote, to tell what scripts changed since.
  Vector3 writtenPosition;
  Quaternion writtenRotation;
  Vector3 writtenVelocity;
  Vector3 writtenAngularVelocity;
  // Kinematic bodies: how fast the transform moved since the previous step.
  btVector3 kinematicLinear{0, 0, 0};
  btVector3 kinematicAngular{0, 0, 0};
};

}  // namespace engine

namespace engine::bullet {

// One collider as queries see it.
struct QueryRecord {
  WorldShape shape;
  Pose pose;  // where the shape was placed
  ColliderProxy* proxy;
  // The collider's object, so a query's filter reads the layer without going through the
  // collider (the layer is read when asked: it may change at any time).
  const GameObject* object = nullptr;
};

struct PairKey {
  std::uint64_t lo, hi;
  static PairKey Of(std::uint64_t a, std::uint64_t b) { return a < b ? PairKey{a, b} : PairKey{b, a}; }
  auto operator<=>(const PairKey&) const = default;
};

// Two colliders in contact after a step.
struct Touch {
  PairKey key;
  bool trigger;
  Ref<Collider> lo, hi;
  Ref<Rigidbody> loBody, hiBody;
};

struct ContactEvent {
  enum class Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
  Kind kind;
  Touch touch;
  // Collision begins: the points, with normals pointing from hi toward lo. Held in place
  // (a manifold has at most MANIFOLD_CACHE_SIZE), so events cost no allocation.
  struct Point {
    Vector3 point;
    Vector3 normal;
    float separation;
  };
  std::array<Point, MANIFOLD_CACHE_SIZE> points{};
  int pointCount = 0;
};

struct WorldState {
  WorldState();
  ~WorldState();
  WorldState(const WorldState&) = delete;
  WorldState& operator=(const WorldState&) = delete;

  // Membership, from the components' lifecycle (world_sync.cpp).
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& rb);
  void Remove(Rigidbody& rb);

  // The frame (world_sync.cpp).
  void Step(Engine& e, float dt);
  void Reset(Engine& e);

  // Queries (queries.cpp).
  std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers) const;
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask,
                                       QueryTriggerInteraction triggers) const;
  void SetIgnored(Collider& a, Collider& b, bool ignore);
  bool IsIgnored(std::uint64_t a, std::uint64_t b) const { return ignored.count(PairKey::Of(a, b)) > 0; }

  // Called from inside Bullet's step (world_step.cpp).
  bool Interacts(const btCollisionObject* a, const btCollisionObject* b) const;
  bool PairWanted(const btCollisionObject* a, const btCollisionObject* b) const;
  void SetKinematicVelocities();
  void ApplyMaterials();
  void ClampContinuousMotion(float dt);
  void ApplyClampedMotion();

  // A collider's shape where its transform puts it now.
  static WorldShape PlaceNow(const Collider& c);
  // Whether queries asked with `triggers` report trigger colliders.
  bool HitsTriggers(QueryTriggerInteraction triggers) const {
    return triggers == QueryTriggerInteraction::Collide ||
           (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  }

  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = true;

  // ---- internals
  // world_sync.cpp
  void Adopt(Engine& e);
  void Sync(float dt);
  void Resolve(ColliderProxy& p);
  void Unplace(ColliderProxy& p);
  // Builds the body from its `solids`, which Sync gathers.
  void BuildBody(BodyProxy& b);
  void SyncBody(BodyProxy& b, float dt);
  void PlaceObject(ColliderProxy& p);
  void DropLeavers();
  void RefreshRecords();
  void Rebuild();
  void TearDown();
  void WriteBack();
  void ArriveKinematic();
  void CleanIgnoredPairs();
  void ClearTriggerManifolds();
  // contacts.cpp
  void CollectContacts();
  bool WasTouching(const PairKey& key) const;  // a solid contact after the last step
  void DeliverContacts();
  // world_step.cpp
  ColliderProxy* ProxyOf(const btCollisionObject* o, int childIndex) const;
  btCollisionObject* ObjectOf(const ColliderProxy& p) const;

  std::unique_ptr<BulletParts> bt;
  std::vector<std::unique_ptr<ColliderProxy>> colliders;  // by id
  std::vector<std::unique_ptr<BodyProxy>> bodies;         // by id
  std::unordered_map<const GameObject*, BodyProxy*> bodyOf;
  std::set<std::uint64_t> refusedBodies;  // second bodies on an object, reported once
  std::uint64_t bodiesVersion = 1;
  bool membershipChanged = true;
  bool adopted = false;
  bool rebuildAtNextStep = false;
  // Shapes that a body's compound may still point at until the body is rebuilt.
  std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;

  std::vector<QueryRecord> records;  // live colliders by id
  BoundsTable bounds;                // of records, by the same index
  // Counts the refreshes of the records: a collider or body whose `movedIn` is the current
  // one has moved since the last, and only its records are placed again.
  std::uint64_t recordsEpoch = 1;
  bool leavers = false;  // a collider or body left since the last DropLeavers
  std::set<PairKey> ignored;
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> pendingCleans;

  std::vector<Touch> touching;  // after the last step, by key
  std::vector<ContactEvent> events;
  std::vector<std::pair<btRigidBody*, btTransform>> clamped;
  // What a swept body touches, kept here so a steady flight's steps allocate nothing.
  std::vector<const ColliderProxy*> touched;
};

}  // namespace engine::bullet

namespace engine {

// PhysicsWorld's state is this backend's.
struct PhysicsWorldState : bullet::WorldState {};

// What the world reaches inside the components: their record, and joining them when the
// world starts over.
struct PhysicsAccess {
  static ColliderProxy*& Proxy(Collider& c) { return c.proxy_; }
  static BodyProxy*& Proxy(Rigidbody& rb) { return rb.proxy_; }
  static void Join(Collider& c) { c.Join(); }
  static void Join(Rigidbody& rb) { rb.Join(); }
};

}  // namespace engine
