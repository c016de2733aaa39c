#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <iterator>
#include <unordered_set>

#include "platform/engine/engine_impl.h"
#include "platform/engine/file.h"

namespace engine {

namespace {

// One per thread. The constructor, the destructor and Frame set it, so callbacks reach the engine
// that is running them.
thread_local Engine* tCurrent = nullptr;
std::atomic<std::uint64_t> gNextId{1};

// Physics may not run more than this much game time in one frame (a long stall must not
// turn into hundreds of steps).
constexpr float kMaxFrameStep = 1.0f / 3.0f;

// A type without a registration counts as order 0.
int OrderOf(const Component& c) {
  const ComponentType* t = c.RegisteredType();
  return t ? t->executionOrder : 0;
}

// Objects of a tree in depth-first order, parents before children.
void CollectTree(GameObject& go, std::vector<GameObject*>& out) {
  out.push_back(&go);
  for (Transform* c : go.transform().children()) CollectTree(c->gameObject(), out);
}

}  // namespace

// Ids start at 1 and only go up, so comparing two ids tells which object was made first; Find and
// the sorts here rely on that.
Object::Object() : id_(gNextId++), anchor_(std::make_shared<Object*>(this)) {}
// Holders of the anchor share this one slot, so clearing it turns the object null for all of them
// at once.
Object::~Object() { *anchor_ = nullptr; }

Engine::Engine(EngineConfig config)
    : impl_(std::make_unique<Impl>()), config_(std::move(config)), prefs_(std::make_shared<MemoryStore>()) {
  tCurrent = this;
  RegisterComponent<Transform>("Transform");
}

Engine::~Engine() {
  tCurrent = this;
  // Every object goes the way a destroyed one does, so OnDisable/OnDestroy run once.
  std::vector<GameObject*> roots;
  for (auto& [id, go] : impl_->objects)
    if (!go->transform().parent()) roots.push_back(go.get());
  DestroyTreesNow(roots);
  // Systems go after the objects, so they are still there while the last OnDisable and OnDestroy
  // run.
  systems_.clear();
  // Another engine on this thread becomes current again with its next Frame.
  tCurrent = nullptr;
}

Engine& Engine::Current() {
  if (!tCurrent) {
    Log("engine: no engine on this thread");
    std::abort();
  }
  return *tCurrent;
}

bool Engine::HasCurrent() { return tCurrent != nullptr; }

void Engine::AddSystem(std::shared_ptr<System> s) {
  assert(s && "AddSystem needs a system");
  systems_.push_back(std::move(s));
}

// ---------------------------------------------------------------------------------------
// Objects

Scene& Engine::activeScene() {
  // Scenes waiting to unload and the scene of kept objects do not count, so a new "untitled" scene
  // may have to be made here. The caller gets a loaded scene either way.
  for (auto& s : scenes_)
    if (s->loaded_ && !s->unloadRequested_ && s.get() != impl_->dontDestroyScene) return *s;
  auto s = std::make_unique<Scene>();
  s->name_ = "untitled";
  s->loaded_ = true;
  scenes_.push_back(std::move(s));
  return *scenes_.back();
}

// The objects map owns the new object, while live and roots_ hold plain pointers to it. Without a
// scene it joins no root list. With building set, ForEachActive passes over it until the flag is
// cleared.
GameObject& Engine::NewObject(std::string name, Scene* scene, bool building) {
  auto owned = std::make_unique<GameObject>();
  GameObject& go = *owned;
  go.name_ = std::move(name);
  go.building_ = building;
  impl_->live[go.InstanceId()] = &go;
  impl_->objects.emplace(go.InstanceId(), std::move(owned));
  go.AddComponent(std::make_unique<Transform>());
  if (scene) {
    go.scene_ = scene;
    scene->roots_.push_back(&go);
  }
  return go;
}

GameObject& Engine::CreateObject(std::string name, Scene* scene) {
  GameObject& go = NewObject(std::move(name), scene ? scene : &activeScene(), true);
  // The building flag must go before Wake, so that lookups made from the first Awake can already
  // find this object's components.
  go.building_ = false;
  go.activeInHierarchy_ = go.activeSelf_;
  if (go.activeInHierarchy_) Wake(go);
  return go;
}

// The component must be fully constructed by now, because typeid and dynamic_cast read its real
// type.
void Engine::ComponentAdded(Component& c) {
  impl_->live[c.InstanceId()] = &c;
  auto& list = impl_->byType[typeid(c)];
  // Only a list going from empty to filled can bring in a type that ForEachActive has not judged
  // yet; further components of that type leave its cache valid.
  if (list.empty()) ++impl_->typeListsFilled;
  list.push_back(&c);
  if (auto* b = dynamic_cast<Behaviour*>(&c)) impl_->newBehaviours.push_back(b);
}

void Engine::Wake(GameObject& root) {
  // Flags first for the whole tree, then the callbacks in depth-first order; a callback
  // that changes activity again runs its own callbacks, so each object is re-checked.
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  for (GameObject* go : tree) {
    Transform* p = go->transform().parent();
    // Parents come first in the tree, so the parent's flag is already up to date. With A active, B
    // switched off and C under B, B becomes false and C follows it, even though C's own
    // activeSelf_ is true.
    go->activeInHierarchy_ = go->activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  }
  std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
  for (auto& ref : refs) {
    GameObject* go = ref.get();
    if (!go || !go->activeInHierarchy_) continue;
    // Walked by index with the size read each time, since an Awake or OnEnable may add components.
    // The loop stops as soon as a callback switches the object off.
    for (std::size_t i = 0; i < go->components_.size() && go->activeInHierarchy_; ++i) {
      Component* c = go->components_[i].get();
      if (c->DestroyRequested()) continue;
      if (!c->awoken_) {
        // The flag is set before the call, so a nested Wake does not run Awake a second time.
        c->awoken_ = true;
        c->Awake();
      }
      auto* b = dynamic_cast<Behaviour*>(c);
      // Checked after Awake, which may have switched off the object or the behaviour. A component
      // that is not a Behaviour has no enabled flag and follows its object alone.
      if (go->activeInHierarchy_ && !c->enabledCalled_ && (!b || b->enabled_)) {
        c->enabledCalled_ = true;
        if (b) impl_->startsDue = true;
        c->OnEnable();
      }
    }
  }
}

void Engine::Deactivate(GameObject& root) {
  std::vector<GameObject*> tree;
  CollectTree(root, tree);
  // The whole tree reads as inactive before the first OnDisable. An object that a callback
  // switches back on is then skipped by the check below.
  for (GameObject* go : tree) go->activeInHierarchy_ = false;
  std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
  for (auto& ref : refs) {
    GameObject* go = ref.get();
    if (!go || go->activeInHierarchy_) continue;
    for (std::size_t i = 0; i < go->components_.size() && !go->activeInHierarchy_; ++i) {
      Component* c = go->components_[i].get();
      // Routines are dropped even for a behaviour that is not enabled, so none outlives the
      // deactivation.
      if (auto* b = dynamic_cast<Behaviour*>(c)) b->DropRoutines();
      // Only a component that had its OnEnable gets an OnDisable, which keeps the two paired.
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
      }
    }
  }
}

