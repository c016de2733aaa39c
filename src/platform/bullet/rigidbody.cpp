/*
 * Adds a body to the current world on enable and takes it out on disable, destroy or destruction,
 * with proxy_ guarding against doing either twice.
 */
#include "platform/bullet/current_world.h"
#include "platform/bullet/world_state.h"

namespace engine {

Rigidbody::~Rigidbody() { Leave(); }

void Rigidbody::Describe(Fields& f) {
  f("mass", mass_);
  f("isKinematic", isKinematic_);
  f("useGravity", useGravity_);
  f("constraints", constraints_);
  f("collisionDetectionMode", detection_);
  f("velocity", velocity_);
  f("angularVelocity", angularVelocity_);
}

void Rigidbody::OnEnable() { Join(); }
void Rigidbody::OnDisable() { Leave(); }
void Rigidbody::OnDestroy() { Leave(); }

void Rigidbody::Join() {
  if (proxy_ || !gameObject().activeInHierarchy() || DestroyRequested()) return;
  if (PhysicsWorld* world = bullet::CurrentWorld()) world->state_->Add(*this);
}

void Rigidbody::Leave() {
  // Goes through the world that holds the proxy, which may no longer be the current one.
  if (proxy_) proxy_->world->Remove(*this);
}

}  // namespace engine
