#include <algorithm>

#include "platform/engine/engine_impl.h"

namespace engine {

namespace {
// A zero scale axis gives 0 instead of infinity, so points on a flattened object still convert to
// finite values.
float SafeInverse(float v) { return std::fabs(v) > 1e-12f ? 1.0f / v : 0.0f; }
}  // namespace

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localPosition_ + localRotation_ * math::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  // Undoes translation, rotation, then scale, the reverse of TransformPoint: with position 10,
  // scale 2 and no rotation, 16 gives (16 - 10) / 2 = 3.
  Vector3 r = localRotation_.Inverse() * (p - localPosition_);
  return {r.x * SafeInverse(localScale_.x), r.y * SafeInverse(localScale_.y), r.z * SafeInverse(localScale_.z)};
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vector3 world) {
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion world) {
  SetLocalRotation(parent_ ? parent_->rotation().Inverse() * world : world);
}

Vector3 Transform::lossyScale() const {
  return parent_ ? math::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Transform::RotateAround(Vector3 worldAxis, float degrees) {
  SetRotation(Quaternion::AngleAxis(degrees, worldAxis) * rotation());
}

// Tries each child with a matching name in turn, so "A/B" still succeeds when the first A has no B
// but a second one does.
Transform* Transform::Find(std::string_view path) const {
  std::string_view head = path.substr(0, path.find('/'));
  for (Transform* c : children_) {
    if (c->gameObject().name() != head || c->gameObject().DestroyRequested()) continue;
    if (head.size() == path.size()) return c;
    if (Transform* t = c->Find(path.substr(head.size() + 1))) return t;
  }
  return nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  if (parent == parent_) return;
  for (Transform* p = parent; p; p = p->parent_) {
    if (p == this) {
      Log("SetParent: " + EscapeForLog(gameObject().name()) + " cannot become a child of its own descendant");
      return;
    }
  }
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  GameObject& go = gameObject();
  Scene* scene = go.scene();
  if (parent_) {
    std::erase(parent_->children_, this);
  } else if (go.scene_) {
    std::erase(go.scene_->roots_, &go);
    go.scene_ = nullptr;
  }
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else if (scene) {
    go.scene_ = scene;
    scene->roots_.push_back(&go);
  }
  if (keepWorld) {
    SetRotation(worldRot);
    Vector3 ps = parent ? parent->lossyScale() : Vector3::One();
    localScale_ = {worldScale.x * SafeInverse(ps.x), worldScale.y * SafeInverse(ps.y),
                   worldScale.z * SafeInverse(ps.z)};
    SetPosition(worldPos);
  }
  if (go.building_) return;
  bool now = go.activeSelf() && (!parent || parent->gameObject().activeInHierarchy());
  if (now != go.activeInHierarchy()) {
    if (now) {
      Engine::Current().Wake(go);
    } else {
      Engine::Current().Deactivate(go);
    }
  }
}

void Transform::Describe(Fields& f) {
  // Written back only when a reader changed them, so describing never drifts a rotation.
  const Vector3 euler = localEulerAngles();
  const Vector3 pos = localPosition_;
  Vector3 newEuler = euler, newPos = pos;
  f("position", newPos);
  f("euler", newEuler);
  f("scale", localScale_);
  if (!(newPos == pos)) SetLocalPosition(newPos);
  if (!(newEuler == euler)) SetLocalEulerAngles(newEuler);
}

}  // namespace engine