// Does nothing on an inactive object: Wake enables the behaviour when the object becomes active.
// Awake runs first if it has not run yet.
void Engine::EnableBehaviour(Behaviour& b) {
  if (!b.gameObject().activeInHierarchy_ || b.enabledCalled_) return;
  if (!b.awoken_) {
    b.awoken_ = true;
    b.Awake();
  }
  b.enabledCalled_ = true;
  impl_->startsDue = true;
  b.OnEnable();
}

void Engine::DisableBehaviour(Behaviour& b) {
  if (!b.enabledCalled_) return;
  b.enabledCalled_ = false;
  b.OnDisable();
}

// Each owner is listed once, so RunRoutines resumes its routines once per frame.
void Engine::RoutineOwnerChanged(Behaviour& b) {
  for (auto& r : impl_->routineOwners)
    if (r.get() == &b) return;
  impl_->routineOwners.emplace_back(&b);
}

void Engine::Destroy(Object& obj, float delay) {
  assert(obj.Alive() && "Destroy of an object that is already gone");
  if (obj.destroyRequested_ && delay <= 0) {
    // Already queued; an immediate request still wins over a delayed one.
    for (auto& p : impl_->destroyQueue)
      if (p.target.get() == &obj) p.due = std::min(p.due, time_);
    return;
  }
  if (dynamic_cast<Transform*>(&obj)) {
    Log("Destroy: a transform cannot be destroyed; destroy its object instead");
    return;
  }
  // A delayed request leaves the flag alone, so lookups still find the object until its time
  // comes. With time_ at 10, a delay of 2 is due at 12; an immediate request made at 11 adds a
  // second entry due at 11, and the older one is dropped once its target is gone.
  if (delay <= 0) obj.destroyRequested_ = true;
  impl_->destroyQueue.push_back({Ref<Object>(&obj), time_ + std::max(0.0f, delay)});
}

