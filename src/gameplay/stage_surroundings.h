// The loaded stage as an aim line sees it: the solid pieces on layer 0 (none for a ball
// that breaks them) and the zones on the trigger layer that change a flight (deadly zones,
// wind, size pickups, and speed zones for a falling ball), through the physics world's
// sphere casts and overlaps, and the boxes swept by pieces that move, where a line ends
// because it cannot say where the piece will be. A piece is found as the contact rules find
// it, on the body the collider belongs to. Valid for queries within the physics step or frame in which it
// is used (see platform/physics.h).
#pragma once

#include <vector>

#include "gameplay/aim_path.h"

namespace engine {
class Collider;
}

class StageSurroundings final : public aim::Surroundings {
 public:
  // What `shot` may meet: its ball's pass item and gravity decide.
  explicit StageSurroundings(const aim::Shot& shot = {});

  std::optional<aim::Obstacle> Cast(math::Vector3 origin, float radius, math::Vector3 direction,
                                    float reach) const override;
  bool Clear(math::Vector3 center, float radius) const override;

 private:
  struct Known {
    const engine::Collider* collider;
    Landmark* piece;
    bool moving;
    bool meets;  // a zone the line ends at; solids always count
  };
  // A line meets the same few pieces again and again: what each collider met is looked
  // up once per line (nothing is destroyed while a line is worked out).
  const Known& Look(const engine::Collider& collider) const;
  bool ZoneMeets(const Landmark* piece) const;

  // The box a moving piece's colliders sweep over its whole way, with the piece.
  struct Sweep {
    math::Vector3 lo, hi;
    Landmark* piece;
  };
  void GatherSweeps();
  std::optional<aim::Obstacle> FirstSweep(math::Vector3 origin, float radius, math::Vector3 unit, float reach) const;

  bool solids_;
  bool passItem_;
  bool gravity_;
  // The solids the ball touches before its launch: their contact began long ago, so no
  // contact rule fires while the ball stays on them, and they are bare geometry to it.
  std::vector<const engine::Collider*> touchedAtStart_;
  mutable std::vector<Known> known_;
  std::vector<Sweep> sweeps_;
};
