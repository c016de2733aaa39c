// Game objects: a name, an active flag, a layer, a transform and components.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/component.h"
#include "platform/engine/fields.h"
#include "platform/engine/layers.h"
#include "platform/engine/transform.h"

namespace engine {

class GameObject : public Object {
 public:
  GameObject() = default;
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  int layer() const { return layer_; }
  void SetLayer(int layer);
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs OnEnable / OnDisable of every behaviour whose object changes activity, in
  // hierarchy order; deactivation also ends their routines.
  void SetActive(bool on);
  Transform& transform() const { return *transform_; }
  Scene* scene() const;

  // Components in the order they were added; the transform is always first.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = Cast<T>(c.get()); t && !c->DestroyRequested()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = Cast<T>(c.get()); t && !c->DestroyRequested()) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren() const;
  // Adds a component of a registered type; on an active object its Awake and OnEnable run
  // at once, Start before its first Update. A Transform subclass replaces the transform.
  template <class T>
  T& AddComponent() {
    return static_cast<T&>(AddComponent(std::make_unique<T>()));
  }
  Component& AddComponent(std::unique_ptr<Component> c);

 private:
  friend class Engine;
  friend class Transform;
  friend struct SceneBuilder;
  // A component is of a final type exactly when their type identities match, which is far
  // cheaper than a dynamic cast walking the class tree (the game asks for such types in
  // its inner loops).
  template <class T>
  static T* Cast(Component* c) {
    if constexpr (std::is_final_v<T>) {
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
      return dynamic_cast<T*>(c);
    }
  }
  std::string name_;
  int layer_ = layers::kDefault;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool building_ = false;   // being built by a scene load or a clone: no callbacks yet
  Scene* scene_ = nullptr;  // for root objects; children follow their root
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// Asked of every behaviour in every phase of every frame, so it stays inline.
inline bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

template <class T>
Object* Fields::PickComponent(GameObject& go) {
  if constexpr (std::is_base_of_v<GameObject, T>) {
    return &go;
  } else {
    return go.GetComponent<T>();
  }
}

template <class T>
T* GameObject::GetComponentInChildren() const {
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* c : transform_->children())
    if (auto* t = c->gameObject().GetComponentInChildren<T>()) return t;
  return nullptr;
}

inline Transform& Component::transform() const { return gameObject_->transform(); }

}  // namespace engine
