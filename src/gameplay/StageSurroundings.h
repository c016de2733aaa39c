// The loaded stage as the aim line sees it: the solid pieces on layer 0, through the
// physics world's sphere casts and overlaps. Valid for queries within the physics step or
// frame in which it is used (see platform/physics.h).
#pragma once

#include "gameplay/AimPath.h"

class StageSurroundings final : public aim::Surroundings {
 public:
  std::optional<aim::Obstacle> Cast(math::Vector3 origin, float radius, math::Vector3 direction,
                                    float reach) const override;
  bool Clear(math::Vector3 center, float radius) const override;
};
