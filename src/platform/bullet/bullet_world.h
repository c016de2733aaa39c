// The three places where our semantics reach into Bullet's step: which pairs collide at
// all, what the solver sees of materials and kinematic motion, and where continuous
// detection stops a fast body. Each one calls back into the WorldState that owns it.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "platform/bullet/shape_geometry.h"
#include "platform/bullet/sphere_box_algorithm.h"
#include "platform/math.h"

namespace engine::bullet {

struct WorldState;

class SimulationWorld final : public btDiscreteDynamicsWorld {
 public:
  SimulationWorld(WorldState& state, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* config);

  void solveConstraints(btContactSolverInfo& info) override;
  // A kinematic body at rest is a static body to Bullet's step (no velocities, bounds or
  // integration to keep), and a kinematic one again when it moves. It keeps its place in
  // the broadphase and its contacts meanwhile.
  void Rest(btRigidBody& body);
  void Wake(btRigidBody& body);
  void updateAabbs() override;

 protected:
  // Bullet derives kinematic velocities from the change of transform, which loses about a
  // percent of slow rotations in single precision; ours are exact.
  void saveKinematicState(btScalar dt) override;
  void integrateTransforms(btScalar dt) override;

 private:
  WorldState& state_;
};

class PairDispatcher final : public btCollisionDispatcher {
 public:
  PairDispatcher(WorldState& state, btCollisionConfiguration* config) : btCollisionDispatcher(config), state_(state) {}
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

 private:
  WorldState& state_;
};

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(WorldState& state) : state_(state) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

 private:
  WorldState& state_;
};

// One Bullet world and everything it needs, made and torn down together so that a reset
// starts from exactly the state of a fresh world.
struct BulletParts {
  explicit BulletParts(WorldState& state);
  ~BulletParts();

  btDefaultCollisionConfiguration config;
  SphereBoxAlgorithm::CreateFunc sphereBox, boxSphere;
  PairDispatcher dispatcher;
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  PairFilter filter;
  SimulationWorld world;
};

// The Bullet shape of one of our shapes, centred on its object.
std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& size);

btVector3 ToBullet(const math::Vector3& v);
math::Vector3 FromBullet(const btVector3& v);
btQuaternion ToBullet(const math::Quaternion& q);
math::Quaternion FromBullet(const btQuaternion& q);

}  // namespace engine::bullet
