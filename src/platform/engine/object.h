// Objects and weak references: the base every game object and component shares, and
// the handle that reads as null once its target is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "platform/math.h"

namespace engine {

using math::Color;
using math::Quaternion;
using math::Vector2;
using math::Vector3;

class Behaviour;
class Component;
class Engine;
class Fields;
class GameObject;
class Scene;
class Transform;

// Base of game objects and components. Destroy() marks an object; it goes away at the end
// of the frame (or when its delay runs out), after which every Ref to it reads as null.
class Object {
 public:
  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // Unique for the life of the process, increasing in creation order.
  std::uint64_t InstanceId() const { return id_; }
  // False once the object has actually been destroyed (a Ref reads null from then on).
  bool Alive() const { return *anchor_ != nullptr; }
  // True from the Destroy() call on, before the object is gone.
  bool DestroyRequested() const { return destroyRequested_; }

 private:
  friend class Engine;
  template <class T>
  friend class Ref;
  std::uint64_t id_;
  bool destroyRequested_ = false;
  // Shared with every Ref; cleared when the object is destroyed.
  std::shared_ptr<Object*> anchor_;
};

// A weak handle to a game object or component. Reads as null once the target has been
// destroyed; never dangles. Copyable, cheap; valid on the main thread only.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : anchor_(p ? static_cast<const Object*>(p)->anchor_ : nullptr), ptr_(p) {}
  Ref(T& p) : Ref(&p) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(o.get()) {}

  T* get() const { return anchor_ && *anchor_ ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  std::shared_ptr<Object*> anchor_;
  T* ptr_ = nullptr;
};

}  // namespace engine
