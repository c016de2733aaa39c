// Scenes: the objects of one scene file, loaded and unloaded by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// A scene file is JSON:
//   { "objects": [ OBJECT, ... ] }
//   OBJECT = { "name": "Canvas", "active": true, "layer": 5,          (all optional)
//              "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//              "components": [ { "type": "UIMain", FIELD: VALUE, ... }, ... ],
//              "children": [ OBJECT, ... ] }
// Field values: numbers, true/false, "text", [x, y] / [x, y, z] vectors, [r, g, b, a]
// colours, { ... } for nested described structs, [ ... ] for lists, and references
// "@Root/Child" (an object by path from a root of the same scene; a component field takes
// the first component of its type on that object) or null. A component of a Transform type
// ("RectTransform") replaces the object's transform and takes its fields. Fields left out
// keep their defaults; an unknown field, type or a value of the wrong kind refuses the load
// with one log line naming file and field.

class Scene {
 public:
  const std::string& name() const { return name_; }
  bool isLoaded() const { return loaded_; }
  // Root objects in index order.
  const std::vector<GameObject*>& roots() const { return roots_; }
  // "A/B" path from a root.
  GameObject* Find(std::string_view path) const;

 private:
  friend class Engine;
  friend class Transform;
  friend struct SceneBuilder;
  std::string name_;
  bool loaded_ = false;
  bool unloadRequested_ = false;
  std::vector<GameObject*> roots_;
};

enum class LoadSceneMode { Single, Additive };

}  // namespace engine
