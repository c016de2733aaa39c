#include "platform/bullet/bullet_world.h"

#include "platform/bullet/world_state.h"

namespace engine::bullet {

namespace {

// A resting body's second user index once its bounds are those where it stopped.
constexpr int kBoundsKept = 1;

}  // namespace

SimulationWorld::SimulationWorld(WorldState& state, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                 btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), state_(state) {
  // Penetration is always undone by split impulses: the default threshold lets shallow
  // overlaps be pushed apart through velocity, which bounces a ball of bounciness 0 at
  // 0.3 to 0.4 u/s.
  getSolverInfo().m_splitImpulse = 1;
  getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
  // Static colliders only move when we move them, and then we refresh their bounds.
  setForceUpdateAllAabbs(false);
}

void SimulationWorld::solveConstraints(btContactSolverInfo& info) {
  state_.ApplyMaterials();
  btDiscreteDynamicsWorld::solveConstraints(info);
}

void SimulationWorld::Rest(btRigidBody& body) {
  body.setLinearVelocity({0, 0, 0});
  body.setAngularVelocity({0, 0, 0});
  body.setInterpolationWorldTransform(body.getWorldTransform());
  body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) |
                         btCollisionObject::CF_STATIC_OBJECT);
  body.forceActivationState(ISLAND_SLEEPING);
  body.setUserIndex2(0);  // its bounds are worked out once more at the next update
  m_nonStaticRigidBodies.remove(&body);
}

void SimulationWorld::Wake(btRigidBody& body) {
  body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                         btCollisionObject::CF_KINEMATIC_OBJECT);
  body.forceActivationState(DISABLE_DEACTIVATION);
  m_nonStaticRigidBodies.push_back(&body);
}

void SimulationWorld::updateAabbs() {
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    // Bodies at rest are the only static rigid bodies.
    const bool resting = o->getInternalType() == btCollisionObject::CO_RIGID_BODY && o->isStaticObject();
    if (resting && o->getUserIndex2() == kBoundsKept) {
      // It keeps the bounds it was last given, but the broadphase is still told of them,
      // in their turn: it finds new pairs in an order that depends on the calls it had,
      // and the solver's results depend on that order.
      btBroadphaseProxy* proxy = o->getBroadphaseHandle();
      const btVector3 min = proxy->m_aabbMin, max = proxy->m_aabbMax;
      getBroadphase()->setAabb(proxy, min, max, m_dispatcher1);
    } else if (resting || o->isActive()) {
      updateSingleAabb(o);
      if (resting) o->setUserIndex2(kBoundsKept);  // from where it stopped
    }
  }
}

void SimulationWorld::saveKinematicState(btScalar) { state_.SetKinematicVelocities(); }

void SimulationWorld::integrateTransforms(btScalar dt) {
  state_.ClampContinuousMotion(dt);
  btDiscreteDynamicsWorld::integrateTransforms(dt);
  state_.ApplyClampedMotion();
}

bool PairDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  return state_.PairWanted(a, b);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  // Ignored pairs stay in the broadphase so that restoring them needs no new overlap.
  return state_.Interacts(static_cast<const btCollisionObject*>(a->m_clientObject),
                          static_cast<const btCollisionObject*>(b->m_clientObject));
}

BulletParts::BulletParts(WorldState& state)
    : dispatcher(state, &config), filter(state), world(state, &dispatcher, &broadphase, &solver, &config) {
  broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
  boxSphere.m_swapped = true;
  dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
  dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
}

BulletParts::~BulletParts() = default;

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSize& s) {
  std::unique_ptr<btCollisionShape> shape;
  switch (s.kind) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(ToBullet(s.halfExtents));
      // Bullet's default margin rounds box corners by 0.04; our boxes are sharp.
      box->setMargin(0);
      shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere:
      shape = std::make_unique<btSphereShape>(s.radius);
      break;
    case ShapeKind::Capsule:
      if (s.axis == 0) {
        shape = std::make_unique<btCapsuleShapeX>(s.radius, 2 * s.halfHeight);
      } else if (s.axis == 2) {
        shape = std::make_unique<btCapsuleShapeZ>(s.radius, 2 * s.halfHeight);
      } else {
        shape = std::make_unique<btCapsuleShape>(s.radius, 2 * s.halfHeight);
      }
      break;
  }
  return shape;
}

btVector3 ToBullet(const math::Vector3& v) { return {v.x, v.y, v.z}; }
math::Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBullet(const math::Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
math::Quaternion FromBullet(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace engine::bullet
