// Time, as read by game code.
#pragma once

#include "platform/engine/core.h"

namespace engine {

namespace time {
inline float deltaTime() { return Engine::Current().deltaTime(); }
inline float fixedDeltaTime() { return Engine::Current().fixedDeltaTime(); }
inline double time() { return Engine::Current().time(); }
inline float timeScale() { return Engine::Current().timeScale(); }
inline void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
}  // namespace time

}  // namespace engine
