// The loaded stage as the aim line sees it: the solid pieces on layer 0, through the
// physics world's sphere casts and overlaps. Valid for queries within the physics step or
// frame in which it is used (see platform/physics.h).
#pragma once

#include <utility>
#include <vector>

#include "gameplay/aim_path.h"

namespace engine {
class Collider;
}

class StageSurroundings final : public aim::Surroundings {
 public:
  std::optional<aim::Obstacle> Cast(math::Vector3 origin, float radius, math::Vector3 direction,
                                    float reach) const override;
  bool Clear(math::Vector3 center, float radius) const override;

 private:
  // A line meets the same few pieces again and again: the piece of each collider met is
  // looked up once per line (nothing is destroyed while a line is worked out).
  Landmark* PieceOf(const engine::Collider& collider) const;
  mutable std::vector<std::pair<const engine::Collider*, Landmark*>> pieces_;
};
