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
  // For a requested type, the exact types whose components are of it.
  struct Compatible {
    std::size_t knownTypes = 0;
    std::vector<std::type_index> types;
  };
  mutable std::unordered_map<std::type_index, Compatible> compatible;

  // Behaviours in run order; null slots are compacted at the end of the frame.
  std::vector<Behaviour*> behaviours;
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
