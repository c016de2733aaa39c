/*
 * Lists the capsule's own fields, then those shared through the Collider base.
 */
#include "platform/physics.h"

namespace engine {

void CapsuleCollider::Describe(Fields& f) {
  f("center", center_);
  f("radius", radius_);
  f("height", height_);
  f("direction", direction_);
  Collider::Describe(f);
}

}  // namespace engine