void Engine::DestroyNow(GameObject& root) { DestroyTreesNow({&root}); }

// Frees whole trees at once. The trees given must not overlap, because each collected object is
// erased exactly once at the end.
void Engine::DestroyTreesNow(const std::vector<GameObject*>& roots) {
  // The callbacks go tree by tree, in the order given, as when each is destroyed alone.
  std::vector<GameObject*> all;
  for (GameObject* root : roots) {
    const std::size_t first = all.size();
    CollectTree(*root, all);
    for (std::size_t i = first; i < all.size(); ++i) all[i]->destroyRequested_ = true;
    // The whole tree gets its OnDisable before the first OnDestroy. Objects still being built were
    // not woken, so they skip this.
    if (root->activeInHierarchy_ && !root->building_) Deactivate(*root);
    for (std::size_t i = first; i < all.size(); ++i) {
      for (auto& c : all[i]->components_) {
        c->destroyRequested_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->DropRoutines();
        // OnDestroy is owed only to a component whose Awake ran; clearing the flag first keeps it
        // to one call.
        if (c->awoken_) {
          c->awoken_ = false;
          c->OnDestroy();
        }
      }
    }
  }
  // Then the bookkeeping, one pass over each list for all of them together: a scene of
  // many objects unloads in time that grows with its size, not with its square.
  const std::unordered_set<GameObject*> doomedRoots(roots.begin(), roots.end());
  // Only the links from outside a tree need cutting: a parent's child list or a scene's root list.
  // Links inside the tree go with its objects.
  std::unordered_set<std::vector<Transform*>*> parents;
  std::unordered_set<Scene*> scenes;
  for (GameObject* root : roots) {
    if (Transform* p = root->transform().parent()) {
      parents.insert(&p->children_);
    } else if (root->scene_) {
      scenes.insert(root->scene_);
    }
  }
  for (auto* children : parents)
    std::erase_if(*children, [&](Transform* t) { return doomedRoots.contains(&t->gameObject()); });
  for (Scene* s : scenes) std::erase_if(s->roots_, [&](GameObject* go) { return doomedRoots.contains(go); });
  std::unordered_set<const Component*> doomed;
  for (GameObject* go : all)
    for (auto& c : go->components_) doomed.insert(c.get());
  // Must come before the objects are erased, since Forget reads the id and type of each component.
  Forget(doomed);
  // Children before parents.
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    impl_->live.erase((*it)->InstanceId());
    impl_->objects.erase((*it)->InstanceId());
  }
}

// Runs the same steps as for a tree, for one component. The reference is dead once this returns,
// because the erase at the end frees it.
void Engine::DestroyComponentNow(Component& c) {
  GameObject& go = c.gameObject();
  c.destroyRequested_ = true;
  if (auto* b = dynamic_cast<Behaviour*>(&c)) b->DropRoutines();
  if (c.enabledCalled_) {
    c.enabledCalled_ = false;
    c.OnDisable();
  }
  if (c.awoken_) {
    c.awoken_ = false;
    c.OnDestroy();
  }
  Forget({&c});
  // Searched for only now, since the callbacks above may have added components and moved the
  // slots.
  auto it = std::find_if(go.components_.begin(), go.components_.end(), [&](auto& p) { return p.get() == &c; });
  if (it != go.components_.end()) go.components_.erase(it);
}

