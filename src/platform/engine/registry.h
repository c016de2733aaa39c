// The component registry: every type a scene file may name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/engine/component.h"

namespace engine {

struct ComponentType {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Component>()> make;
  int executionOrder;  // lower runs first
  // Whether the type has an Update / FixedUpdate of its own: most of a scene (pictures,
  // labels) has neither, and the frame calls only those that do.
  bool updates = true;
  bool fixedUpdates = true;
};

// A behaviour type declares its own Update when &T::Update is no longer Behaviour's.
template <class T, class Method>
constexpr bool DeclaresOwn(Method Behaviour::*) {
  return false;
}
template <class T, class Method, class Owner>
constexpr bool DeclaresOwn(Method Owner::*) {
  return true;
}

// Every component type a scene file may name is registered once, at start-up, by the
// module that owns it. Registration is idempotent.
class ComponentRegistry {
 public:
  static ComponentRegistry& Get();
  template <class T>
  void Register(std::string name, int executionOrder = 0) {
    ComponentType type{std::move(name), typeid(T), [] { return std::make_unique<T>(); }, executionOrder};
    if constexpr (std::is_base_of_v<Behaviour, T>) {
      type.updates = DeclaresOwn<T>(&T::Update);
      type.fixedUpdates = DeclaresOwn<T>(&T::FixedUpdate);
    }
    Add(std::move(type));
  }
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index type) const;

 private:
  void Add(ComponentType t);
  std::vector<std::unique_ptr<ComponentType>> types_;
};

template <class T>
void RegisterComponent(std::string name, int executionOrder = 0) {
  ComponentRegistry::Get().Register<T>(std::move(name), executionOrder);
}

}  // namespace engine
