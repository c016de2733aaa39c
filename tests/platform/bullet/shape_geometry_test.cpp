// The closed-form sphere casts: hand-made cases for every kind of contact, and many random
// casts checked against Bullet's own (slower) sweep.
#include "platform/bullet/shape_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/bullet/bullet_sweep.h"
#include "support/table_rows.h"

namespace {

using engine::bullet::ShapeKind;
using engine::bullet::ShapeSize;
using engine::bullet::SweepSphere;
using engine::bullet::WorldShape;
using math::Quaternion;
using math::Vector3;

// The values go in the order kind, half extents, radius, half height, axis. Each helper leaves the
// parts its shape does not need at zero, with axis 1 as a filler.
ShapeSize BoxSize(Vector3 half) { return {ShapeKind::Box, half, 0, 0, 1}; }
ShapeSize SphereSize(float r) { return {ShapeKind::Sphere, {}, r, 0, 1}; }
// halfHeight covers the straight part without the caps, so radius 0.5 and half height 1 put the
// tip at 1.5. The axis is 0, 1 or 2 for x, y or z.
ShapeSize CapsuleSize(float r, float halfHeight, int axis) { return {ShapeKind::Capsule, {}, r, halfHeight, axis}; }

// The arguments are half extents, so this box runs from -1 to 1 and is 2 wide.
const WorldShape kUnitBox = engine::bullet::PlaceShape(BoxSize({1, 1, 1}), {}, {});
const float kRoot2 = std::sqrt(2.0f);

struct CastCase {
  const char* label;
  WorldShape shape;
  Vector3 origin;
  float radius;
  Vector3 dir;  // unit
  float maxDistance;
  bool hits;
  float distance = 0;
  Vector3 normal = {};
  Vector3 point = {};
};

void PrintTo(const CastCase& c, std::ostream* os) { *os << c.label; }

class ShapeCasts : public ::testing::TestWithParam<CastCase> {};

// Checks hit or miss first and stops there on a mismatch, since the later lines read through the
// optional.
TEST_P(ShapeCasts, FindTheFirstContact) {
  const CastCase& c = GetParam();
  auto hit = SweepSphere(c.shape, c.origin, c.radius, c.dir, c.maxDistance);
  ASSERT_EQ(hit.has_value(), c.hits);
  if (!c.hits) return;
  EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
  EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-5f);
  EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-5f);
  EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-5f);
  EXPECT_NEAR(hit->point.x, c.point.x, 1e-5f);
  EXPECT_NEAR(hit->point.y, c.point.y, 1e-5f);
  EXPECT_NEAR(hit->point.z, c.point.z, 1e-5f);
}

// Turned about z, so it shows an edge to a cast along x, at a distance of sqrt(2) from its centre
// instead of 1.
const WorldShape kTurnedBox = engine::bullet::PlaceShape(BoxSize({1, 1, 1}), {}, Quaternion::AngleAxis(45, {0, 0, 1}));
// Its surface crosses the x axis at 1 and 3.
const WorldShape kBall = engine::bullet::PlaceShape(SphereSize(1), {2, 0, 0}, {});
// Upright, with its sides at 0.5 from the axis and its tips at y = 1.5 and -1.5.
const WorldShape kPillar = engine::bullet::PlaceShape(CapsuleSize(0.5f, 1, 1), {}, {});

