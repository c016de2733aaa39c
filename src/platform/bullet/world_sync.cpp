// Keeping Bullet in step with the components: who takes part, what each collider looks
// like now, which body it belongs to, and where kinematic and moved objects stand.
#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/bullet/world_state.h"

namespace engine::bullet {

namespace {

template <class Proxy>
void InsertById(std::vector<std::unique_ptr<Proxy>>& list, std::unique_ptr<Proxy> p) {
  auto at =
      std::upper_bound(list.begin(), list.end(), p->id, [](std::uint64_t id, const auto& q) { return id < q->id; });
  list.insert(at, std::move(p));
}

std::string Name(const Component& c) { return c.TypeName() + " on " + EscapeForLog(c.gameObject().name()); }

btTransform ToTransform(const Pose& p) { return btTransform(ToBullet(p.rotation), ToBullet(p.position)); }

Pose Compose(const Pose& outer, const Pose& inner) {
  return {outer.position + outer.rotation * inner.position, outer.rotation * inner.rotation};
}

float NonNegative(float v, bool& bad) {
  if (std::isfinite(v) && v >= 0) return v;
  bad = true;
  return std::isfinite(v) ? -v : 0;
}

float AbsMax(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// A collider's size after `scale`, with its local centre. `bad` marks values that had to
// be corrected (negative or not a number, a capsule direction outside 0..2).
struct ScaledShape {
  ShapeSize size;
  Vector3 center;
  bool bad = false;
};

ScaledShape Scale(const Collider& c, Vector3 scale) {
  ScaledShape out;
  switch (c.shape()) {
    case Collider::Shape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      Vector3 size = box.size();
      out.size.kind = ShapeKind::Box;
      out.size.halfExtents = {NonNegative(size.x, out.bad) * std::fabs(scale.x) / 2,
                              NonNegative(size.y, out.bad) * std::fabs(scale.y) / 2,
                              NonNegative(size.z, out.bad) * std::fabs(scale.z) / 2};
      out.center = box.center();
      break;
    }
    case Collider::Shape::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      out.size.kind = ShapeKind::Sphere;
      out.size.radius = NonNegative(sphere.radius(), out.bad) * AbsMax(scale.x, AbsMax(scale.y, scale.z));
      out.center = sphere.center();
      break;
    }
    case Collider::Shape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(c);
      int axis = capsule.direction();
      if (axis < 0 || axis > 2) {
        out.bad = true;
        axis = 1;
      }
      const float s[3] = {scale.x, scale.y, scale.z};
      out.size.kind = ShapeKind::Capsule;
      out.size.axis = axis;
      out.size.radius = NonNegative(capsule.radius(), out.bad) * AbsMax(s[(axis + 1) % 3], s[(axis + 2) % 3]);
      float height = NonNegative(capsule.height(), out.bad) * std::fabs(s[axis]);
      out.size.halfHeight = std::max(height / 2 - out.size.radius, 0.0f);
      out.center = capsule.center();
      break;
    }
  }
  return out;
}

// The velocities that carry `from` to `to` in `dt` seconds (zero for dt 0). In double
// precision: the turn of a slow rotator over one step is a tiny angle, and single
// precision loses about a percent of it.
void MotionBetween(const Pose& from, const Pose& to, float dt, btVector3& linear, btVector3& angular) {
  linear.setZero();
  angular.setZero();
  if (!(dt > 0)) return;
  const double inv = 1.0 / dt;
  linear.setValue(static_cast<btScalar>((double(to.position.x) - from.position.x) * inv),
                  static_cast<btScalar>((double(to.position.y) - from.position.y) * inv),
                  static_cast<btScalar>((double(to.position.z) - from.position.z) * inv));
  // The turn from one rotation to the other: to * inverse(from), as axis times angle.
  const Quaternion& a = to.rotation;
  const Quaternion b = from.rotation.Inverse();
  double w = double(a.w) * b.w - double(a.x) * b.x - double(a.y) * b.y - double(a.z) * b.z;
  double x = double(a.w) * b.x + double(a.x) * b.w + double(a.y) * b.z - double(a.z) * b.y;
  double y = double(a.w) * b.y - double(a.x) * b.z + double(a.y) * b.w + double(a.z) * b.x;
  double z = double(a.w) * b.z + double(a.x) * b.y - double(a.y) * b.x + double(a.z) * b.w;
  const double sign = w < 0 ? -1 : 1;  // the short way round
  const double s = std::sqrt(x * x + y * y + z * z);
  if (s == 0) return;
  const double rate = sign * 2 * std::atan2(s, sign * w) * inv / s;
  angular.setValue(static_cast<btScalar>(x * rate), static_cast<btScalar>(y * rate), static_cast<btScalar>(z * rate));
}

