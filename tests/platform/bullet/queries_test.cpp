// Sphere casts and overlaps through the game's functions: what they find, what they leave
// out (start overlaps, other layers, triggers) and when they see changes.
#include <cmath>

#include "platform/bullet/physics_fixture.h"
#include "support/table_rows.h"

namespace test {
namespace {

using engine::QueryTriggerInteraction;
namespace physics = engine::physics;

// wall: box at x = 5 (faces at 4.5 and 5.5); zone: trigger box at x = 2; high: box on
// layer 8 above; low: box on "Ignore Raycast" below; ball: static sphere at x = -5.
class Queries : public PhysicsTest {
 protected:
  // Creation order matters here, because the overlap test expects "wall" before "zone". The
  // closing step is needed as well, since colliders become visible to queries after the next step,
  // so without it the first cast of each test would find nothing.
  Queries() {
    // Four units high and deep, so the top edge facing the casts is at x = 4.5, y = 2, which the
    // "Edge" row aims at.
    Box("wall", {5, 0, 0}, {1, 4, 4});
    Zone("zone", {2, 0, 0}, {1, 1, 1});
    Box("high", {0, 5, 0}, {1, 1, 1}).SetLayer(8);
    Box("low", {0, -5, 0}, {1, 1, 1}).SetLayer(engine::layers::kIgnoreRaycast);
    StaticSphere("ball", {-5, 0, 0}, 1);
    Steps(1);
  }
};

struct CastCase {
  const char* label;
  Vector3 origin;
  float radius;
  Vector3 direction;
  float maxDistance;
  // Bit n stands for layer n, so 1 << 8 lets through layer 8 and nothing else.
  int mask;
  QueryTriggerInteraction triggers;
  // Decides the result when triggers is UseGlobal; Ignore and Collide override it.
  bool globalHitsTriggers;
  const char* expected;  // "" for no hit
  float distance;
};
void PrintTo(const CastCase& c, std::ostream* os) { *os << c.label; }

class QueryCasts : public Queries, public ::testing::WithParamInterface<CastCase> {};

// Runs one row against the scene built by Queries, then checks that distance, point and normal
// describe one and the same contact.
TEST_P(QueryCasts, FindTheFirstColliderTheyMayReport) {
  const CastCase& c = GetParam();
  // Set from the row each time, so no row depends on the default or on what another row chose.
  physics::SetQueriesHitTriggers(c.globalHitsTriggers);
  auto hit = physics::SphereCast(c.origin, c.radius, c.direction, c.maxDistance, c.mask, c.triggers);
  // A miss has to end here, because the checks below read through the optional.
  if (std::string(c.expected).empty()) {
    EXPECT_FALSE(hit.has_value()) << (hit ? hit->collider->gameObject().name() : "");
    return;
  }
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider->gameObject().name(), c.expected);
  EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  // The normal points back at the sphere, and the point is where it touches.
  Vector3 centre = c.origin + c.direction.Normalized() * hit->distance;
  // The distance is measured along the normalized direction. With {7, 0, 0} it is still 4, so the
  // centre has to be rebuilt from the unit vector.
  EXPECT_NEAR((centre - hit->point).Magnitude(), c.radius, 1e-4f);
  // The dot product of two unit vectors is 1 when they point the same way, so a flipped normal
  // would give -1 and fail.
  EXPECT_NEAR(math::Dot((centre - hit->point).Normalized(), hit->normal), 1, 1e-4f);
}

constexpr int kAll = physics::kAllLayers;
constexpr int kDefault = physics::kDefaultRaycastLayers;
constexpr auto kGlobal = QueryTriggerInteraction::UseGlobal;
constexpr auto kNoTriggers = QueryTriggerInteraction::Ignore;
constexpr auto kTriggers = QueryTriggerInteraction::Collide;
constexpr float kFar = physics::kInfinity;

INSTANTIATE_TEST_SUITE_P(
    Table, QueryCasts,
    ::testing::Values(
        CastCase{"TriggersByDefault", {0, 0, 0}, 0.5f, {1, 0, 0}, kFar, kDefault, kGlobal, true, "zone", 1},
        CastCase{"TriggersLeftOut", {0, 0, 0}, 0.5f, {1, 0, 0}, kFar, kDefault, kNoTriggers, true, "wall", 4},
        CastCase{"GlobalRuleOff", {0, 0, 0}, 0.5f, {1, 0, 0}, kFar, kDefault, kGlobal, false, "wall", 4},
        CastCase{"CollideBeatsGlobalRule", {0, 0, 0}, 0.5f, {1, 0, 0}, kFar, kDefault, kTriggers, false, "zone", 1},
        CastCase{"DirectionNeedNotBeUnit", {0, 0, 0}, 0.5f, {7, 0, 0}, kFar, kDefault, kNoTriggers, true, "wall", 4},
        CastCase{"TooShort", {0, 0, 0}, 0.5f, {1, 0, 0}, 3.9f, kDefault, kNoTriggers, true, "", 0},
        CastCase{"OtherLayerOnly", {0, 0, 0}, 0.5f, {0, 1, 0}, kFar, 1 << 8, kGlobal, true, "high", 4},
        CastCase{"MaskLeavesTheWallOut", {0, 0, 0}, 0.5f, {1, 0, 0}, kFar, 1 << 8, kNoTriggers, true, "", 0},
        CastCase{"DefaultMaskSkipsIgnoreRaycast", {0, 0, 0}, 0.5f, {0, -1, 0}, kFar, kDefault, kGlobal, true, "", 0},
        CastCase{"AllLayersFindIt", {0, 0, 0}, 0.5f, {0, -1, 0}, kFar, kAll, kGlobal, true, "low", 4},
        CastCase{"StartInsideTheWallPassesOut", {5, 0, 0}, 0.3f, {1, 0, 0}, kFar, kAll, kGlobal, true, "", 0},
        CastCase{
            "StartInsideTheZoneFindsTheWall", {2, 0, 0}, 0.3f, {1, 0, 0}, kFar, kAll, kTriggers, true, "wall", 2.2f},
        CastCase{"TouchingStartMovingIn", {4, 0, 0}, 0.5f, {1, 0, 0}, kFar, kAll, kNoTriggers, true, "wall", 0},
        CastCase{"TouchingStartMovingAway", {4, 0, 0}, 0.5f, {-1, 0, 0}, 0.4f, kAll, kNoTriggers, true, "", 0},
        // Towards the wall's top edge at (4.5, 2): the rounding is met where the centre
        // reaches (4, 2).
        CastCase{"Edge", {3, 3, 0}, 0.5f, {1, -1, 0}, kFar, kAll, kNoTriggers, true, "wall", std::sqrt(2.0f)},
        CastCase{"Sphere",
                 {0, 0.5f, 0},
                 0.5f,
                 {-1, 0, 0},
                 kFar,
                 kAll,
                 kGlobal,
                 true,
                 "ball",
                 5 - std::sqrt(1.5f * 1.5f - 0.25f)},
        CastCase{"ZeroDirectionFindsNothing", {3.9f, 0, 0}, 0.5f, {0, 0, 0}, kFar, kAll, kGlobal, true, "", 0},
        CastCase{"NegativeDistanceFindsNothing", {0, 0, 0}, 0.5f, {1, 0, 0}, -1, kAll, kGlobal, true, "", 0}),
    test::ByLabel());

// Touching counts as overlapping: the sphere at 3.5 with radius 1 spans 2.5 to 4.5, which just
// meets the zone's far face and the wall's near face.
TEST_F(Queries, OverlapSphereFindsWhatOverlapsOrTouchesInCreationOrder) {
  // Reduces the result to names but keeps its order, so the comparisons check the order too.
  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject().name());
    return out;
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(names(physics::OverlapSphere({3.5f, 0, 0}, 1)), (Names{"wall", "zone"}));
  EXPECT_EQ(names(physics::OverlapSphere({3.5f, 0, 0}, 1, physics::kAllLayers, QueryTriggerInteraction::Ignore)),
            (Names{"wall"}));
  // Spans 3.1 to 3.9, inside the gap between zone and wall.
  EXPECT_EQ(names(physics::OverlapSphere({3.5f, 0, 0}, 0.4f)), (Names{}));
  // Reaches up to 4.5, the underside of "high". The zone lies within the radius too, but the mask
  // drops it.
  EXPECT_EQ(names(physics::OverlapSphere({0, 0, 0}, 4.5f, 1 << 8)), (Names{"high"}));
  EXPECT_EQ(names(physics::OverlapSphere({-3, 0, 0}, 1)), (Names{"ball"}));  // touching
  EXPECT_EQ(names(physics::OverlapSphere({0, 0, 0}, 0.2f)), (Names{}));
}

