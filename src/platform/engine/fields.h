// Field descriptions: one visitor loads a component from a scene file, copies it when a
// tree is cloned and writes it into a state dump.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/object.h"

namespace engine {

// Anything with `void Describe(Fields&)` can be a nested field.
template <class T>
concept Describable = requires(T& t, Fields& f) {
  t.Describe(f);
};

class Fields {
 public:
  virtual ~Fields() = default;

  void operator()(std::string_view name, int& v) { Int(name, v); }
  void operator()(std::string_view name, float& v) { Float(name, v); }
  void operator()(std::string_view name, bool& v) { Bool(name, v); }
  void operator()(std::string_view name, std::string& v) { String(name, v); }
  void operator()(std::string_view name, Vector2& v) { Vec2(name, v); }
  void operator()(std::string_view name, Vector3& v) { Vec3(name, v); }
  void operator()(std::string_view name, Color& v) { Colour(name, v); }
  template <class E>
  requires std::is_enum_v<E>
  void operator()(std::string_view name, E& v) {
    int i = static_cast<int>(v);
    Int(name, i);
    v = static_cast<E>(i);
  }
  template <class T>
  requires std::is_base_of_v<Object, T>
  void operator()(std::string_view name, Ref<T>& r) {
    RefSlot slot{[&r] { return static_cast<Object*>(r.get()); },
                 [&r](Object* o) {
                   T* t = dynamic_cast<T*>(o);
                   if (!t && o) return false;
                   r = Ref<T>(t);
                   return true;
                 },
                 std::is_base_of_v<GameObject, T>, PickComponent<T>};
    Reference(name, slot);
  }
  template <Describable T>
  void operator()(std::string_view name, T& v) {
    Nested(name, [&v](Fields& f) { v.Describe(f); });
  }
  template <class T>
  void operator()(std::string_view name, std::vector<T>& list) {
    ListSlot slot{[&list] { return list.size(); }, [&list](std::size_t n) { list.resize(n); },
                  [&list](std::size_t i, Fields& f) { f("", list[i]); }};
    List(name, slot);
  }

  // Plumbing for references and lists, used by the visitors in the engine.
  struct RefSlot {
    std::function<Object*()> read;
    std::function<bool(Object*)> write;  // false: the object is of the wrong type
    bool wantsGameObject;
    Object* (*pick)(GameObject&);  // the component of the slot's type on an object
  };
  struct ListSlot {
    std::function<std::size_t()> size;
    std::function<void(std::size_t)> resize;
    std::function<void(std::size_t, Fields&)> element;  // visits element i with name ""
  };

 protected:
  virtual void Int(std::string_view name, int& v) = 0;
  virtual void Float(std::string_view name, float& v) = 0;
  virtual void Bool(std::string_view name, bool& v) = 0;
  virtual void String(std::string_view name, std::string& v) = 0;
  virtual void Vec2(std::string_view name, Vector2& v) = 0;
  virtual void Vec3(std::string_view name, Vector3& v) = 0;
  virtual void Colour(std::string_view name, Color& v) = 0;
  virtual void Reference(std::string_view name, RefSlot& slot) = 0;
  virtual void Nested(std::string_view name, const std::function<void(Fields&)>& describe) = 0;
  virtual void List(std::string_view name, ListSlot& slot) = 0;

 private:
  template <class T>
  static Object* PickComponent(GameObject& go);
};

}  // namespace engine
