// The engine core: scenes of game objects with components, the frame loop, time,
// stepped routines, delayed calls and the log. Game code is written against this
// header and the other platform headers only.
//
// One frame, in this fixed order (Engine::Frame):
//   1. input          systems read devices or a replay into the input state
//   2. scene loads    unloads still pending are done, then scenes requested on earlier
//                     frames are built and woken (Awake + OnEnable)
//   3. Start          behaviours that have not started yet and are active and enabled
//   4. physics steps  while scaled time allows, in fixed steps of 0.02 s:
//                     FixedUpdate of every behaviour, then each system's PhysicsStep
//                     (simulate, then deliver buffered contacts)
//   5. Update         every active and enabled behaviour
//   6. delayed calls  Invoke() calls that are due, then routines that are due
//   7. render         each system's Render
//   8. end of frame   destruction that is due, scene unloads
//
// Behaviours run in ascending execution order (registry), then in creation order; that
// order holds for Start, Update and FixedUpdate alike.
//
// Threads: everything here is main-thread only unless a comment says otherwise.
#pragma once

#include <cstdint>
#include <coroutine>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/input.h"
#include "platform/kvstore.h"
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
class Collider;   // platform/physics.h
struct Collision;  // platform/physics.h

// ---------------------------------------------------------------------------------------
// Objects and weak references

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
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(o.get()) {}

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

// ---------------------------------------------------------------------------------------
// Field descriptions: one visitor loads a component from a scene file, copies it when a
// tree is cloned and writes it into a state dump.

// Anything with `void Describe(Fields&)` can be a nested field.
template <class T>
concept Describable = requires(T& t, Fields& f) { t.Describe(f); };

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

// ---------------------------------------------------------------------------------------
// Components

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

// Routines are C++20 coroutines returning Routine, started with StartCoroutine. Rules that
// keep them safe: a routine takes its arguments by value (never by reference) and is never
// a capturing lambda, because both dangle after the first suspension.
class Routine;

// co_await NextFrame{}: resume in the routine phase of the next frame.
struct NextFrame {};
// co_await WaitSeconds{t}: resume in the first routine phase at which scaled game time
// has advanced by t since the wait began (never while the time scale is 0).
struct WaitSeconds {
  float seconds;
};

class Behaviour : public Component {
 public:
  Behaviour();
  ~Behaviour() override;
  // A disabled behaviour gets no Start/Update/FixedUpdate/contact calls.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  // Contacts, delivered after the physics step to the behaviours of the object that owns
  // the collider (and of its rigid body's object). Handlers may change the world freely.
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnCollisionEnter(const Collision&) {}

  // Runs the routine's first step now; later steps are resumed by the engine once their
  // wait is over. The routine ends early when this behaviour is destroyed or its object is
  // deactivated. Returns an id for StopCoroutine (0 when it already finished).
  std::uint64_t StartCoroutine(Routine routine);
  void StopCoroutine(std::uint64_t id);
  void StopAllCoroutines();
  std::size_t RunningRoutines() const;

  // Calls fn after `seconds` of scaled game time (in the delayed-call phase). Delayed
  // calls outlive deactivation and disabling; they are dropped when this behaviour is
  // destroyed or by CancelInvoke.
  void Invoke(std::function<void()> fn, float seconds);
  template <class B>
  void Invoke(void (B::*method)(), float seconds) {
    B* self = static_cast<B*>(this);
    Invoke([self, method] { (self->*method)(); }, seconds);
  }
  void CancelInvoke();
  bool IsInvoking() const;

 private:
  friend class Engine;
  friend class Routine;
  struct RoutineSlot;
  bool enabled_ = true;
  bool started_ = false;
  std::vector<std::unique_ptr<RoutineSlot>> routines_;
  void ResumeRoutines();
  void DropRoutines();
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    // What the routine waits for: the frame number to resume on, or a game time.
    std::uint64_t resumeFrame = 0;
    double resumeTime = -1;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(WaitSeconds w);
  };

  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }

 private:
  friend class Behaviour;
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

// ---------------------------------------------------------------------------------------
// Transforms and game objects

// Position, rotation and scale relative to the parent; children in index order.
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

// Layers by number; names for the ones the game uses.
namespace layers {
inline constexpr int kDefault = 0;
inline constexpr int kIgnoreRaycast = 2;
inline constexpr int kUI = 5;
inline constexpr int kPlayerFire = 8;
// -1 for an unknown name.
int NameToLayer(std::string_view name);
std::string LayerToName(int layer);
}  // namespace layers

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
  bool building_ = false;  // being built by a scene load or a clone: no callbacks yet
  Scene* scene_ = nullptr;  // for root objects; children follow their root
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
};