// Follows one cast along +x while the scene changes, asking before and after each step to pin down
// when a change becomes visible.
TEST_F(Queries, ChangesAreSeenAfterTheNextStepDisablingAndLayersAtOnce) {
  // The same cast each time, with triggers ignored so that the zone does not hide what is behind
  // it. A miss gives an empty name.
  auto first = [] {
    auto hit =
        physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 20, physics::kAllLayers, QueryTriggerInteraction::Ignore);
    return hit ? hit->collider->gameObject().name() : std::string();
  };
  ASSERT_EQ(first(), "wall");
  // Its near face is at 2.75, ahead of the wall's at 4.5, so it becomes the first hit as soon as
  // queries know it.
  GameObject& fresh = Box("fresh", {3, 0, 0}, {0.5f, 1, 1});
  EXPECT_EQ(first(), "wall");
  Steps(1);
  EXPECT_EQ(first(), "fresh");

  // Moving a collider leaves it at its old place for queries until a step has run.
  fresh.transform().SetPosition({3, 3, 0});
  EXPECT_EQ(first(), "fresh");
  Steps(1);
  EXPECT_EQ(first(), "wall");

  // Starts below the path of the cast and is moved into it afterwards, which checks the same delay
  // for an object with a Rigidbody.
  Rigidbody& piece = Piece("piece", {3, -3, 0}, {0.5f, 1, 1});
  Steps(1);
  piece.transform().SetPosition({3.5f, 0, 0});
  EXPECT_EQ(first(), "wall");
  Steps(1);
  EXPECT_EQ(first(), "piece");

  // No step follows the layer change, so the next cast must already respect it. Its mask of 1 lets
  // through layer 0 alone and passes the piece by.
  piece.gameObject().SetLayer(8);
  EXPECT_EQ(physics::SphereCast({0, 0, 0}, 0.5f, {1, 0, 0}, 20, 1, QueryTriggerInteraction::Ignore)
                ->collider->gameObject()
                .name(),
            "wall");
  // The cast in first() takes all layers, so the piece on layer 8 would still be hit; its absence
  // comes from the disabling alone.
  piece.gameObject().GetComponent<engine::BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(first(), "wall");
}

