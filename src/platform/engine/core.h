// The engine: owns the scenes, runs the frame, keeps time and finds objects.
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
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/engine/system.h"
#include "platform/input.h"
#include "platform/kvstore.h"

namespace engine {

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
    ForEachActive(
        typeid(T),
        [&](Component* c) {
          found = dynamic_cast<T*>(c);
          return found == nullptr;
        },
        [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    ForEachActive(
        typeid(T),
        [&](Component* c) {
          if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
          return true;
        },
        [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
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
  // Destroys the scene's objects at the end of this frame; a load of it still pending is
  // withdrawn instead.
  void UnloadScene(std::string_view name);
  Scene* GetScene(std::string_view name) const;
  // Names of the scenes asked for with LoadScene that have not arrived yet, oldest first.
  std::vector<std::string> PendingLoads() const;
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

}  // namespace engine