INSTANTIATE_TEST_SUITE_P(
    Table, ShapeCasts,
    ::testing::Values(
        CastCase{"FaceHeadOn", kUnitBox, {-5, 0, 0}, 0.5f, {1, 0, 0}, 10, true, 3.5f, {-1, 0, 0}, {-1, 0, 0}},
        CastCase{
            "FaceOffCentre", kUnitBox, {-5, 0.7f, 0.3f}, 0.5f, {1, 0, 0}, 10, true, 3.5f, {-1, 0, 0}, {-1, 0.7f, 0.3f}},
        CastCase{"PassesAbove", kUnitBox, {-5, 1.6f, 0}, 0.5f, {1, 0, 0}, 10, false},
        CastCase{"TooShort", kUnitBox, {-5, 0, 0}, 0.5f, {1, 0, 0}, 3.4f, false},
        CastCase{"JustLongEnough", kUnitBox, {-5, 0, 0}, 0.5f, {1, 0, 0}, 3.5f, true, 3.5f, {-1, 0, 0}, {-1, 0, 0}},
        CastCase{"Edge",
                 kUnitBox,
                 {-5, -5, 0},
                 0.5f,
                 {1 / kRoot2, 1 / kRoot2, 0},
                 10,
                 true,
                 4 * kRoot2 - 0.5f,
                 {-1 / kRoot2, -1 / kRoot2, 0},
                 {-1, -1, 0}},
        // Beside the face but within the sphere's reach of the edge: the rounding, not the face.
        CastCase{"EdgeRoundingFromTheSide",
                 kUnitBox,
                 {-5, 1.3f, 0},
                 0.5f,
                 {1, 0, 0},
                 10,
                 true,
                 4 - 0.4f,
                 {-0.8f, 0.6f, 0},
                 {-1, 1, 0}},
        CastCase{"Corner",
                 kUnitBox,
                 {-5, -5, -5},
                 0.5f,
                 {1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f), 1 / std::sqrt(3.0f)},
                 20,
                 true,
                 4 * std::sqrt(3.0f) - 0.5f,
                 {-1 / std::sqrt(3.0f), -1 / std::sqrt(3.0f), -1 / std::sqrt(3.0f)},
                 {-1, -1, -1}},
        CastCase{"TurnedBoxShowsItsEdge",
                 kTurnedBox,
                 {-5, 0, 0},
                 0.5f,
                 {1, 0, 0},
                 10,
                 true,
                 5 - kRoot2 - 0.5f,
                 {-1, 0, 0},
                 {-kRoot2, 0, 0}},
        CastCase{"RayIsRadiusZero", kUnitBox, {0, 5, 0}, 0, {0, -1, 0}, 10, true, 4, {0, 1, 0}, {0, 1, 0}},
        // Starts: inside, overlapping, within the touch tolerance, touching, leaving.
        CastCase{"StartsInside", kUnitBox, {0, 0, 0}, 0.5f, {1, 0, 0}, 10, false},
        CastCase{"StartsOverlapping", kUnitBox, {-1.4f, 0, 0}, 0.5f, {1, 0, 0}, 10, false},
        CastCase{"StartsOverlappingMovingOut", kUnitBox, {-1.4f, 0, 0}, 0.5f, {-1, 0, 0}, 10, false},
        CastCase{
            "StartsTouchingMovingIn", kUnitBox, {-1.5f, 0, 0}, 0.5f, {1, 0, 0}, 10, true, 0, {-1, 0, 0}, {-1, 0, 0}},
        CastCase{"StartsWithinToleranceMovingIn",
                 kUnitBox,
                 {-1.49995f, 0, 0},
                 0.5f,
                 {1, 0, 0},
                 10,
                 true,
                 0,
                 {-1, 0, 0},
                 {-1, 0, 0}},
        CastCase{"StartsTouchingMovingAway", kUnitBox, {-1.5f, 0, 0}, 0.5f, {-1, 0, 0}, 10, false},
        CastCase{"StartsTouchingSliding", kUnitBox, {-1.5f, 0, 0}, 0.5f, {0, 1, 0}, 10, false},
        CastCase{"SphereHeadOn", kBall, {-3, 0, 0}, 0.5f, {1, 0, 0}, 10, true, 3.5f, {-1, 0, 0}, {1, 0, 0}},
        CastCase{"SphereOffCentre",
                 kBall,
                 {-3, 1, 0},
                 0.5f,
                 {1, 0, 0},
                 10,
                 true,
                 5 - std::sqrt(1.5f * 1.5f - 1.0f),
                 {-std::sqrt(1.5f * 1.5f - 1) / 1.5f, 1 / 1.5f, 0},
                 {2 - std::sqrt(1.5f * 1.5f - 1) / 1.5f, 1 / 1.5f, 0}},
        CastCase{"SphereMissed", kBall, {-3, 1.6f, 0}, 0.5f, {1, 0, 0}, 10, false},
        CastCase{"SphereStartsOverlapping", kBall, {0.7f, 0, 0}, 0.5f, {1, 0, 0}, 10, false},
        CastCase{"CapsuleSide", kPillar, {-5, 0.5f, 0}, 0.5f, {1, 0, 0}, 10, true, 4, {-1, 0, 0}, {-0.5f, 0.5f, 0}},
        CastCase{"CapsuleCap", kPillar, {0, 5, 0}, 0.5f, {0, -1, 0}, 10, true, 3, {0, 1, 0}, {0, 1.5f, 0}},
        CastCase{"CapsuleStartsOverlapping", kPillar, {-0.8f, 0, 0}, 0.5f, {1, 0, 0}, 10, false}),
    test::ByLabel());

