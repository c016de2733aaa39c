/*
 * Holds the component types and finds them by registered name or by C++ type, and translates layer
 * numbers and names through a fixed table. All lookups are linear searches in which the first
 * match wins.
 */
#include <algorithm>

#include "platform/engine.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry registry;
  return registry;
}

void ComponentRegistry::Add(ComponentType t) {
  for (auto& known : types_) {
    // Only the C++ type is compared, so registering it again under another name changes nothing.
    if (known->type == t.type) return;  // registered twice: the first one stays
  }
  // Each entry has its own allocation, so pointers returned by Find, which components cache,
  // survive growth of the vector.
  types_.push_back(std::make_unique<ComponentType>(std::move(t)));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) const {
  for (auto& t : types_)
    if (t->type == type) return t.get();
  return nullptr;
}

namespace layers {

namespace {
struct LayerName {
  int layer;
  std::string_view name;
};
constexpr LayerName kNames[] = {
    {kDefault, "Default"}, {1, "TransparentFX"}, {kIgnoreRaycast, "Ignore Raycast"},
    {4, "Water"},          {kUI, "UI"},          {kPlayerFire, "PlayerFire"},
};
}  // namespace

int NameToLayer(std::string_view name) {
  for (auto& n : kNames)
    if (n.name == name) return n.layer;
  return -1;
}

std::string LayerToName(int layer) {
  for (auto& n : kNames)
    if (n.layer == layer) return std::string(n.name);
  return {};
}

}  // namespace layers
}  // namespace engine
