/*
 * Lists the sphere's own fields, then those every collider shares.
 */
#include "platform/physics.h"

namespace engine {

void SphereCollider::Describe(Fields& f) {
  f("center", center_);
  f("radius", radius_);
  Collider::Describe(f);
}

}  // namespace engine
