/*
 * Runs Bullet's convex sweep over a private collision world that is queried but never stepped. Add
 * turns each shape into a collision object whose user pointer leads back to the stored shape; Cast
 * sweeps a sphere, and the filter reads that pointer to decide which objects may be hit.
 */
#include "platform/bullet/bullet_sweep.h"

#include "platform/bullet/bullet_world.h"

namespace test {

namespace {

using engine::bullet::FromBullet;
using engine::bullet::ToBullet;
using engine::bullet::WorldShape;
using math::Vector3;

struct FilteredResult final : btCollisionWorld::ClosestConvexResultCallback {
  FilteredResult(Vector3 origin, float radius, const btVector3& from, const btVector3& to)
      : ClosestConvexResultCallback(from, to), origin(origin), radius(radius) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const WorldShape& shape = *static_cast<const WorldShape*>(object->getUserPointer());
    // Signed distance less radius is the starting gap: centre 0.5 off with radius 0.5 gives 0 and
    // is kept, while 0.3 off gives -0.2, an overlap beyond a smaller tolerance.
    return engine::bullet::SignedDistance(shape, origin) - radius >= -engine::bullet::kTouchTolerance;
  }
  Vector3 origin;
  float radius;
};

}  // namespace

BulletSweepScene::BulletSweepScene() : dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &config_) {}

BulletSweepScene::~BulletSweepScene() {
  // entries_ is destroyed before world_, so objects must leave the world while they still exist.
  for (auto& e : entries_) world_.removeCollisionObject(e->object.get());
}

void BulletSweepScene::Add(const WorldShape& shape) {
  auto e = std::make_unique<Entry>();
  e->shape = shape;
  e->btShape = engine::bullet::MakeShape(shape.size);
  // btMatrix3x3 takes rows, so the shape's axes become its columns.
  btMatrix3x3 basis(shape.axes[0].x, shape.axes[1].x, shape.axes[2].x,  //
                    shape.axes[0].y, shape.axes[1].y, shape.axes[2].y,  //
                    shape.axes[0].z, shape.axes[1].z, shape.axes[2].z);
  e->object = std::make_unique<btCollisionObject>();
  e->object->setCollisionShape(e->btShape.get());
  e->object->setWorldTransform(btTransform(basis, ToBullet(shape.center)));
  // The entry lives on the heap, so this address survives growth of entries_.
  e->object->setUserPointer(&e->shape);
  world_.addCollisionObject(e->object.get());
  entries_.push_back(std::move(e));
}

std::optional<engine::bullet::SweepHit> BulletSweepScene::Cast(Vector3 origin, float radius, Vector3 dir,
                                                               float maxDistance) {
  btSphereShape sphere(radius);
  btVector3 from = ToBullet(origin), to = ToBullet(origin + dir * maxDistance);
  FilteredResult result(origin, radius, from, to);
  world_.convexSweepTest(&sphere, btTransform(btQuaternion::getIdentity(), from),
                         btTransform(btQuaternion::getIdentity(), to), result, 0);
  if (!result.hasHit()) return std::nullopt;
  // The fraction becomes a distance because dir is unit length: 0.25 of 8 is 2.
  return engine::bullet::SweepHit{result.m_closestHitFraction * maxDistance, FromBullet(result.m_hitPointWorld),
                                  FromBullet(result.m_hitNormalWorld).Normalized()};
}

}  // namespace test
