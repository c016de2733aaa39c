// What a piece makes of itself on its first frame.
#include "gameplay/piece_kinds.h"
#include "gameplay/stage_fixture.h"

namespace test {
namespace {

// Builds a stage around one piece of a given kind and checks the collider, rigid body and layer it
// has after its first frame. A case states what the stage supplies and what must be there
// afterwards: the zone kinds end as triggers on layer 5 without a body, the solid ones with a body
// on layer 0. The last test flies a ball into a piece of an unknown kind, which must be solid but
// follow no contact rule.
struct FirstFrameCase {
  const char* label;
  Landmark::TYPE kind;
  bool sceneBody;  // the stage gave the piece a rigid body
  bool sceneBodyKinematic;
  bool sceneCollider;  // the stage gave it a box collider
  // Expected after the first frame:
  bool trigger;
  bool body;
  bool kinematic;
  int layer;
};

class PieceFirstFrame : public StageTest, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(PieceFirstFrame, MakesItsPhysicsFitItsKind) {
  const FirstFrameCase& c = GetParam();
  StageBuilder s;
  s.Ball("A", {-8, 8, 0});
  s.Ball("B", {8, 8, 0});
  s.Piece("P", c.kind, {0, 0, 0}, {2, 2, 1});
  // The components are edited through a reference into the builder, so this must come before Play.
  json& components = s.ObjectOf("P")["components"];
  if (!c.sceneCollider) components.erase(components.begin());  // the box collider comes first
  if (c.sceneBody)
    components.push_back({{"type", "Rigidbody"}, {"isKinematic", c.sceneBodyKinematic}, {"useGravity", false}});
  Play(s);
  Steps();  // the body removal takes effect at the end of the first frame

  engine::GameObject* piece = Object("Pieces/P");
  ASSERT_NE(piece, nullptr);
  auto colliders = piece->GetComponents<engine::Collider>();
  // Exactly one collider: a missing box is added, and one from the stage is not doubled.
  ASSERT_EQ(colliders.size(), 1u);
  EXPECT_EQ(colliders[0]->isTrigger(), c.trigger);
  if (!c.sceneCollider) {
    EXPECT_NE(dynamic_cast<engine::BoxCollider*>(colliders[0]), nullptr);
  }
  auto* body = piece->GetComponent<engine::Rigidbody>();
  ASSERT_EQ(body != nullptr, c.body);
  if (body) {
    EXPECT_EQ(body->isKinematic(), c.kinematic);
    EXPECT_EQ(body->collisionDetectionMode(), engine::CollisionDetectionMode::ContinuousDynamic);
  }
  EXPECT_EQ(piece->layer(), c.layer);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PieceFirstFrame,
    ::testing::Values(
        FirstFrameCase{"VelocityLosesItsBody", Landmark::_Velocity, true, false, true, true, false, false, 5},
        FirstFrameCase{"WindGetsABox", Landmark::_Wind, false, false, false, true, false, false, 5},
        FirstFrameCase{"DieIsATrigger", Landmark::_DIE, false, false, true, true, false, false, 5},
        FirstFrameCase{"SizeChangeIsATrigger", Landmark::_SizeChange, false, false, true, true, false, false, 5},
        FirstFrameCase{"GameOverIsATrigger", Landmark::_GAMEOVER, true, true, true, true, false, false, 5},
        FirstFrameCase{"BounceGetsAKinematicBody", Landmark::_BOUNCE, false, false, true, false, true, true, 0},
        FirstFrameCase{"PlainGetsAKinematicBody", Landmark::_NONE, false, false, true, false, true, true, 0},
        FirstFrameCase{"OneWayGetsAKinematicBody", Landmark::_ONEWAY, false, false, true, false, true, true, 0},
        FirstFrameCase{"StickKeepsItsDynamicBody", Landmark::_STICK, true, false, true, false, true, false, 0},
        FirstFrameCase{"UnknownKindGetsAKinematicBody", static_cast<Landmark::TYPE>(piece_kinds::kKindCount), false,
                       false, true, false, true, true, 0},
        FirstFrameCase{"NegativeKindGetsAKinematicBody", static_cast<Landmark::TYPE>(-1), false, false, true, false,
                       true, true, 0}),
    ByLabel());

TEST_F(StageTest, APieceOfAnUnknownKindStopsABallWithoutAnyRule) {
  StageBuilder s;
  s.Ball("A", {-3, 0, 0});
  s.Ball("B", {8, 8, 0});
  s.Component("A", "PlayerFire")["iselasticity"] = true;
  s.Piece("Odd", static_cast<Landmark::TYPE>(piece_kinds::kKindCount), {0.5f, 0, 0}, {1, 12, 1});
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {5, 0, 0});
  Steps(60);
  EXPECT_LT(ball.transform().position().x, 0) << "solid";
  EXPECT_NEAR(Velocity(ball).x, 0, 1e-3f) << "no rebound, even for an elastic ball";
  for (const char* clip : {"_hit_none", "_hit_oneWay", "_pass_oneWay", "_hit_bounce", "_hit_stick"})
    EXPECT_EQ(Sounding(clip), 0) << clip;
  EXPECT_EQ(ActiveCopies("Bump"), 0);
  EXPECT_EQ(ball.transform().parent(), nullptr);
}

}  // namespace
}  // namespace test
