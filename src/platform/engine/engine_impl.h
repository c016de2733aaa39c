// The engine's private bookkeeping, shared by the files of the engine core.
#pragma once

#include <map>
#include <unordered_map>

#include "platform/engine.h"

namespace engine {

struct Engine::Impl {
  // Every game object, by instance id (so in creation order).
  std::map<std::uint64_t, std::unique_ptr<GameObject>> objects;
  // Every live object and component by id, for clone references.
  std::unordered_map<std::uint64_t, Object*> live;
  // Components by their exact type, in creation order: FindObjectOfType walks these.
  std::unordered_map<std::type_index, std::vector<Component*>> byType;
  // Goes up whenever a type's list turns from empty to filled (a new type included):
  // only then can an exact type need judging against a requested one.
  std::uint64_t typeListsFilled = 0;
  // For a requested type, the exact types whose components are of it. A type is judged
  // on one of its components, so a type whose list is empty waits until it fills.
  struct Compatible {
    std::uint64_t judgedAt = ~std::uint64_t{0};
    std::unordered_map<std::type_index, bool> judged;
    std::vector<const std::vector<Component*>*> lists;  // of the compatible types
  };
  mutable std::unordered_map<std::type_index, Compatible> compatible;

  // Behaviours in run order, in the lists the phases walk; a destroyed one leaves a null
  // slot until behaviours next join. Those not started yet (most of a scene starts on its
  // first frame; only the inactive ones wait here):
  std::vector<Behaviour*> unstarted;
  bool startsDue = false;  // one of them may have become ready to start
  // Those with an Update / a FixedUpdate of their own.
  std::vector<Behaviour*> updaters;
  std::vector<Behaviour*> fixedUpdaters;
  std::vector<Behaviour*> newBehaviours;  // joined at the next Start phase
  bool behavioursDirty = false;

  struct PendingDestroy {
    Ref<Object> target;
    double due;
  };
  std::vector<PendingDestroy> destroyQueue;

  struct DelayedCall {
    Ref<Behaviour> owner;
    std::function<void()> fn;
    double due;
    std::uint64_t seq;
  };
  std::vector<DelayedCall> delayedCalls;
  std::uint64_t nextCallSeq = 0;

  std::vector<Ref<Behaviour>> routineOwners;

  struct PendingLoad {
    std::string name;
    LoadSceneMode mode;
    std::uint64_t requestedInFrame;  // completes only in a later frame
  };
  std::vector<PendingLoad> pendingLoads;
  std::unordered_map<std::string, std::string> sceneSources;
  Scene* dontDestroyScene = nullptr;
};

// Order of behaviours: execution order of their type, then creation.
inline bool RunsBefore(const Behaviour* a, const Behaviour* b, int orderA, int orderB) {
  return orderA != orderB ? orderA < orderB : a->InstanceId() < b->InstanceId();
}

// Scene-file reading and writing (scene_json.cpp).
namespace scene_json {
// Builds the objects of `json` into `scene` without waking them (they are left marked as
// building); false after one log line. `built` gets every object made, parents first.
bool Build(Engine& engine, Scene& scene, const std::string& json, const std::string& file,
           std::vector<GameObject*>& built);
// Clones a tree (left marked as building); references into the tree point at the clones.
GameObject& CloneTree(Engine& engine, const GameObject& original, Transform* parent, Scene* scene);
std::string Dump(const Engine& engine);
// Path of names from the scene root ("Canvas/Intro").
std::string PathOf(const GameObject& go);
}  // namespace scene_json

}  // namespace engine
