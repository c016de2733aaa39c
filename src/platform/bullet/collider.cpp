/*
 * Ties a collider's presence in a physics world to its life: enabling joins the current world,
 * while disabling, destroying or destructing leaves it. Join and Leave both test proxy_, so
 * joining twice or leaving twice does nothing.
 */
#include "platform/bullet/current_world.h"
#include "platform/bullet/world_state.h"

namespace engine {

Collider::Collider(Shape shape) : shape_(shape), material_(std::make_shared<PhysicMaterial>()) {}

Collider::~Collider() { Leave(); }

void Collider::SetEnabled(bool on) {
  if (enabled_ == on) return;
  // Must be set before Join, which refuses a collider whose enabled_ is false.
  enabled_ = on;
  if (on) {
    Join();
  } else {
    Leave();
  }
}

void Collider::SetMaterial(std::shared_ptr<PhysicMaterial> material) {
  // Null becomes a fresh default material, so Describe can dereference material_ unchecked.
  material_ = material ? std::move(material) : std::make_shared<PhysicMaterial>();
}

Vector3 Collider::ClosestPoint(Vector3 position) const {
  return bullet::ClosestPoint(bullet::WorldState::PlaceNow(*this), position);
}

void Collider::Describe(Fields& f) {
  f("enabled", enabled_);
  f("isTrigger", isTrigger_);
  f("material", *material_);
}

void Collider::OnEnable() { Join(); }
void Collider::OnDisable() { Leave(); }
void Collider::OnDestroy() { Leave(); }

void Collider::Join() {
  if (proxy_ || !enabled_ || !gameObject().activeInHierarchy() || DestroyRequested()) return;
  if (PhysicsWorld* world = bullet::CurrentWorld()) world->state_->Add(*this);
}

void Collider::Leave() {
  if (proxy_) proxy_->world->Remove(*this);
}

}  // namespace engine