void Engine::Forget(const std::unordered_set<const Component*>& gone) {
  if (gone.empty()) return;
  auto isGone = [&](auto* c) { return gone.contains(c); };
  std::unordered_set<std::type_index> types;
  for (const Component* c : gone) {
    impl_->live.erase(c->InstanceId());
    types.insert(typeid(*c));
  }
  // An emptied type list stays in the map, because ForEachActive keeps pointers to these lists.
  for (const std::type_index& type : types)
    if (auto it = impl_->byType.find(type); it != impl_->byType.end()) std::erase_if(it->second, isGone);
  // Slots are nulled rather than erased because a phase may be walking these lists by index;
  // erasing would shift the next behaviour into a slot already passed.
  for (auto* list : {&impl_->unstarted, &impl_->updaters, &impl_->fixedUpdaters})
    std::replace_if(list->begin(), list->end(), isGone, static_cast<Behaviour*>(nullptr));
  std::erase_if(impl_->newBehaviours, isGone);
  impl_->behavioursDirty = true;
}

void Engine::DontDestroyOnLoad(GameObject& go) {
  if (go.transform().parent()) {
    Log("DontDestroyOnLoad: only root objects can be kept (" + EscapeForLog(go.name()) + ")");
    return;
  }
  if (!impl_->dontDestroyScene) {
    auto s = std::make_unique<Scene>();
    s->name_ = "DontDestroyOnLoad";
    s->loaded_ = true;
    impl_->dontDestroyScene = s.get();
    scenes_.push_back(std::move(s));
  }
  if (go.scene_ == impl_->dontDestroyScene) return;
  if (go.scene_) std::erase(go.scene_->roots_, &go);
  go.scene_ = impl_->dontDestroyScene;
  go.scene_->roots_.push_back(&go);
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
  Scene* scene = parent ? nullptr : original.scene();
  // Without a parent, the clone joins the original's scene, or the active one if the original has
  // none.
  GameObject& clone = scene_json::CloneTree(*this, original, parent, scene ? scene : &activeScene());
  if (!parent) {
    clone.transform().SetPosition(original.transform().position());
    clone.transform().SetRotation(original.transform().rotation());
  }
  std::vector<GameObject*> tree;
  CollectTree(clone, tree);
  // The whole clone leaves the building state before the first callback. Wake then takes the
  // parent's activity into account, so a clone under an inactive parent stays asleep.
  for (GameObject* go : tree) go->building_ = false;
  Wake(clone);
  return clone;
}

// Visits active components of a type in creation order until visit returns false. The visitor must
// not add or remove components of that type, since a list may be walked in place.
void Engine::ForEachActive(std::type_index type, const std::function<bool(Component*)>& visit,
                           const std::function<bool(Component*)>& isA) const {
  Impl::Compatible& compat = impl_->compatible[type];
  // The cached lists hold until some type list fills again. judgedAt starts at the largest value,
  // so the first request for a type builds them.
  if (compat.judgedAt != impl_->typeListsFilled) {
    compat.lists.clear();
    for (auto& [t, list] : impl_->byType) {
      auto judged = compat.judged.find(t);
      if (judged == compat.judged.end()) {
        // With no component to test, the type stays unjudged; filling its list raises the counter
        // and brings it back here.
        if (list.empty()) continue;
        judged = compat.judged.emplace(t, t == type || isA(list.front())).first;
      }
      if (judged->second) compat.lists.push_back(&list);
    }
    compat.judgedAt = impl_->typeListsFilled;
  }
  auto eligible = [](Component* c) {
    const GameObject& go = c->gameObject();
    return !c->DestroyRequested() && !go.DestroyRequested() && go.activeInHierarchy() && !go.building_;
  };
  const std::vector<Component*>* only = nullptr;
  int filled = 0;
  for (const auto* list : compat.lists)
    if (!list->empty()) {
      only = list;
      ++filled;
    }
  if (filled == 0) return;
  if (filled == 1) {
    for (Component* c : *only)
      if (eligible(c) && !visit(c)) return;
    return;
  }
  std::vector<Component*> all;
  for (const auto* list : compat.lists)
    for (Component* c : *list)
      if (eligible(c)) all.push_back(c);
  // Each list is in creation order by itself, but several together are not, so they are sorted by
  // id.
  std::sort(all.begin(), all.end(), [](Component* a, Component* b) { return a->InstanceId() < b->InstanceId(); });
  for (Component* c : all)
    if (!visit(c)) return;
}