// The expected distance is worked out from the transform after the step, so the test holds for any
// step length and checks that query and transform agree.
TEST_F(Queries, MovingBodiesAreSeenWhereTheStepLeftThem) {
  Rigidbody& mover = Ball("mover", {0, 0, 3}, 0.5f, {0, 0, -10});
  Steps(1);
  auto hit = physics::SphereCast({0, 0, 0}, 0.1f, {0, 0, 1}, 10, physics::kAllLayers);
  ASSERT_TRUE(hit.has_value());
  // 0.6 is the two radii together, 0.5 for the ball and 0.1 for the cast sphere.
  EXPECT_NEAR(hit->distance, mover.transform().position().z - 0.6f, 1e-4f);
}

TEST_F(PhysicsTest, WithoutAWorldQueriesFindNothing) {
  engine::Engine bare;  // the current engine now, and it has no physics world
  // A collider does exist in this engine, so the empty results come from the missing world and not
  // from an empty scene.
  bare.CreateObject("wall").AddComponent<engine::BoxCollider>();
  bare.Frame(0.02f);
  EXPECT_FALSE(physics::SphereCast({-3, 0, 0}, 0.5f, {1, 0, 0}).has_value());
  EXPECT_TRUE(physics::OverlapSphere({0, 0, 0}, 1).empty());
  // The settings still answer without a world, with the values expected here.
  EXPECT_EQ(physics::gravity(), (Vector3{0, -9.81f, 0}));
  EXPECT_TRUE(physics::queriesHitTriggers());
}

// No step runs after the turn, so the result must come from the current transform and not from the
// physics world.
TEST_F(PhysicsTest, ClosestPointFollowsTheTransformAsItIsNow) {
  GameObject& box = Box("box", {2, 0, 0}, {2, 2, 2});
  box.transform().SetLocalEulerAngles({0, 0, 45});
  auto& collider = *box.GetComponent<engine::BoxCollider>();
  Vector3 p = collider.ClosestPoint({-2, 0, 0});
  // Turned by 45 degrees, the box points an edge at the query. Its half diagonal is sqrt(2), so
  // that edge is at 2 - 1.414 = 0.586.
  EXPECT_NEAR(p.x, 2 - std::sqrt(2.0f), 1e-5f);
  EXPECT_NEAR(p.y, 0, 1e-5f);
  // A point inside the box comes back unchanged rather than being pushed to the surface.
  EXPECT_EQ(collider.ClosestPoint({2.1f, 0.2f, 0}), (Vector3{2.1f, 0.2f, 0}));
}

}  // namespace
}  // namespace test
