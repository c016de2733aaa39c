/*
 * Lists a material's friction and bounciness values, then how each is combined, for
 * serialization-style visiting.
 */
#include "platform/physics.h"

namespace engine {

void PhysicMaterial::Describe(Fields& f) {
  f("dynamicFriction", dynamicFriction);
  f("staticFriction", staticFriction);
  f("bounciness", bounciness);
  f("frictionCombine", frictionCombine);
  f("bounceCombine", bounceCombine);
}

}  // namespace engine
