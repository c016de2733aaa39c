// Our rules inside Bullet's step: which pairs meet, materials, kinematic velocities and
// continuous detection.
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>

#include "platform/bullet/world_state.h"

namespace engine::bullet {

namespace {

// Below this relative sliding speed (u/s) a contact holds with static friction.
constexpr float kRestingSpeed = 0.01f;
// Continuous detection sweeps a sphere a little smaller than the ball, so that a ball it
// stops ends slightly inside the surface and the next step's contact takes it from there.
constexpr float kSweptRadiusShare = 0.85f;

struct Side {
  const BodyProxy* body;
  const ColliderProxy* proxy;  // null for a body made of several colliders
  bool trigger;
};

// The user index tells which proxy type the user pointer holds, so both must be set together.
// BuildBody leaves compound null only for exactly one solid, which is why solids[0] exists here.
Side SideOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyObject) {
    auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
    return {b, b->compound ? nullptr : b->solids[0], false};
  }
  auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
  return {p->body, p, p->trigger};
}

// Tests the flag rather than `kinematic`, so a body frozen on every axis still makes solid contact
// with static colliders.
bool Moves(const BodyProxy* b) { return b && !b->isKinematicFlag; }

// The order of the tests matters. Two static sides are refused even if one is a trigger, while a
// trigger is accepted before motion is asked about: a kinematic body meets a static trigger but
// not a static wall.
bool Allowed(const Side& a, const Side& b) {
  if (a.body && a.body == b.body) return false;
  if (!a.body && !b.body) return false;
  if (a.trigger || b.trigger) return true;
  return Moves(a.body) || Moves(b.body);
}

// Bullet passes only the shapes, so the world and ids come from the proxy that Resolve stored in
// each. A shape without a proxy has no id to look up and is let through.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
  auto* pa = static_cast<const ColliderProxy*>(a->getUserPointer());
  auto* pb = static_cast<const ColliderProxy*>(b->getUserPointer());
  return !pa || !pb || !pa->world->IsIgnored(pa->id, pb->id);
}

// The mode with the larger enum value decides for both materials, so the enum's order is a
// precedence. For 0.2 and 0.6, Average gives 0.4 and Multiply 0.12.
float Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Average:
      return (a + b) * 0.5f;
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
  }
  return (a + b) * 0.5f;
}

// Values outside their range (or not numbers) count as the nearest valid one.
float AtLeastZero(float v) { return v > 0 ? v : 0; }
// NaN fails the first comparison and becomes 0; 1.5 becomes 1.
float ZeroToOne(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// Includes the part due to spin, hence the offset from the centre of mass. Objects that are not
// rigid bodies count as standing still.
btVector3 VelocityAt(const btCollisionObject* o, const btVector3& point) {
  const btRigidBody* body = btRigidBody::upcast(o);
  return body ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

}  // namespace

void InstallChildPairFilter() {
  gCompoundChildShapePairCallback = &ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
}

// Relies on solids having the order of the compound's children. An index outside the list, such as
// -1, gives null for a compound body, so callers must check.
ColliderProxy* WorldState::ProxyOf(const btCollisionObject* o, int childIndex) const {
  if (o->getUserIndex() != kBodyObject) return static_cast<ColliderProxy*>(o->getUserPointer());
  auto* b = static_cast<BodyProxy*>(o->getUserPointer());
  if (!b->compound) return b->solids[0];
  return childIndex >= 0 && childIndex < static_cast<int>(b->solids.size()) ? b->solids[childIndex] : nullptr;
}

btCollisionObject* WorldState::ObjectOf(const ColliderProxy& p) const {
  if (p.object) return p.object.get();
  return p.body ? p.body->object.get() : nullptr;
}

bool WorldState::Interacts(const btCollisionObject* a, const btCollisionObject* b) const {
  return Allowed(SideOf(a), SideOf(b));
}

// A compound body has no single proxy, so its pair passes here and ChildShapesMayTouch filters it
// part by part.
bool WorldState::PairWanted(const btCollisionObject* a, const btCollisionObject* b) const {
  Side sa = SideOf(a), sb = SideOf(b);
  if (!Allowed(sa, sb)) return false;
  return !sa.proxy || !sb.proxy || !IsIgnored(sa.proxy->id, sb.proxy->id);
}

void WorldState::SetKinematicVelocities() {
  for (auto& b : bodies) {
    if (!b->rigidbody || !b->kinematic || b->resting) continue;
    btRigidBody& o = *b->object;
    o.setInterpolationWorldTransform(o.getWorldTransform());
    o.setLinearVelocity(b->kinematicLinear);
    o.setAngularVelocity(b->kinematicAngular);
  }
}

void WorldState::ApplyMaterials() {
  // Bullet knows one friction and multiplies values; ours choose static or dynamic
  // friction per point and combine by the materials' modes.
  btDispatcher& d = bt->dispatcher;
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* oa = m->getBody0();
    const btCollisionObject* ob = m->getBody1();
    if (!oa->hasContactResponse() || !ob->hasContactResponse()) continue;
    // The first point's child indices stand for the whole manifold: its points are taken to come
    // from one pair of colliders.
    const btManifoldPoint& first = m->getContactPoint(0);
    const ColliderProxy* pa = ProxyOf(oa, first.m_index0);
    const ColliderProxy* pb = ProxyOf(ob, first.m_index1);
    if (!pa || !pb || !pa->collider || !pb->collider) continue;
    const PhysicMaterial& ma = *pa->collider->material();
    const PhysicMaterial& mb = *pb->collider->material();
    const float bounce =
        Combine(ZeroToOne(ma.bounciness), ZeroToOne(mb.bounciness), ma.bounceCombine, mb.bounceCombine);
    const float holding =
        Combine(AtLeastZero(ma.staticFriction), AtLeastZero(mb.staticFriction), ma.frictionCombine, mb.frictionCombine);
    const float sliding = Combine(AtLeastZero(ma.dynamicFriction), AtLeastZero(mb.dynamicFriction), ma.frictionCombine,
                                  mb.frictionCombine);
    for (int j = 0; j < m->getNumContacts(); ++j) {
      btManifoldPoint& cp = m->getContactPoint(j);
      btVector3 relative = VelocityAt(oa, cp.getPositionWorldOnA()) - VelocityAt(ob, cp.getPositionWorldOnB());
      // Removing the part along the normal leaves the sliding: (3, -2, 0) against normal (0, 1, 0)
      // leaves (3, 0, 0), a speed of 3, so dynamic friction applies.
      btVector3 tangential = relative - cp.m_normalWorldOnB * cp.m_normalWorldOnB.dot(relative);
      cp.m_combinedFriction = tangential.length2() < kRestingSpeed * kRestingSpeed ? holding : sliding;
      cp.m_combinedRestitution = bounce;
    }
  }
}