GameObject* Engine::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    for (auto& s : scenes_) {
      if (!s->loaded_) continue;
      if (GameObject* go = s->Find(nameOrPath); go && go->activeInHierarchy()) return go;
    }
    return nullptr;
  }
  // The map runs by id, so of several active objects with the same name the oldest is returned.
  for (auto& [id, go] : impl_->objects)
    if (go->activeInHierarchy_ && !go->destroyRequested_ && go->name_ == nameOrPath) return go.get();
  return nullptr;
}

// ---------------------------------------------------------------------------------------
// Scenes

void Engine::AddSceneSource(std::string name, std::string json) {
  impl_->sceneSources[std::move(name)] = std::move(json);
}

void Engine::LoadScene(std::string name, LoadSceneMode mode) {
  // The frame number decides when the load runs. A request made after frame 7 has ended carries 7
  // and loads in frame 8; one made in the input phase of frame 8 carries 8 and waits for frame 9.
  impl_->pendingLoads.push_back({std::move(name), mode, frameCount_});
}

void Engine::UnloadScene(std::string_view name) {
  // A load still waiting is the newest copy of the scene: withdrawing it is the unload, or
  // a reload asked for before it arrives would bring the scene twice.
  auto& pending = impl_->pendingLoads;
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    if (it->name == name) {
      pending.erase(std::next(it).base());
      return;
    }
  }
  for (auto& s : scenes_) {
    if (s->name_ == name && s->loaded_ && !s->unloadRequested_ && s.get() != impl_->dontDestroyScene) {
      s->unloadRequested_ = true;
      return;
    }
  }
  Log("UnloadScene: no loaded scene named " + EscapeForLog(name));
}

Scene* Engine::GetScene(std::string_view name) const {
  for (auto& s : scenes_)
    if (s->name_ == name && s->loaded_ && !s->unloadRequested_) return s.get();
  return nullptr;
}

std::vector<std::string> Engine::PendingLoads() const {
  std::vector<std::string> names;
  for (const auto& load : impl_->pendingLoads) names.push_back(load.name);
  return names;
}

bool Engine::LoadSceneNow(const std::string& name, const std::string& json, const std::string& file,
                          LoadSceneMode mode) {
  auto scene = std::make_unique<Scene>();
  scene->name_ = name;
  std::vector<GameObject*> built;
  if (!scene_json::Build(*this, *scene, json, file, built)) {
    // Refused: the half-built objects go without a single callback.
    DestroyTreesNow({scene->roots_.rbegin(), scene->roots_.rend()});
    return false;
  }
  // Old scenes are marked only once the new one has been built, so a refused file leaves them as
  // they were. The new scene is not in scenes_ yet and escapes the marking.
  if (mode == LoadSceneMode::Single) {
    for (auto& s : scenes_)
      if (s.get() != impl_->dontDestroyScene) s->unloadRequested_ = true;
    FinishUnloads();
  }
  scene->loaded_ = true;
  Scene& added = *scenes_.emplace_back(std::move(scene));
  for (GameObject* go : built) go->building_ = false;
  // A copy, because callbacks run by Wake may change the scene's root list.
  std::vector<GameObject*> roots = added.roots_;
  for (GameObject* root : roots)
    if (root->Alive() && root->activeSelf_) Wake(*root);
  for (auto& s : systems_) s->SceneLoaded(*this, added);
  return true;
}

