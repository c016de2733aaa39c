// Transforms: position, rotation and scale relative to the parent; children in index
// order.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math.h"

namespace engine {

class Transform : public Component {
 public:
  Transform* parent() const { return parent_; }
  std::size_t childCount() const { return children_.size(); }
  Transform& GetChild(std::size_t i) const { return *children_.at(i); }
  const std::vector<Transform*>& children() const { return children_; }
  // Re-parents, keeping the world pose unless keepWorld is false. nullptr: a root of the
  // object's scene.
  void SetParent(Transform* parent, bool keepWorld = true);
  // Finds a descendant by a "A/B/C" path of names.
  Transform* Find(std::string_view path) const;

  Vector3 localPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q.Normalized(); }
  Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { localRotation_ = Quaternion::Euler(degrees); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 lossyScale() const;
  // The object's own axes in world space.
  Vector3 up() const { return rotation() * Vector3::Up(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  // Turns the object by `degrees` about an axis given in world space.
  void RotateAround(Vector3 worldAxis, float degrees);

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  void Describe(Fields& f) override;

 protected:
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();

 private:
  friend class Engine;
  friend class GameObject;
  friend struct SceneBuilder;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace engine
