// The path the aim line draws: a short simulation from the ball along its aim, in steps of
// fixed length, that imitates the contact rules where a step meets a piece (rebound, slide
// along a wall, creep through an open one-way wall, stop at sticky and deadly pieces) and
// ends where the ball meets what it cannot foresee (wind, a pickup, a piece that moves).
// A falling line gains its speed physics step by physics step, as the ball does. Kept apart
// from the line behaviour so the same walk can run against any world that answers sphere
// casts.
#pragma once

#include <optional>
#include <vector>

#include "gameplay/Landmark.h"
#include "platform/math.h"

namespace aim {

using math::Vector3;

// At most this many steps, so at most one point more.
inline constexpr int kMaxSteps = 999;
// The radius a ball starts with; a shot casts with its own ball's (later size changes of the
// ball are not followed).
inline constexpr float kCastRadius = 0.43f;
// How far a step creeps into an open one-way wall.
inline constexpr float kCreepStep = 0.01f;

// What a step's cast met.
struct Obstacle {
  float distance;         // how far the sphere's centre travelled before touching
  Vector3 normal;         // unit, from the surface toward the sphere
  const Landmark* piece;  // null for geometry without a piece
  bool moving = false;    // the piece moves: where the ball will meet it is not known now
  // How far the centre travels before the ball's whole sphere touches, when the cast met
  // the piece with a smaller one; below 0: at `distance`.
  float touch = -1;
};

// How a line ended.
enum class Ending {
  Reach,       // its length or its step cap
  Stop,        // where the ball stops or dies
  Unforeseen,  // at something that changes the flight in a way the line does not follow
};

// The solid pieces the line can meet (only those on the layer the rule casts at).
class Surroundings {
 public:
  virtual ~Surroundings() = default;
  // The first obstacle met by a sphere of `radius` moved from `origin` along `direction`
  // (not unit; zero meets nothing) for at most `reach`. A collider the sphere overlaps at
  // its start is never met.
  virtual std::optional<Obstacle> Cast(Vector3 origin, float radius, Vector3 direction, float reach) const = 0;
  // True only when no collider that Cast could meet touches the sphere.
  virtual bool Clear(Vector3 center, float radius) const = 0;
};

struct Shot {
  Vector3 start;
  // The launch velocity, units per second.
  Vector3 velocity;
  bool gravity = false;
  Vector3 g;                   // acceleration of gravity, when `gravity`
  bool elastic = false;        // the ball rebounds from plain walls
  bool passItem = false;       // the ball breaks every piece (the world then reports none)
  float limit = 0;             // the summed length past which the line ends
  float segmentScale = 0.1f;   // length of one step, and reach of its cast
  float radius = kCastRadius;  // of the sphere every step casts: the ball's
  float physicsStep = 0.02f;   // a falling ball gains g x this once per physics step
};

// How the walk asks its questions. Both give the same points: StepByStep casts once per
// step; LookAhead proves whole stretches free first (one long cast on a straight stretch,
// one overlap test around a stretch that curves) and casts step by step only next to what
// it may meet.
enum class Strategy { StepByStep, LookAhead };

// Fills `points` with the line, its first point at `shot.start`.
Ending Simulate(const Shot& shot, const Surroundings& world, std::vector<Vector3>& points,
                Strategy strategy = Strategy::LookAhead);

}  // namespace aim