float UsableMass(const Rigidbody& rb) { return rb.mass() > 0 && std::isfinite(rb.mass()) ? rb.mass() : 1.0f; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Shapes

WorldShape WorldState::PlaceNow(const Collider& c) {
  const Transform& t = c.transform();
  ScaledShape s = Scale(c, t.lossyScale());
  return PlaceShape(s.size, t.TransformPoint(s.center), t.rotation());
}

// ---------------------------------------------------------------------------------------
// Membership

WorldState::WorldState() : bt(std::make_unique<BulletParts>(*this)) { InstallChildPairFilter(); }

WorldState::~WorldState() {
  TearDown();
  for (auto& p : colliders)
    if (p->collider) PhysicsAccess::Proxy(*p->collider) = nullptr;
  for (auto& b : bodies)
    if (b->rigidbody) PhysicsAccess::Proxy(*b->rigidbody) = nullptr;
  bt.reset();
}

void WorldState::Add(Collider& c) {
  assert(!PhysicsAccess::Proxy(c) && "a collider joins the world once, until it leaves");
  auto p = std::make_unique<ColliderProxy>();
  p->collider = &c;
  p->id = c.InstanceId();
  p->world = this;
  PhysicsAccess::Proxy(c) = p.get();
  InsertById(colliders, std::move(p));
  membershipChanged = true;
}

void WorldState::Remove(Collider& c) {
  ColliderProxy* p = PhysicsAccess::Proxy(c);
  assert(p && "only a collider that joined the world can leave it");
  p->collider = nullptr;
  PhysicsAccess::Proxy(c) = nullptr;
  membershipChanged = true;
  leavers = true;
  // Its contacts end here, silently: the game sees no exit from a collider that went away.
  std::erase_if(touching, [id = p->id](const Touch& t) { return t.key.lo == id || t.key.hi == id; });
}

void WorldState::Add(Rigidbody& rb) {
  assert(!PhysicsAccess::Proxy(rb) && "a body joins the world once, until it leaves");
  const GameObject* go = &rb.gameObject();
  if (auto it = bodyOf.find(go); it != bodyOf.end()) {
    if (refusedBodies.insert(rb.InstanceId()).second)
      Log("physics: " + EscapeForLog(go->name()) + " already has a Rigidbody; the second one is ignored");
    return;
  }
  auto b = std::make_unique<BodyProxy>();
  b->rigidbody = &rb;
  b->id = rb.InstanceId();
  b->world = this;
  PhysicsAccess::Proxy(rb) = b.get();
  bodyOf[go] = b.get();
  InsertById(bodies, std::move(b));
  ++bodiesVersion;
}

void WorldState::Remove(Rigidbody& rb) {
  BodyProxy* b = PhysicsAccess::Proxy(rb);
  assert(b && "only a body that joined the world can leave it");
  b->rigidbody = nullptr;
  PhysicsAccess::Proxy(rb) = nullptr;
  leavers = true;
  if (auto it = bodyOf.find(&rb.gameObject()); it != bodyOf.end() && it->second == b) bodyOf.erase(it);
  ++bodiesVersion;
}

void WorldState::Adopt(Engine& e) {
  if (adopted) return;
  adopted = true;
  // Colliders and bodies that became active before this world was added to the engine.
  for (Rigidbody* rb : e.FindObjectsOfType<Rigidbody>()) PhysicsAccess::Join(*rb);
  for (Collider* c : e.FindObjectsOfType<Collider>()) PhysicsAccess::Join(*c);
}

// ---------------------------------------------------------------------------------------
// The frame

void WorldState::Step(Engine& e, float dt) {
  Adopt(e);
  if (rebuildAtNextStep) {
    // Between a load and its first step the scene's first frame rebuilds pieces, and an
    // unloaded stage goes away. Starting that step from scratch gives a stage played again
    // exactly the Bullet world of its first time.
    rebuildAtNextStep = false;
    Rebuild();
  }
  Sync(dt);
  CleanIgnoredPairs();
  ClearTriggerManifolds();
  bt->world.stepSimulation(dt, 0);
  WriteBack();
  ArriveKinematic();
  // Bullet finds contacts at the start of a step, between the poses the step before left.
  // The game hears about contacts between the poses this step produced: find them again.
  for (auto& p : colliders)
    if (p->collider && p->object && p->body) PlaceObject(*p);
  ClearTriggerManifolds();
  bt->world.performDiscreteCollisionDetection();
  RefreshRecords();
  CollectContacts();
  DeliverContacts();
}

void WorldState::Reset(Engine& e) {
  Adopt(e);
  Rebuild();
  Sync(0);  // so that queries see the new scene at once
  rebuildAtNextStep = true;
}

void WorldState::Rebuild() {
  TearDown();
  bt = std::make_unique<BulletParts>(*this);
  pendingCleans.clear();
}

void WorldState::TearDown() {
  for (auto& p : colliders) {
    if (p->object) bt->world.removeCollisionObject(p->object.get());
    p->object.reset();
    p->placed = false;
  }
  for (auto& b : bodies) {
    if (b->object) bt->world.removeRigidBody(b->object.get());
    b->object.reset();
    b->compound.reset();
    b->rebuild = true;
  }
  retiredShapes.clear();
  for (auto& p : colliders) p->shape.reset();
}

void WorldState::Sync(float dt) {
  // Bodies that left: out of Bullet now; their colliders find their new owner below.
  for (auto& b : bodies) {
    if (b->rigidbody || !b->object) continue;
    bt->world.removeRigidBody(b->object.get());
    b->object.reset();
  }
  for (auto& p : colliders) {
    if (p->collider) {
      Resolve(*p);
    } else {
      Unplace(*p);
    }
  }
  // The bodies to build, and their solid parts from one pass over the colliders: a pass
  // per body made loading a stage of many pieces quadratic.
  bool building = false;
  for (auto& b : bodies) {
    if (!b->rigidbody) continue;
    const Rigidbody& rb = *b->rigidbody;
    bool kinematic = rb.isKinematic() || HasAll(rb.constraints(), RigidbodyConstraints::FreezeAll);
    bool massChanged = !kinematic && UsableMass(rb) != b->mass;
    b->rebuild = b->rebuild || kinematic != b->kinematic || rb.isKinematic() != b->isKinematicFlag || massChanged;
    if (b->rebuild) b->solids.clear();
    building = building || b->rebuild;
  }
  if (building)
    for (auto& p : colliders)
      if (p->collider && p->body && p->body->rebuild && !p->trigger) p->body->solids.push_back(p.get());
  for (auto& b : bodies) {
    if (!b->rigidbody) continue;
    if (b->rebuild) BuildBody(*b);
    SyncBody(*b, dt);
  }
  for (auto& p : colliders)
    if (p->collider && p->OwnsObject()) PlaceObject(*p);
  DropLeavers();
  RefreshRecords();
}

void WorldState::Resolve(ColliderProxy& p) {
  Collider& c = *p.collider;

  // The owning body: the nearest object up the hierarchy with a body of its own. Walking
  // the hierarchy each step is cheap; a change of parents or of bodies shows as a
  // different lineage or version.
  std::size_t depth = 0;
  bool same = p.bodiesSeen == bodiesVersion;
  for (const Transform* t = &c.transform(); same && t; t = t->parent(), ++depth)
    same = depth < p.lineage.size() && p.lineage[depth] == &t->gameObject();
  BodyProxy* owner = p.body;
  if (!same || depth != p.lineage.size()) {
    p.lineage.clear();
    for (const Transform* t = &c.transform(); t; t = t->parent()) p.lineage.push_back(&t->gameObject());
    p.bodiesSeen = bodiesVersion;
    owner = nullptr;
    for (std::size_t i = 0; i < p.lineage.size() && !owner; ++i) {
      if (auto it = bodyOf.find(p.lineage[i]); it != bodyOf.end()) {
        owner = it->second;
        p.bodyDepth = i;
      }
    }
  }
  const std::size_t ownerDepth = p.bodyDepth;

  // Size and pose: relative to the owner (from the local poses between the two, which
  // stay exactly the same while the body moves), or in the world.
  Pose pose;
  ScaledShape scaled;
  if (owner) {
    Vector3 scale = p.lineage[ownerDepth]->transform().lossyScale();
    Vector3 at;
    Quaternion turn;
    for (std::size_t i = ownerDepth; i-- > 0;) {
      const Transform& t = p.lineage[i]->transform();
      at = at + turn * math::Scale(scale, t.localPosition());
      turn = turn * t.localRotation();
      scale = math::Scale(scale, t.localScale());
    }
    scaled = Scale(c, scale);
    pose = {at + turn * math::Scale(scale, scaled.center), turn};
  } else {
    const Transform& t = c.transform();
    scaled = Scale(c, t.lossyScale());
    pose = {t.TransformPoint(scaled.center), t.rotation()};
  }

  const PhysicMaterial& m = *c.material();
  bool badMaterial = !(m.dynamicFriction >= 0) || !(m.staticFriction >= 0) || !(m.bounciness >= 0 && m.bounciness <= 1);
  if ((scaled.bad || badMaterial) && !p.reported) {
    p.reported = true;
    Log("physics: " + Name(c) + ": " +
        (scaled.bad
             ? std::string(
                   "a size is negative, not a number or the direction is not 0..2; the nearest valid shape is used")
             : std::string("friction must be 0 or more and bounciness 0..1; the nearest valid value is used")));
  }

  bool trigger = c.isTrigger();
  bool part = owner && !trigger;  // a solid part of a body's shape
  bool changed =
      !p.placed || owner != p.body || trigger != p.trigger || !(scaled.size == p.size) || (part && !(pose == p.pose));
  if (!changed) {
    if (!(pose == p.pose)) p.movedIn = recordsEpoch;
    p.pose = pose;
    return;
  }
  p.movedIn = recordsEpoch;
  Unplace(p);
  p.body = owner;
  p.trigger = trigger;
  p.size = scaled.size;
  p.pose = pose;
  p.shape = MakeShape(p.size);
  p.shape->setUserPointer(&p);
  if (part) owner->rebuild = true;
  p.placed = true;
}

void WorldState::Unplace(ColliderProxy& p) {
  if (p.object) {
    bt->world.removeCollisionObject(p.object.get());
    p.object.reset();
  } else if (p.placed && p.body) {
    p.body->rebuild = true;
  }
  if (p.shape) retiredShapes.push_back(std::move(p.shape));
  p.placed = false;
}

void WorldState::BuildBody(BodyProxy& b) {
  if (b.object) bt->world.removeRigidBody(b.object.get());
  b.object.reset();
  b.compound.reset();

  Rigidbody& rb = *b.rigidbody;
  b.isKinematicFlag = rb.isKinematic();
  b.kinematic = b.isKinematicFlag || HasAll(rb.constraints(), RigidbodyConstraints::FreezeAll);
  b.mass = UsableMass(rb);
  if (b.mass != rb.mass() && !b.reported) {
    b.reported = true;
    Log("physics: " + Name(rb) + ": mass " + std::to_string(rb.mass()) + " is not above 0; 1 is used");
  }

  btCollisionShape* shape;
  if (b.solids.size() == 1 && b.solids[0]->pose == Pose{}) {
    shape = b.solids[0]->shape.get();
  } else {
    b.compound = std::make_unique<btCompoundShape>(/*enableDynamicAabbTree=*/false, static_cast<int>(b.solids.size()));
    for (ColliderProxy* p : b.solids) b.compound->addChildShape(ToTransform(p->pose), p->shape.get());
    shape = b.compound.get();
  }
  b.sweepRadius = !b.compound && b.solids[0]->size.kind == ShapeKind::Sphere ? b.solids[0]->size.radius : 0;

  btVector3 inertia(0, 0, 0);
  if (!b.kinematic) {
    if (b.solids.empty()) {
      inertia.setValue(0.1f * b.mass, 0.1f * b.mass, 0.1f * b.mass);
    } else {
      shape->calculateLocalInertia(b.mass, inertia);
    }
  }
  const Transform& t = rb.transform();
  b.pose = {t.position(), t.rotation()};
  b.movedIn = recordsEpoch;
  btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0 : b.mass, nullptr, shape, inertia);
  info.m_startWorldTransform = ToTransform(b.pose);
  b.object = std::make_unique<btRigidBody>(info);
  btRigidBody& o = *b.object;
  o.setUserPointer(&b);
  o.setUserIndex(kBodyObject);
  if (b.kinematic) o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  // Bodies never sleep: a slow ball must not stop by itself, and every pair stays awake.
  o.setActivationState(DISABLE_DEACTIVATION);
  o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  bt->world.addRigidBody(&o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);

  b.target = b.pose;
  b.writtenPosition = b.pose.position;
  b.writtenRotation = b.pose.rotation;
  b.fresh = true;
  b.resting = false;
  b.kinematicLinear.setZero();
  b.kinematicAngular.setZero();
  b.rebuild = false;
}

