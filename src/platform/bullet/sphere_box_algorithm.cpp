/*
 * Turns the nearest-point geometry of a sphere and a box into one contact point per call.
 * CreateFunc builds the object in dispatcher memory and the constructor takes a manifold for the
 * pair; processCollision works out the point in the box's frame and adds it to that manifold,
 * which the destructor gives back. sphereSecond_ is fixed at creation and decides which argument
 * is cast to which shape.
 */
#include "platform/bullet/sphere_box_algorithm.h"

#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>

#include <cmath>
#include <new>

namespace engine::bullet {

// Algorithms live in the dispatcher's pool, whose slots fit the largest built-in ones.
static_assert(sizeof(SphereBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

SphereBoxAlgorithm::SphereBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                       const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                       bool sphereSecond)
    : btActivatingCollisionAlgorithm(info, a, b), sphereSecond_(sphereSecond) {
  // A pair that needs no collision gets no manifold, and processCollision then returns at once.
  if (m_dispatcher->needsCollision(a->getCollisionObject(), b->getCollisionObject()))
    manifold_ = m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject());
}

SphereBoxAlgorithm::~SphereBoxAlgorithm() {
  if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void SphereBoxAlgorithm::processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                                          const btDispatcherInfo&, btManifoldResult* result) {
  if (!manifold_) return;
  result->setPersistentManifold(manifold_);
  const btCollisionObjectWrapper* sphereWrap = sphereSecond_ ? b : a;
  const btCollisionObjectWrapper* boxWrap = sphereSecond_ ? a : b;
  const btScalar radius = static_cast<const btSphereShape*>(sphereWrap->getCollisionShape())->getRadius();
  const btVector3 half = static_cast<const btBoxShape*>(boxWrap->getCollisionShape())->getHalfExtentsWithMargin();
  const btTransform& box = boxWrap->getWorldTransform();
  const btVector3 centre = sphereWrap->getWorldTransform().getOrigin();

  // In the box's frame: the nearest surface point and the outward normal there.
  const btVector3 local = box.invXform(centre);
  btVector3 onBox(btClamped(local.x(), -half.x(), half.x()), btClamped(local.y(), -half.y(), half.y()),
                  btClamped(local.z(), -half.z(), half.z()));
  btVector3 normal;
  btScalar depth;
  const btVector3 out = local - onBox;
  // depth is a signed gap, negative in overlap: half extent 1, radius 0.5 and a centre at x 1.3
  // give 0.3 - 0.5 = -0.2. A zero vector has no direction, so a centre on or in the box takes the
  // other branch.
  if (out.length2() > 0) {
    btScalar distance = out.length();
    normal = out / distance;
    depth = distance - radius;
  } else {
    // The centre is inside: leave through the nearest face.
    int axis = 0;
    btScalar least = half.x() - btFabs(local.x());
    for (int i = 1; i < 3; ++i) {
      btScalar gap = half[i] - btFabs(local[i]);
      if (gap < least) {
        least = gap;
        axis = i;
      }
    }
    // A centre exactly in the middle counts as the positive side, so the normal is never zero.
    btScalar side = local[axis] < 0 ? btScalar(-1) : btScalar(1);
    normal.setValue(0, 0, 0);
    normal[axis] = side;
    onBox[axis] = side * half[axis];
    // With half extent 1, radius 0.5 and x 0.8 the face is 0.2 away, so depth is -0.7.
    depth = -least - radius;
  }
  const btVector3 worldNormal = box.getBasis() * normal;  // from the box toward the sphere
  // Bullet wants the point on the second object and the normal pointing away from it.
  if (sphereSecond_) {
    result->addContactPoint(-worldNormal, centre - worldNormal * radius, depth);
  } else {
    result->addContactPoint(worldNormal, box * onBox, depth);
  }
  // Points kept from earlier calls are measured again at the current transforms, and those that
  // have parted are dropped.
  result->refreshContactPoints();
}

btCollisionAlgorithm* SphereBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b) {
  void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SphereBoxAlgorithm));
  return new (memory) SphereBoxAlgorithm(info, a, b, m_swapped);
}

}  // namespace engine::bullet