void Engine::FinishLoads() {
  // Requests of this frame's input phase wait for the next frame, so a scene unloaded in
  // the same breath is gone before its replacement arrives.
  std::vector<Impl::PendingLoad> loads;
  std::erase_if(impl_->pendingLoads, [&](Impl::PendingLoad& l) {
    if (l.requestedInFrame >= frameCount_) return false;
    loads.push_back(std::move(l));
    return true;
  });
  for (auto& load : loads) {
    std::string json, file;
    if (auto it = impl_->sceneSources.find(load.name); it != impl_->sceneSources.end()) {
      json = it->second;
      file = "(" + load.name + ")";
    } else {
      std::filesystem::path found;
      for (const char* folder : {"scenes", "stages"}) {
        std::filesystem::path p = config_.assetDir / folder / (load.name + ".json");
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) {
          found = std::move(p);
          break;
        }
      }
      if (found.empty()) {
        Log("LoadScene: no scene named " + EscapeForLog(load.name));
        continue;
      }
      std::string why;
      if (!ReadFile(found, json, why)) {
        Log("LoadScene: " + EscapeForLog(found.string()) + " " + why + "; the scene is not loaded");
        continue;
      }
      file = found.string();
    }
    LoadSceneNow(load.name, json, file, load.mode);
  }
}

void Engine::FinishUnloads() {
  for (auto it = scenes_.begin(); it != scenes_.end();) {
    Scene& s = **it;
    if (!s.unloadRequested_) {
      ++it;
      continue;
    }
    // Last root first; an OnDestroy that makes objects in the scene sends them after.
    while (!s.roots_.empty()) DestroyTreesNow({s.roots_.rbegin(), s.roots_.rend()});
    it = scenes_.erase(it);
  }
}

// ---------------------------------------------------------------------------------------
// The frame

void Engine::JoinNewBehaviours() {
  if (impl_->newBehaviours.empty()) return;
  auto fresh = std::move(impl_->newBehaviours);
  impl_->newBehaviours.clear();
  // Null slots must go before the merge, because its comparison reads through every pointer.
  CompactBehaviours();
  // The list is in run order already: sort the few that join and merge them in.
  auto runsBefore = [](Behaviour* a, Behaviour* b) { return RunsBefore(a, b, OrderOf(*a), OrderOf(*b)); };
  std::sort(fresh.begin(), fresh.end(), runsBefore);
  auto mergeInto = [&](std::vector<Behaviour*>& list, auto belongs) {
    auto had = static_cast<std::ptrdiff_t>(list.size());
    for (Behaviour* b : fresh)
      if (belongs(*b)) list.push_back(b);
    std::inplace_merge(list.begin(), list.begin() + had, list.end(), runsBefore);
  };
  std::erase(impl_->unstarted, nullptr);
  mergeInto(impl_->unstarted, [](const Behaviour&) { return true; });
  // A behaviour without a registered type is taken to have both Update and FixedUpdate.
  mergeInto(impl_->updaters, [](const Behaviour& b) {
    const ComponentType* t = b.RegisteredType();
    return !t || t->updates;
  });
  mergeInto(impl_->fixedUpdaters, [](const Behaviour& b) {
    const ComponentType* t = b.RegisteredType();
    return !t || t->fixedUpdates;
  });
  impl_->startsDue = true;
}

void Engine::CompactBehaviours() {
  if (!impl_->behavioursDirty) return;
  for (auto* list : {&impl_->updaters, &impl_->fixedUpdaters}) std::erase(*list, nullptr);
  impl_->behavioursDirty = false;
}

void Engine::RunStarts() {
  JoinNewBehaviours();
  // Only a behaviour that joined or was enabled since the last look can start now.
  if (!impl_->startsDue) return;
  // Cleared before the walk, so a behaviour enabled by one of these Starts sets it again and gets
  // looked at next frame.
  impl_->startsDue = false;
  // Index-based: a Start may create behaviours (they join next frame) or destroy some
  // (their slots turn null).
  auto& waiting = impl_->unstarted;
  for (std::size_t i = 0; i < waiting.size(); ++i) {
    Behaviour* b = waiting[i];
    if (b && !b->started_ && b->isActiveAndEnabled() && !b->DestroyRequested()) {
      b->started_ = true;
      b->Start();
    }
  }
  std::erase_if(waiting, [](Behaviour* b) { return !b || b->started_; });
}

template <class Fn>
void Engine::ForEachRunning(const std::vector<Behaviour*>& list, Fn fn) {
  // Index-based, as in RunStarts: behaviours made now join next frame, destroyed ones
  // leave null slots.
  for (std::size_t i = 0; i < list.size(); ++i) {
    Behaviour* b = list[i];
    // The started_ test keeps Start ahead of the first Update or FixedUpdate.
    if (b && b->started_ && b->isActiveAndEnabled()) fn(*b);
  }
}

