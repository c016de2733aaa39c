// Exact geometry of the three collider shapes in world space: signed distances, closest
// points and sphere sweeps in closed form. Queries and continuous detection use these
// instead of Bullet's iterative sweeps, which are slower and report spheres that start
// inside a shape as hits at distance 0.
#pragma once

#include <optional>

#include "platform/math.h"

namespace engine::bullet {

using math::Quaternion;
using math::Vector3;

// A sphere closer to a surface than this (either side) touches it.
inline constexpr float kTouchTolerance = 1e-4f;

enum class ShapeKind { Box, Sphere, Capsule };

// Sizes after scaling. Boxes use halfExtents; spheres radius; capsules radius and
// halfHeight (half the length of the inner segment) along local axis `axis`.
struct ShapeSize {
  ShapeKind kind = ShapeKind::Box;
  Vector3 halfExtents;
  float radius = 0;
  float halfHeight = 0;
  int axis = 1;
  bool operator==(const ShapeSize&) const = default;
};

struct Aabb {
  Vector3 min, max;
};
// A shape placed in the world.
struct WorldShape {
  ShapeSize size;
  Vector3 center;
  Vector3 axes[3];  // the shape's local x, y, z in world space (unit)
  Aabb bounds;
};

WorldShape PlaceShape(const ShapeSize& size, Vector3 center, Quaternion rotation);

// Distance from p to the surface, negative inside.
float SignedDistance(const WorldShape& s, Vector3 p);
// The surface point nearest to p, or p itself when it lies inside.
Vector3 ClosestPoint(const WorldShape& s, Vector3 p);

struct SweepHit {
  float distance;  // along the unit direction
  Vector3 point;   // on the shape's surface
  Vector3 normal;  // unit, from the shape toward the sphere
};

// The first contact of a sphere of `radius` moving from `origin` along the unit `dir` for
// up to `maxDistance`. Nothing when the sphere starts overlapping the shape by more than
// kTouchTolerance; distance 0 when it starts touching and moves inward.
std::optional<SweepHit> SweepSphere(const WorldShape& s, Vector3 origin, float radius, Vector3 dir, float maxDistance);

// The box around a moving sphere.
Aabb SweptSphereBounds(Vector3 origin, float radius, Vector3 dir, float maxDistance);

}  // namespace engine::bullet
