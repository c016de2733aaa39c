/*
 * Answers the aim line's sweeps and overlap tests from the physics world, looking only at layers
 * in the solid pieces mask. A sweep that hits also reports the Landmark of the collider it met,
 * through a list that grows as new colliders turn up.
 */
#include "gameplay/stage_surroundings.h"

#include "gameplay/stage_layers.h"
#include "platform/physics.h"

std::optional<aim::Obstacle> StageSurroundings::Cast(math::Vector3 origin, float radius, math::Vector3 direction,
                                                     float reach) const {
  auto hit = engine::physics::SphereCast(origin, radius, direction, reach, stage_layers::kSolidPiecesMask,
                                         engine::QueryTriggerInteraction::UseGlobal);
  if (!hit) return std::nullopt;
  return aim::Obstacle{hit->distance, hit->normal, PieceOf(*hit->collider)};
}

Landmark* StageSurroundings::PieceOf(const engine::Collider& collider) const {
  // Entries are matched by address, so they hold only while those colliders live.
  for (const auto& [known, piece] : pieces_)
    if (known == &collider) return piece;
  Landmark* piece = collider.gameObject().GetComponent<Landmark>();
  // A null result is stored too, sparing a repeated lookup.
  pieces_.emplace_back(&collider, piece);
  return piece;
}

bool StageSurroundings::Clear(math::Vector3 center, float radius) const {
  return engine::physics::OverlapSphere(center, radius, stage_layers::kSolidPiecesMask,
                                        engine::QueryTriggerInteraction::UseGlobal)
      .empty();
}