// Only records where fast balls must stop; ApplyClampedMotion moves them. The prediction uses the
// velocities the bodies have at this moment.
void WorldState::ClampContinuousMotion(float dt) {
  clamped.clear();
  for (auto& b : bodies) {
    // sweepRadius is above 0 only for a body made of one centred sphere, so solids[0] below is
    // that sphere.
    if (!b->rigidbody || b->kinematic || b->sweepRadius <= 0) continue;
    const CollisionDetectionMode mode = b->rigidbody->collisionDetectionMode();
    if (mode == CollisionDetectionMode::Discrete) continue;
    btRigidBody& o = *b->object;
    btTransform predicted;
    o.predictIntegratedTransform(dt, predicted);
    const Vector3 from = FromBullet(o.getWorldTransform().getOrigin());
    const Vector3 motion = FromBullet(predicted.getOrigin()) - from;
    const float length = motion.Magnitude();
    // Shorter moves cannot skip a piece: the discrete contact still sees the overlap.
    if (length <= b->sweepRadius) continue;
    const Vector3 dir = motion / length;
    const float radius = b->sweepRadius * kSweptRadiusShare;
    const ColliderProxy& self = *b->solids[0];

    // What the body already touches is the solver's business, not the sweep's.
    touched.clear();
    btDispatcher& d = bt->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
      const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const btManifoldPoint& first = m->getContactPoint(0);
      // ProxyOf may give null here; that is harmless, as the list is only searched for addresses
      // of real proxies.
      if (m->getBody0() == &o) touched.push_back(ProxyOf(m->getBody1(), first.m_index1));
      if (m->getBody1() == &o) touched.push_back(ProxyOf(m->getBody0(), first.m_index0));
    }

    const Aabb reach = SweptSphereBounds(from, radius, dir, length);
    float nearest = length;
    bounds.ForEachOverlapping(reach, [&](std::size_t i) {
      const QueryRecord& r = records[i];
      const ColliderProxy& p = *r.proxy;
      if (!p.collider || p.trigger || p.body == b.get()) return;
      // Continuous mode stops only at static colliders; the modes beyond it also stop at other
      // bodies.
      if (mode == CollisionDetectionMode::Continuous && p.body) return;
      if (IsIgnored(self.id, p.id)) return;
      if (std::find(touched.begin(), touched.end(), &p) != touched.end()) return;
      // Each hit shortens the sweeps that follow, so the result is the earliest hit whatever order
      // the table visits records in.
      if (auto hit = SweepSphere(r.shape, from, radius, dir, nearest)) nearest = std::min(nearest, hit->distance);
    });
    if (nearest < length) {
      btTransform stop;
      // Shortens the time rather than the path, so the turn is cut as well: a hit at 0.6 of a 0.8
      // move with dt 0.02 predicts 0.015 s. The velocity is left alone for the next step's contact
      // to act on.
      o.predictIntegratedTransform(dt * (nearest / length), stop);
      clamped.emplace_back(&o, stop);
    }
  }
}

// The list holds plain body pointers, so it must be used before any of those bodies is rebuilt or
// removed.
void WorldState::ApplyClampedMotion() {
  for (auto& [body, stop] : clamped) body->proceedToTransform(stop);
}

}  // namespace engine::bullet