// The distance is negative inside, measured to the nearest face, and straight-line outside: {2, 2,
// 1} is 1 beyond two faces, hence sqrt(2). ClosestPoint clamps a point to the box and returns an
// inner point as it is.
TEST(ShapeGeometry, SignedDistanceAndClosestPoint) {
  EXPECT_FLOAT_EQ(engine::bullet::SignedDistance(kUnitBox, {3, 0, 0}), 2);
  EXPECT_FLOAT_EQ(engine::bullet::SignedDistance(kUnitBox, {0.5f, 0, 0}), -0.5f);
  EXPECT_FLOAT_EQ(engine::bullet::SignedDistance(kUnitBox, {2, 2, 1}), kRoot2);
  EXPECT_EQ(engine::bullet::ClosestPoint(kUnitBox, {3, 0.5f, -4}), (Vector3{1, 0.5f, -1}));
  EXPECT_EQ(engine::bullet::ClosestPoint(kUnitBox, {0.2f, 0.3f, 0.4f}), (Vector3{0.2f, 0.3f, 0.4f}));
  // The tip is at 1 + 0.5 = 1.5, which leaves 1.5 up to y = 3.
  EXPECT_FLOAT_EQ(engine::bullet::SignedDistance(kPillar, {0, 3, 0}), 1.5f);
  Vector3 onBall = engine::bullet::ClosestPoint(kBall, {2, 5, 0});
  EXPECT_NEAR(onBall.y, 1, 1e-6f);
}

