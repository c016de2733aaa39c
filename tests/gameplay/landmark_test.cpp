// What a piece makes of itself on its first frame.
#include "gameplay/stage_fixture.h"

namespace test {
namespace {

struct FirstFrameCase {
  const char* label;
  Landmark::TYPE kind;
  bool sceneBody;          // the stage gave the piece a rigid body
  bool sceneBodyKinematic;
  bool sceneCollider;      // the stage gave it a box collider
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
  json& components = s.ObjectOf("P")["components"];
  if (!c.sceneCollider) components.erase(components.begin());  // the box collider comes first
  if (c.sceneBody) components.push_back({{"type", "Rigidbody"}, {"isKinematic", c.sceneBodyKinematic}, {"useGravity", false}});
  Play(s);
  Steps();  // the body removal takes effect at the end of the first frame

  engine::GameObject* piece = Object("Pieces/P");
  ASSERT_NE(piece, nullptr);
  auto colliders = piece->GetComponents<engine::Collider>();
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
        FirstFrameCase{"StickKeepsItsDynamicBody", Landmark::_STICK, true, false, true, false, true, false, 0}),
    ByLabel());

// Stage files may not hold unknown kinds; a piece made while playing still gets a body.
TEST_F(StageTest, APieceOfAnUnknownKindIsMadeSolid) {
  StageBuilder s;
  s.Ball("A", {-8, 8, 0});
  s.Ball("B", {8, 8, 0});
  Play(s);
  engine::GameObject& odd = game.engine().CreateObject("Odd", stage);
  odd.AddComponent<engine::BoxCollider>();
  odd.AddComponent<Landmark>().mTYPE = static_cast<Landmark::TYPE>(-1);
  Steps();
  auto* body = odd.GetComponent<engine::Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(odd.GetComponent<engine::Collider>()->isTrigger());
  EXPECT_EQ(odd.layer(), 0);
}

}  // namespace
}  // namespace test
