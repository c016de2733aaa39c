// Components: what a game object is made of, with the lifecycle every component shares.
#pragma once

#include <string>

#include "platform/engine/fields.h"
#include "platform/engine/object.h"

namespace engine {

class Component : public Object {
 public:
  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  // The registered type name ("Transform", "UIMain", ...).
  const std::string& TypeName() const;
  // The registry's entry for this component's type; nullptr for a type never registered.
  const struct ComponentType* RegisteredType() const;

  // Describes the fields that scene files set, clones copy and dumps show.
  virtual void Describe(Fields&) {}

  // Lifecycle. Awake runs once, when the object is first active in the hierarchy; then
  // OnEnable/OnDisable follow activation (and, for behaviours, the enabled flag);
  // OnDestroy runs once, when an awoken component is destroyed.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  mutable const struct ComponentType* type_ = nullptr;  // looked up on first use
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
};

}  // namespace engine