void Engine::RunDelayedCalls() {
  auto& calls = impl_->delayedCalls;
  std::vector<Impl::DelayedCall> due;
  for (auto it = calls.begin(); it != calls.end();) {
    // Due calls are taken out before any runs, so a call may schedule others; those wait for the
    // next frame even with no delay. Equal times run in order of seq.
    if (it->due <= time_ + 1e-9) {
      due.push_back(std::move(*it));
      it = calls.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (auto& call : due)
    if (call.owner) call.fn();
}

void Engine::RunRoutines() {
  auto owners = impl_->routineOwners;  // a routine may start routines on other owners
  for (auto& ref : owners)
    if (Behaviour* b = ref.get()) b->ResumeRoutines();
  std::erase_if(impl_->routineOwners, [](const Ref<Behaviour>& r) { return !r || r->RunningRoutines() == 0; });
}

void Engine::RunEndOfFrame() {
  // Destruction may queue more destruction (OnDestroy destroying others): run to a fixed
  // point, but only what is due now.
  for (int round = 0; round < 64; ++round) {
    // One destruction can take other queued objects with it, for example a child of a destroyed
    // parent, so these are Refs and are checked again before use. Whatever is left after 64 rounds
    // stays queued for the next frame.
    std::vector<Ref<Object>> due;
    auto& q = impl_->destroyQueue;
    for (auto it = q.begin(); it != q.end();) {
      if (!it->target) {
        it = q.erase(it);
      } else if (it->due <= time_ + 1e-9) {
        due.push_back(it->target);
        it = q.erase(it);
      } else {
        ++it;
      }
    }
    if (due.empty()) break;
    for (auto& ref : due) {
      Object* o = ref.get();
      if (!o) continue;
      if (auto* go = dynamic_cast<GameObject*>(o)) {
        DestroyNow(*go);
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(*c);
      }
    }
  }
  FinishUnloads();
  CompactBehaviours();
}

void Engine::Frame(float unscaledDt) {
  assert(std::isfinite(unscaledDt) && unscaledDt >= 0 && "a frame lasts a finite, non-negative time");
  tCurrent = this;
  ++frameCount_;
  unscaledDeltaTime_ = unscaledDt;
  unscaledTime_ += unscaledDt;
  // The cap applies before the scale: a stall of 2 s at timeScale_ 0.5 advances game time by about
  // 0.167 s, while unscaledTime_ gains the full 2 s.
  deltaTime_ = std::min(unscaledDt, kMaxFrameStep) * timeScale_;
  time_ += deltaTime_;

  input_.BeginFrame();
  for (auto& s : systems_) s->Input(*this);

  // Unloads asked for between frames go before any load, so a stage reloaded that way is
  // never there twice.
  FinishUnloads();
  FinishLoads();
  RunStarts();

  fixedAccumulator_ += deltaTime_;
  // Runs as many whole steps as fit and carries the rest over: 0.05 s collected with steps of 0.02
  // s gives two steps and leaves 0.01 s. The small tolerance lets a sum that rounding left just
  // short still count. The step must be above zero for the loop to end.
  while (fixedAccumulator_ >= fixedDeltaTime_ - 1e-6) {
    fixedAccumulator_ -= fixedDeltaTime_;
    inFixedStep_ = true;
    ForEachRunning(impl_->fixedUpdaters, [](Behaviour& b) { b.FixedUpdate(); });
    for (auto& s : systems_) s->PhysicsStep(*this, fixedDeltaTime_);
    inFixedStep_ = false;
  }

  ForEachRunning(impl_->updaters, [](Behaviour& b) { b.Update(); });
  RunDelayedCalls();
  RunRoutines();

  if (watched_)
    for (auto& s : systems_) s->Render(*this);
  // Systems end their frame before queued destruction runs, so objects due to go are still there
  // for them.
  for (auto& s : systems_) s->EndFrame(*this);
  RunEndOfFrame();
}

std::string Engine::DumpScenes() const { return scene_json::Dump(*this); }

}  // namespace engine