void WorldState::SyncBody(BodyProxy& b, float dt) {
  Rigidbody& rb = *b.rigidbody;
  btRigidBody& o = *b.object;
  const Transform& t = rb.transform();
  if (b.kinematic) {
    // The body travels during the step, at the speed that brings it to its transform, and
    // gets there at the step's end (ArriveKinematic). Were it put there first, the solver
    // would push a ball it runs into out of the way before the contact could be seen.
    b.target = {t.position(), t.rotation()};
    if (b.target == b.pose) {
      if (b.resting) return;
      b.kinematicLinear.setZero();
      b.kinematicAngular.setZero();
      b.resting = true;
      bt->world.Rest(o);
      return;
    }
    if (b.resting) {
      b.resting = false;
      bt->world.Wake(o);
    }
    MotionBetween(b.pose, b.target, dt, b.kinematicLinear, b.kinematicAngular);
    return;
  }

  if (!(t.position() == b.writtenPosition) || !(t.rotation() == b.writtenRotation)) {
    // A script moved the object: the body jumps there and keeps its velocity.
    b.pose = {t.position(), t.rotation()};
    b.movedIn = recordsEpoch;
    o.setWorldTransform(ToTransform(b.pose));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    b.writtenPosition = b.pose.position;
    b.writtenRotation = b.pose.rotation;
  }
  const RigidbodyConstraints c = rb.constraints();
  const btVector3 linearFactor(HasAll(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                               HasAll(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                               HasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
  const btVector3 angularFactor(HasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                HasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                HasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1);
  o.setLinearFactor(linearFactor);
  o.setAngularFactor(angularFactor);
  if (b.fresh || !(rb.velocity() == b.writtenVelocity)) {
    o.setLinearVelocity(ToBullet(rb.velocity()) * linearFactor);
    b.writtenVelocity = rb.velocity();
  }
  if (b.fresh || !(rb.angularVelocity() == b.writtenAngularVelocity)) {
    o.setAngularVelocity(ToBullet(rb.angularVelocity()) * angularFactor);
    b.writtenAngularVelocity = rb.angularVelocity();
  }
  b.fresh = false;
  o.setGravity(rb.useGravity() ? ToBullet(gravity) : btVector3(0, 0, 0));
}

void WorldState::PlaceObject(ColliderProxy& p) {
  Pose world = p.body ? Compose(p.body->pose, p.pose) : p.pose;
  if (p.object && world == p.objectPose) return;
  p.objectPose = world;
  if (!p.object) {
    p.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *p.object;
    o.setCollisionShape(p.shape.get());
    o.setWorldTransform(ToTransform(world));
    o.setUserPointer(&p);
    o.setUserIndex(kColliderObject);
    o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                        (p.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    // Not simulated; its bounds are refreshed here whenever it moves.
    o.setActivationState(ISLAND_SLEEPING);
    bt->world.addCollisionObject(&o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    return;
  }
  p.object->setWorldTransform(ToTransform(world));
  bt->world.updateSingleAabb(p.object.get());
}

void WorldState::DropLeavers() {
  retiredShapes.clear();
  if (!leavers) return;
  leavers = false;
  std::size_t before = colliders.size() + bodies.size();
  std::erase_if(colliders, [](const auto& p) { return !p->collider; });
  std::erase_if(bodies, [](const auto& b) { return !b->rigidbody; });
  if (colliders.size() + bodies.size() != before) membershipChanged = true;
}

void WorldState::RefreshRecords() {
  auto place = [](QueryRecord& r) {
    const ColliderProxy& p = *r.proxy;
    Pose world = p.body ? Compose(p.body->pose, p.pose) : p.pose;
    if (world == r.pose && p.size == r.shape.size) return false;
    r.pose = world;
    r.shape = PlaceShape(p.size, world.position, world.rotation);
    return true;
  };
  if (membershipChanged) {
    records.clear();
    bounds.Clear();
    for (auto& p : colliders) {
      if (!p->collider) continue;
      QueryRecord& r = records.emplace_back();
      r.proxy = p.get();
      r.object = &p->collider->gameObject();
      r.shape = PlaceShape(p->size, r.pose.position, r.pose.rotation);
      place(r);
      bounds.Add(r.shape.bounds);
    }
    membershipChanged = false;
    ++recordsEpoch;
    return;
  }
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ColliderProxy& p = *records[i].proxy;
    if (!p.collider) continue;
    if (p.movedIn != recordsEpoch && !(p.body && p.body->movedIn == recordsEpoch)) continue;  // where it was
    if (place(records[i])) bounds.Set(i, records[i].shape.bounds);
  }
  ++recordsEpoch;
}

void WorldState::WriteBack() {
  for (auto& b : bodies) {
    if (!b->rigidbody || b->kinematic) continue;
    btRigidBody& o = *b->object;
    const btTransform& t = o.getWorldTransform();
    b->pose = {FromBullet(t.getOrigin()), FromBullet(t.getRotation())};
    b->movedIn = recordsEpoch;
    Transform& tr = b->rigidbody->transform();
    tr.SetPosition(b->pose.position);
    tr.SetRotation(b->pose.rotation);
    // Read back, so that the next step sees only what scripts change.
    b->writtenPosition = tr.position();
    b->writtenRotation = tr.rotation();
    b->writtenVelocity = FromBullet(o.getLinearVelocity());
    b->writtenAngularVelocity = FromBullet(o.getAngularVelocity());
    b->rigidbody->SetVelocity(b->writtenVelocity);
    b->rigidbody->SetAngularVelocity(b->writtenAngularVelocity);
  }
}

void WorldState::ArriveKinematic() {
  for (auto& b : bodies) {
    if (!b->rigidbody || !b->kinematic || b->resting || b->target == b->pose) continue;
    btRigidBody& o = *b->object;
    o.setWorldTransform(ToTransform(b->target));
    o.setInterpolationWorldTransform(o.getWorldTransform());
    b->pose = b->target;
    b->movedIn = recordsEpoch;
  }
}

void WorldState::CleanIgnoredPairs() {
  // Bullet keeps the contact points of a pair that is no longer processed, and the solver
  // keeps acting on them: a newly ignored pair that touches would stay stuck.
  for (auto& [a, b] : pendingCleans) {
    if (!a || !b || !PhysicsAccess::Proxy(*a) || !PhysicsAccess::Proxy(*b)) continue;
    btCollisionObject* oa = ObjectOf(*PhysicsAccess::Proxy(*a));
    btCollisionObject* ob = ObjectOf(*PhysicsAccess::Proxy(*b));
    if (!oa || !ob || !oa->getBroadphaseHandle() || !ob->getBroadphaseHandle()) continue;
    btOverlappingPairCache* cache = bt->broadphase.getOverlappingPairCache();
    if (btBroadphasePair* pair = cache->findPair(oa->getBroadphaseHandle(), ob->getBroadphaseHandle()))
      cache->cleanOverlappingPair(*pair, &bt->dispatcher);
  }
  pendingCleans.clear();
}

void WorldState::ClearTriggerManifolds() {
  // Trigger pairs keep stale points for a while after the shapes part; start every step
  // from fresh ones so an exit comes at the step the overlap ends.
  btDispatcher& d = bt->dispatcher;
  for (int i = 0; i < d.getNumManifolds(); ++i) {
    btPersistentManifold* m = d.getManifoldByIndexInternal(i);
    if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse()) m->clearManifold();
  }
}

}  // namespace engine::bullet