// Random casts against random shapes, compared with Bullet's sweep. Casts that start near
// a surface or only graze a shape are left out: there the iterative sweep's tolerance, not
// ours, decides.
TEST(ShapeGeometry, AgreesWithBulletOnRandomCasts) {
  // The fixed seed makes a failing cast number repeatable with the same build. The distributions,
  // and the order in which function arguments draw from the generator, are not fixed by the
  // language, so another toolchain may produce other casts.
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> unit(-1, 1), size(0.1f, 1.5f), angle(0, 360);
  // Draws again when the vector is short, because normalizing one close to zero would divide by
  // almost nothing.
  auto randomDir = [&] {
    for (;;) {
      Vector3 v{unit(rng), unit(rng), unit(rng)};
      if (v.Magnitude() > 0.2f) return v.Normalized();
    }
  };
  int compared = 0, hits = 0;
  for (int i = 0; i < 3000; ++i) {
    ShapeSize s;
    // Takes box, sphere and capsule in turn, a third of the casts each.
    switch (i % 3) {
      case 0:
        s = BoxSize({size(rng), size(rng), size(rng)});
        break;
      case 1:
        s = SphereSize(size(rng));
        break;
      default:
        // Spreads the capsules over the axes: odd casts stand along y, even ones lie along x when
        // i is a multiple of 5 and along z otherwise. For example, 5 gives y, 20 gives x and 8
        // gives z.
        s = CapsuleSize(size(rng) * 0.5f, size(rng), i % 2 ? 1 : (i % 5 == 0 ? 0 : 2));
        break;
    }
    Quaternion turn = Quaternion::AngleAxis(angle(rng), randomDir());
    WorldShape shape = engine::bullet::PlaceShape(s, {unit(rng), unit(rng), unit(rng)}, turn);
    // Near and far starts: near ones begin beside edges and corners of the grown shape.
    Vector3 origin = randomDir() * (i % 2 ? 4.0f : 1.2f + size(rng));
    // Aim roughly at the shape so that about half the casts hit.
    Vector3 dir = ((shape.center - origin).Normalized() + randomDir() * 0.4f).Normalized();
    float radius = size(rng) * 0.5f;
    // Drops starts with a gap below 0.05. The widened sphere tried next grows by at most 0.025, so
    // it still starts clear of the shape.
    if (engine::bullet::SignedDistance(shape, origin) - radius < 0.05f) continue;
    // A cast is kept when a slightly larger and a slightly smaller sphere agree on hit or miss.
    // For radius 0.5 these are 0.52 and 0.48; if they disagree, the path passes within a hair of
    // the outline.
    bool bigger = SweepSphere(shape, origin, radius * 1.02f + 0.01f, dir, 10).has_value();
    bool smaller = SweepSphere(shape, origin, radius * 0.98f - 0.01f, dir, 10).has_value();
    if (bigger != smaller) continue;  // grazing

    // A new scene for each cast, so that Bullet sees this one shape and none from earlier rounds.
    test::BulletSweepScene scene;
    scene.Add(shape);
    auto ours = SweepSphere(shape, origin, radius, dir, 10);
    auto theirs = scene.Cast(origin, radius, dir, 10);
    ++compared;
    ASSERT_EQ(ours.has_value(), theirs.has_value()) << "cast " << i;
    if (!ours) continue;
    ++hits;
    // Bullet's iterative sweep stops once the gap is below a few thousandths; along the
    // cast that gap grows as the incidence gets flatter.
    float incidence = std::max(std::fabs(math::Dot(dir, ours->normal)), 0.05f);
    // Head on the tolerance is 0.005, at an incidence of 0.25 it is 0.02, and the floor of 0.05
    // above stops it at 0.1.
    EXPECT_NEAR(ours->distance, theirs->distance, 5e-3f / incidence) << "cast " << i;
    // Allows the two normals to differ by about 8 degrees.
    EXPECT_GT(math::Dot(ours->normal, theirs->normal), 0.99f) << "cast " << i;
    // Ours is exact: the sphere touches there and nowhere before.
    Vector3 centre = origin + dir * ours->distance;
    // These four checks need no second opinion from Bullet: the sphere touches at the reported
    // distance, is clear 0.01 earlier, and the point lies both on the shape and one radius from
    // the centre.
    EXPECT_NEAR(engine::bullet::SignedDistance(shape, centre) - radius, 0, 1e-4f) << "cast " << i;
    EXPECT_GT(engine::bullet::SignedDistance(shape, centre - dir * 0.01f) - radius, 0) << "cast " << i;
    EXPECT_NEAR(engine::bullet::SignedDistance(shape, ours->point), 0, 1e-4f) << "cast " << i;
    EXPECT_NEAR((centre - ours->point).Magnitude(), radius, 1e-4f) << "cast " << i;
  }
  // Guards the test itself. If the filters above dropped nearly everything, or hardly any cast
  // hit, the loop would pass without having proved much.
  EXPECT_GT(compared, 1000);
  EXPECT_GT(hits, compared / 4);
}

}  // namespace
