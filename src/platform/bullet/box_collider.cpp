/*
 * Describes the box's own fields first, then the base Collider's.
 */
#include "platform/physics.h"

namespace engine {

void BoxCollider::Describe(Fields& f) {
  f("center", center_);
  f("size", size_);
  Collider::Describe(f);
}

}  // namespace engine