// Asked of every behaviour in every phase of every frame, so it stays inline.
inline bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

// ---------------------------------------------------------------------------------------
// Scenes
//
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

// ---------------------------------------------------------------------------------------
// Component registry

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

// ---------------------------------------------------------------------------------------
// Systems: backends that take part in the frame (input, physics, renderer, audio).

class System {
 public:
  virtual ~System() = default;
  virtual void Input(Engine&) {}
  // One fixed step of `dt` seconds: simulate, then deliver buffered contacts.
  virtual void PhysicsStep(Engine&, float /*dt*/) {}
  virtual void Render(Engine&) {}
  virtual void EndFrame(Engine&) {}
  // A scene finished loading (after Awake/OnEnable of its objects).
  virtual void SceneLoaded(Engine&, Scene&) {}
};

// ---------------------------------------------------------------------------------------
// The engine

// Where scene files are found and how time runs.
struct EngineConfig {
  std::filesystem::path assetDir;  // holds scenes/ and stages/
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread: the last one constructed and not yet destroyed. The free
  // functions below all act on it.
  static Engine& Current();
  static bool HasCurrent();

  const EngineConfig& config() const { return config_; }

  // Runs one frame whose real duration was `unscaledDt` seconds.
  void Frame(float unscaledDt);

  void AddSystem(std::shared_ptr<System> s);
  template <class S>
  S* GetSystem() const {
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<S*>(s.get())) return t;
    return nullptr;
  }

  // Objects -------------------------------------------------------------------------
  // A new empty object at the root of `scene` (default: the active scene).
  GameObject& CreateObject(std::string name, Scene* scene = nullptr);
  // Clones a tree: components with their described fields, children, active flags.
  // References to objects inside the tree point at their clones; others are kept. The
  // clone is a root of the template's scene, or a child of `parent`.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  // Destroys at the end of this frame, or after `delay` seconds of scaled game time.
  void Destroy(Object& obj, float delay = 0);
  // Moves a root object into the scene that is never unloaded.
  void DontDestroyOnLoad(GameObject& go);

  // Finding among active objects of all loaded scenes, in creation order (a scene's objects
  // are created in file order). A behaviour may be disabled; its object must be active;
  // objects marked for destruction are not found.
  template <class T>
  T* FindObjectOfType() const {
    T* found = nullptr;
    ForEachActive(typeid(T), [&](Component* c) {
      found = dynamic_cast<T*>(c);
      return found == nullptr;
    }, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    ForEachActive(typeid(T), [&](Component* c) {
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
      return true;
    }, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    return out;
  }
  // An active object by name, or by "Root/Child" path.
  GameObject* Find(std::string_view nameOrPath) const;

  // Scenes --------------------------------------------------------------------------
  // Scene files: <assetDir>/scenes/NAME.json, else <assetDir>/stages/NAME.json. Text
  // registered with AddSceneSource wins (tests use it).
  void AddSceneSource(std::string name, std::string json);
  // Completes at the start of a later frame. Single mode unloads every other scene then.
  void LoadScene(std::string name, LoadSceneMode mode = LoadSceneMode::Single);
  // Destroys the scene's objects at the end of this frame.
  void UnloadScene(std::string_view name);
  Scene* GetScene(std::string_view name) const;
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene& activeScene();
  // Builds a scene from JSON text now (no frame needed) and wakes its objects; false with
  // one log line on a bad file, and nothing changes. `file` names the source in that line.
  bool LoadSceneNow(const std::string& name, const std::string& json, const std::string& file,
                    LoadSceneMode mode = LoadSceneMode::Additive);

  // Time ------------------------------------------------------------------------------
  // Frame step in scaled seconds; inside FixedUpdate and contact callbacks, the fixed step.
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  // A game nobody looks at (the stage tool's attempts) skips the systems' render phase;
  // nothing the rules decide happens there.
  void SetWatched(bool watched) { watched_ = watched; }
  std::uint64_t frameCount() const { return frameCount_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  bool inFixedStep() const { return inFixedStep_; }

  // Devices and storage -------------------------------------------------------------
  InputState& input() { return input_; }
  // The store the game saves to; a MemoryStore until the app sets one.
  KeyValueStore& prefs() { return *prefs_; }
  const KeyValueStore& prefs() const { return *prefs_; }
  void SetPrefs(std::shared_ptr<KeyValueStore> store) { prefs_ = std::move(store); }

  // App -------------------------------------------------------------------------------
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // The whole state as JSON: every loaded scene with its objects and their described
  // fields (the scene-file format).
  std::string DumpScenes() const;

 private:
  friend class Behaviour;
  friend class GameObject;
  friend class Transform;
  friend class Routine;
  struct Impl;
  std::unique_ptr<Impl> impl_;

  EngineConfig config_;
  InputState input_;
  std::shared_ptr<KeyValueStore> prefs_;
  std::vector<std::shared_ptr<System>> systems_;
  std::vector<std::unique_ptr<Scene>> scenes_;

  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  const float fixedDeltaTime_ = 0.02f;
  double time_ = 0, unscaledTime_ = 0, fixedAccumulator_ = 0;
  float timeScale_ = 1;
  std::uint64_t frameCount_ = 0;
  int targetFrameRate_ = -1;
  bool inFixedStep_ = false;
  bool watched_ = true;
  bool quitRequested_ = false;

  void ForEachActive(std::type_index type, const std::function<bool(Component*)>& visit,
                     const std::function<bool(Component*)>& isA) const;
  GameObject& NewObject(std::string name, Scene* scene, bool building);
  // Hooks called by GameObject and Behaviour.
  void ComponentAdded(Component& c);
  void Wake(GameObject& root);  // Awake/OnEnable for a tree that became active
  void Deactivate(GameObject& root);
  void EnableBehaviour(Behaviour& b);
  void DisableBehaviour(Behaviour& b);
  void RoutineOwnerChanged(Behaviour& b);
  void DestroyNow(GameObject& root);
  // Destroys several trees at once: each gets its callbacks as DestroyNow gives them, and
  // the lists they leave are swept once for all of them.
  void DestroyTreesNow(const std::vector<GameObject*>& roots);
  void DestroyComponentNow(Component& c);
  // Drops components from every list the engine keeps of them.
  void Forget(const std::unordered_set<const Component*>& gone);
  // Frame phases.
  void FinishLoads();
  void FinishUnloads();
  void JoinNewBehaviours();
  void CompactBehaviours();
  void RunStarts();
  template <class Fn>
  void ForEachRunning(const std::vector<Behaviour*>& list, Fn fn);
  void RunDelayedCalls();
  void RunRoutines();
  void RunEndOfFrame();
  friend struct SceneBuilder;
};

// Shorthands for the current engine.
inline Engine& Current() { return Engine::Current(); }
inline GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr) {
  return Engine::Current().Instantiate(original, parent);
}
inline void Destroy(Object& obj, float delay = 0) { Engine::Current().Destroy(obj, delay); }
template <class T>
T* FindObjectOfType() {
  return Engine::Current().FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType() {
  return Engine::Current().FindObjectsOfType<T>();
}

// Time, as read by game code.
namespace time {
inline float deltaTime() { return Engine::Current().deltaTime(); }
inline float fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
inline double time() { return Engine::Current().time(); }
inline float timeScale() { return Engine::Current().timeScale(); }
inline void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
}  // namespace time

// ---------------------------------------------------------------------------------------
// The log: plain lines, no levels. Any thread.

void Log(std::string_view line);
// "True" / "False", as the log writes bools.
inline const char* BoolText(bool b) { return b ? "True" : "False"; }
// Escapes control characters so outside text cannot forge log lines.
std::string EscapeForLog(std::string_view text);
// EscapeForLog of at most the first `maxBytes` bytes, with the full length said when cut:
// a stored or downloaded text of any size makes a short line.
std::string ShortenForLog(std::string_view text, std::size_t maxBytes = 80);

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(std::string_view line) = 0;
};
// Adds a sink for the life of the returned token; sinks get every line from any thread.
[[nodiscard]] std::shared_ptr<void> AddLogSink(std::shared_ptr<LogSink> sink);
// Lines also go to standard error unless turned off (tests turn it off).
void SetLogToStderr(bool on);

// ---------------------------------------------------------------------------------------
// The outside world

// Opens an http or https URL in the system browser (xdg-open, started with an argument
// vector, never through a shell). Any other scheme is refused with a log line. Returns
// whether a browser was started.
bool OpenURL(std::string_view url);
// True for http:// and https:// URLs with a host and no control characters or spaces.
bool IsWebURL(std::string_view url);
// Replaces the browser (tests and headless runs record instead of opening); an empty
// function restores xdg-open. Only URLs that pass IsWebURL reach it.
void SetUrlOpener(std::function<bool(std::string_view)> opener);

// ---------------------------------------------------------------------------------------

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
