#include "platform/bullet/current_world.h"
#include "platform/bullet/world_state.h"

namespace engine {

namespace {

// tWorld is valid only for the engine in tWorldEngine, so the two are set and cleared together.
thread_local const Engine* tWorldEngine = nullptr;
thread_local PhysicsWorld* tWorld = nullptr;

}  // namespace

namespace bullet {

PhysicsWorld* CurrentWorld() {
  if (!Engine::HasCurrent()) return nullptr;
  Engine& e = Engine::Current();
  // A null result is not treated as cached: an engine that had no world at one call is asked again
  // at the next, so a world added later is found.
  if (&e != tWorldEngine || !tWorld) {
    tWorldEngine = &e;
    tWorld = e.GetSystem<PhysicsWorld>();
  }
  return tWorld;
}

void ForgetWorld(const PhysicsWorld* world) {
  // The end of one world must not disturb another: with A cached, destroying B leaves the cache as
  // it is.
  if (tWorld != world) return;
  tWorld = nullptr;
  tWorldEngine = nullptr;
}

}  // namespace bullet

PhysicsWorld::PhysicsWorld() : state_(std::make_unique<PhysicsWorldState>()) {}

// The body runs before state_ is destroyed, so this thread's cache no longer names the world while
// its state is torn down.
PhysicsWorld::~PhysicsWorld() { bullet::ForgetWorld(this); }

void PhysicsWorld::PhysicsStep(Engine& engine, float dt) { state_->Step(engine, dt); }

void PhysicsWorld::SceneLoaded(Engine& engine, Scene&) { state_->Reset(engine); }

std::optional<RaycastHit> PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                                                   int layerMask, QueryTriggerInteraction triggers) const {
  return state_->SphereCast(origin, radius, direction, maxDistance, layerMask, triggers);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) const {
  return state_->OverlapSphere(center, radius, layerMask, triggers);
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) { state_->SetIgnored(a, b, ignore); }

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  // Looks the pair up by instance id, the same key SetIgnored stores, not by address.
  return state_->IsIgnored(a.InstanceId(), b.InstanceId());
}

Vector3 PhysicsWorld::gravity() const { return state_->gravity; }
void PhysicsWorld::SetGravity(Vector3 g) { state_->gravity = g; }
bool PhysicsWorld::queriesHitTriggers() const { return state_->queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool on) { state_->queriesHitTriggers = on; }

void RegisterPhysicsComponents() {
  RegisterComponent<Rigidbody>("Rigidbody");
  RegisterComponent<BoxCollider>("BoxCollider");
  RegisterComponent<SphereCollider>("SphereCollider");
  RegisterComponent<CapsuleCollider>("CapsuleCollider");
}

namespace physics {

std::optional<RaycastHit> SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                                     QueryTriggerInteraction triggers) {
  PhysicsWorld* w = bullet::CurrentWorld();
  return w ? w->SphereCast(origin, radius, direction, maxDistance, layerMask, triggers) : std::nullopt;
}

std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction triggers) {
  PhysicsWorld* w = bullet::CurrentWorld();
  return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // Without a world the request is dropped, not kept for a world made later.
  if (PhysicsWorld* w = bullet::CurrentWorld()) w->IgnoreCollision(a, b, ignore);
}

bool GetIgnoreCollision(const Collider& a, const Collider& b) {
  PhysicsWorld* w = bullet::CurrentWorld();
  return w && w->GetIgnoreCollision(a, b);
}

Vector3 gravity() {
  PhysicsWorld* w = bullet::CurrentWorld();
  // The fallback is fixed: a SetGravity call made while there was no world does not change it.
  return w ? w->gravity() : Vector3{0, -9.81f, 0};
}

void SetGravity(Vector3 g) {
  if (PhysicsWorld* w = bullet::CurrentWorld()) w->SetGravity(g);
}

bool queriesHitTriggers() {
  PhysicsWorld* w = bullet::CurrentWorld();
  // True without a world; a world whose setting is off gives false.
  return !w || w->queriesHitTriggers();
}

void SetQueriesHitTriggers(bool on) {
  if (PhysicsWorld* w = bullet::CurrentWorld()) w->SetQueriesHitTriggers(on);
}

}  // namespace physics
}  // namespace engine
