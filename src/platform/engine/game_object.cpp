#include <algorithm>
#include <cassert>

#include "platform/engine/engine_impl.h"

namespace engine {

const ComponentType* Component::RegisteredType() const {
  // A failed lookup is tried again on the next call, so a type registered later is still found.
  if (!type_) type_ = ComponentRegistry::Get().Find(typeid(*this));
  return type_;
}

const std::string& Component::TypeName() const {
  static const std::string unknown = "?";
  const ComponentType* type = RegisteredType();
  return type ? type->name : unknown;
}

Scene* GameObject::scene() const {
  const GameObject* root = this;
  while (Transform* p = root->transform_->parent()) root = &p->gameObject();
  return root->scene_;
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log("SetLayer: layer " + std::to_string(layer) + " is outside 0..31 (" + EscapeForLog(name_) + ")");
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  if (building_) return;
  Transform* p = transform_->parent();
  // Under an inactive parent, switching on gives false here, which equals activeInHierarchy_, so
  // no callbacks run.
  bool now = on && (!p || p->gameObject().activeInHierarchy());
  if (now == activeInHierarchy_) return;
  if (now) {
    Engine::Current().Wake(*this);
  } else {
    Engine::Current().Deactivate(*this);
  }
}

Component& GameObject::AddComponent(std::unique_ptr<Component> c) {
  assert(c && !c->gameObject_ && "AddComponent takes a new component, once");
  Component& added = *c;
  c->gameObject_ = this;
  if (auto* t = dynamic_cast<Transform*>(c.get())) {
    if (transform_) {
      // A Transform subclass replaces the plain transform and takes over its place.
      t->localPosition_ = transform_->localPosition_;
      t->localRotation_ = transform_->localRotation_;
      t->localScale_ = transform_->localScale_;
      t->parent_ = transform_->parent_;
      t->children_ = std::move(transform_->children_);
      for (Transform* child : t->children_) child->parent_ = t;
      if (t->parent_) std::replace(t->parent_->children_.begin(), t->parent_->children_.end(), transform_, t);
      // Forget needs the old transform alive; the next line destroys it.
      Engine::Current().Forget({components_.front().get()});
      components_.front() = std::move(c);
    } else {
      // The transform must stay in front, because the replacement above overwrites
      // components_.front().
      components_.insert(components_.begin(), std::move(c));
    }
    transform_ = t;
  } else {
    components_.push_back(std::move(c));
  }
  Engine& e = Engine::Current();
  e.ComponentAdded(added);
  if (activeInHierarchy_ && !building_) {
    added.awoken_ = true;
    added.Awake();
    auto* b = dynamic_cast<Behaviour*>(&added);
    // Awake may have deactivated the object or disabled the behaviour, so both are asked again
    // after it.
    if (activeInHierarchy_ && !added.enabledCalled_ && (!b || b->enabled())) {
      added.enabledCalled_ = true;
      added.OnEnable();
    }
  }
  return added;
}

GameObject* Scene::Find(std::string_view path) const {
  std::string_view head = path.substr(0, path.find('/'));
  for (GameObject* root : roots_) {
    if (root->name() != head || root->DestroyRequested()) continue;
    if (head.size() == path.size()) return root;
    // "A/B" looks for "B" below root "A"; if that fails, the next root named "A" is tried.
    if (Transform* t = root->transform().Find(path.substr(head.size() + 1))) return &t->gameObject();
  }
  return nullptr;
}

}  // namespace engine
