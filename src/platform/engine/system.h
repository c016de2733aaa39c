// Systems: backends that take part in the frame (input, physics, renderer, audio).
#pragma once

#include "platform/engine/object.h"

namespace engine {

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

}  // namespace engine
