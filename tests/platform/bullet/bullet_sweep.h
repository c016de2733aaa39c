// Bullet's own sphere sweep (convexSweepTest), filtered to the semantics of our casts: a
// shape the sphere overlaps at its start is skipped by an exact signed-distance test, one
// it touches is kept. The geometry tests check the closed-form casts against it; the
// benchmark measures it as the baseline they replace.
#pragma once

#include <btBulletCollisionCommon.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/bullet/shape_geometry.h"

namespace test {

class BulletSweepScene {
 public:
  BulletSweepScene();
  ~BulletSweepScene();
  BulletSweepScene(const BulletSweepScene&) = delete;
  BulletSweepScene& operator=(const BulletSweepScene&) = delete;

  void Add(const engine::bullet::WorldShape& shape);
  // The nearest hit along the unit `dir`, as engine::bullet::SweepSphere defines it.
  std::optional<engine::bullet::SweepHit> Cast(math::Vector3 origin, float radius, math::Vector3 dir,
                                               float maxDistance);

 private:
  struct Entry {
    engine::bullet::WorldShape shape;
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;
  };
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btCollisionWorld world_;
  std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace test
