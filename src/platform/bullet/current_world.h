// The physics world of the current engine, for components joining it and for the free
// query functions. Cached: the lookup through Engine::GetSystem is too slow for the
// thousands of casts an aim line makes per step.
#pragma once

#include "platform/physics.h"

namespace engine::bullet {

// Null when there is no current engine or it has no physics world.
PhysicsWorld* CurrentWorld();
// Drops the cache when `world` goes away.
void ForgetWorld(const PhysicsWorld* world);

}  // namespace engine::bullet
