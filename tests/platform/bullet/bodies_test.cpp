// Rigid bodies under the game's handling: ignored pairs, kinematic pieces that push and
// carry balls, fast balls against thin walls, pieces rebuilt at run time, teleports and
// gravity.
#include <cmath>

#include "platform/bullet/physics_fixture.h"

namespace test {
namespace {

using engine::BoxCollider;
using engine::CollisionDetectionMode;
using engine::RigidbodyConstraints;
using engine::SphereCollider;
namespace physics = engine::physics;

Collider& ColliderOf(GameObject& go) { return *go.GetComponent<Collider>(); }
Collider& ColliderOf(Rigidbody& rb) { return *rb.gameObject().GetComponent<Collider>(); }

// ---------------------------------------------------------------------------------------
// Ignored pairs

TEST_F(PhysicsTest, IgnoringAPairThatTouchesFreesItAtTheNextStep) {
  GameObject& wall = Box("wall", {3, 0, 0}, {0.4f, 4, 4});
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.43f, {4, 0, 0});
  ContactLog& log = Watch(ball.gameObject());
  Steps(40);
  const float resting = ball.transform().position().x;
  ASSERT_NEAR(resting, 3 - 0.2f - 0.43f, 0.07f);
  ASSERT_EQ(log.Count("CollisionEnter"), 1);

  physics::IgnoreCollision(ColliderOf(ball), ColliderOf(wall));
  EXPECT_TRUE(physics::GetIgnoreCollision(ColliderOf(wall), ColliderOf(ball)));
  ball.SetVelocity({4, 0, 0});
  Steps(1);
  EXPECT_NEAR(ball.transform().position().x, resting + 0.08f, 1e-4f);
  Steps(20);
  EXPECT_GT(ball.transform().position().x, 3 + 0.2f + 0.43f);
  EXPECT_EQ(log.Count("CollisionEnter"), 1);

  // Restored: the far side stops it again.
  physics::IgnoreCollision(ColliderOf(ball), ColliderOf(wall), false);
  ball.SetVelocity({-4, 0, 0});
  Steps(40);
  EXPECT_NEAR(ball.transform().position().x, 3 + 0.2f + 0.43f, 0.07f);
  EXPECT_EQ(log.Count("CollisionEnter"), 2);
}

TEST_F(PhysicsTest, IgnoringOneChildOfACompoundLeavesTheOthersSolid) {
  GameObject& piece = engine.CreateObject("piece");
  piece.transform().SetPosition({3, 0, 0});
  piece.AddComponent<Rigidbody>().SetKinematic(true);
  auto block = [&](const char* name, float y) -> GameObject& {
    GameObject& go = engine.CreateObject(name);
    go.transform().SetParent(&piece.transform(), false);
    go.transform().SetLocalPosition({0, y, 0});
    go.AddComponent<BoxCollider>().SetSize({0.4f, 1, 1});
    return go;
  };
  GameObject& lower = block("lower", -1);
  block("upper", 1);
  Rigidbody& low = Ball("low", {0, -1, 0}, 0.3f, {4, 0, 0});
  Rigidbody& high = Ball("high", {0, 1, 0}, 0.3f, {4, 0, 0});
  physics::IgnoreCollision(ColliderOf(low), ColliderOf(lower));
  Steps(60);
  EXPECT_GT(low.transform().position().x, 4);
  EXPECT_NEAR(high.transform().position().x, 3 - 0.2f - 0.3f, 0.07f);
}

TEST_F(PhysicsTest, AnIgnoredTriggerPairEnds) {
  GameObject& zone = Zone("zone", {0, 0, 0}, {2, 2, 2});
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.5f, {});
  ContactLog& log = Watch(ball.gameObject());
  Steps(3);
  physics::IgnoreCollision(ColliderOf(ball), ColliderOf(zone));
  Steps(3);
  EXPECT_EQ(log.Count("TriggerEnter"), 1);
  EXPECT_EQ(log.Count("TriggerExit"), 1);
  EXPECT_EQ(log.First("TriggerExit"), 4u);
  EXPECT_EQ(log.Count("TriggerStay"), 2);
}

// ---------------------------------------------------------------------------------------
// Kinematic pieces

// Turns its object about the world y axis, as the game's rotators do, in Update.
class Turner : public engine::Behaviour {
 public:
  float degreesPerSecond = 10;
  void Update() override { transform().RotateAround(Vector3::Up(), degreesPerSecond * engine::time::deltaTime()); }
};

TEST_F(PhysicsTest, ASlowKinematicRotatorPushesABallAtItsOwnSpeed) {
  // An arm 4 long and 0.2 thick turning at 10°/s (0.2° per step) meets a ball ahead of it.
  GameObject& pivot = engine.CreateObject("pivot");
  pivot.AddComponent<Rigidbody>().SetKinematic(true);
  pivot.AddComponent<Turner>();
  GameObject& arm = engine.CreateObject("arm");
  arm.transform().SetParent(&pivot.transform(), false);
  arm.transform().SetLocalPosition({2, 0, 0});
  arm.AddComponent<BoxCollider>().SetSize({4, 1, 0.2f});
  Rigidbody& ball = Ball("ball", {1.5f, 0, -0.6f}, 0.2f, {});

  const float omega = 10 * math::kDeg2Rad;
  Steps(90);  // contact after about 1.1 s of turning
  for (int i = 0; i < 100; ++i) {
    // Where the step begins, in the arm's frame: along the arm, and off its front face.
    Vector3 local = pivot.transform().InverseTransformPoint(ball.transform().position());
    Vector3 across = pivot.transform().rotation() * Vector3{0, 0, -1};
    EXPECT_NEAR(-local.z, 0.1f + 0.2f, 0.01f) << "step " << i;  // touching, not sinking in
    Steps(1);
    // Without friction the arm gives the ball, across its face, its own speed there
    // (omega times the distance along the arm); along the face the ball keeps what earlier
    // pushes gave it.
    EXPECT_NEAR(math::Dot(ball.velocity(), across), omega * local.x, 0.002f * omega * local.x) << "step " << i;
  }
}

// Sticks to whatever it hits, as the game's sticky pieces make balls do.
class Sticker : public engine::Behaviour {
 public:
  void OnCollisionEnter(const engine::Collision& c) override {
    auto* rb = gameObject().GetComponent<Rigidbody>();
    rb->SetVelocity({});
    rb->SetConstraints(RigidbodyConstraints::FreezeAll);
    transform().SetParent(c.transform);
  }
};

// Moves its object up at a steady speed.
class Lift : public engine::Behaviour {
 public:
  void FixedUpdate() override { transform().SetPosition(transform().position() + Vector3{0, 0.05f, 0}); }
};

TEST_F(PhysicsTest, AFrozenBallRidesTheMovingPieceItStuckTo) {
  Rigidbody& piece = Piece("piece", {3, 0, 0}, {0.4f, 4, 4});
  piece.gameObject().AddComponent<Lift>();
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.43f, {10, 0, 0});
  ball.SetUseGravity(true);
  ball.gameObject().AddComponent<Sticker>();
  Steps(30);
  ASSERT_EQ(ball.transform().parent(), &piece.transform());
  const Vector3 local = ball.transform().localPosition();
  const float pieceY = piece.transform().position().y;
  Steps(100);
  EXPECT_EQ(ball.transform().localPosition(), local);
  EXPECT_NEAR(piece.transform().position().y - pieceY, 5, 1e-3f);
  EXPECT_NEAR(ball.transform().position().y - piece.transform().position().y, local.y, 1e-4f);
  EXPECT_EQ(ball.velocity(), (Vector3{}));
}

// Moves its object along x at `speed` while it is not zero.
class Slider : public engine::Behaviour {
 public:
  float speed = 0;
  void FixedUpdate() override {
    if (speed != 0)
      transform().SetPosition(transform().position() + Vector3{speed * engine::time::fixedDeltaTime(), 0, 0});
  }
};

// A piece nothing moved for a while rests in the world as a static body; when a script
// moves it again it pushes at its own speed, and it rests again when it stops.
TEST_F(PhysicsTest, APieceThatStoodStillPushesAtItsOwnSpeedWhenItMovesAgain) {
  Rigidbody& piece = Piece("piece", {0, 0, 0}, {0.4f, 4, 4});
  auto& slider = piece.gameObject().AddComponent<Slider>();
  Rigidbody& ball = Ball("ball", {0.2f + 0.43f + 0.3f, 0, 0}, 0.43f, {});
  Steps(20);
  EXPECT_EQ(ball.velocity(), (Vector3{}));
  for (float speed : {2.0f, 3.5f}) {
    slider.speed = speed;
    Steps(40);  // the piece reaches the ball and pushes it
    EXPECT_NEAR(ball.velocity().x, speed, 0.01f * speed) << "at " << speed << " u/s";
    slider.speed = 0;
    const float stoppedAt = piece.transform().position().x;
    Steps(20);  // the ball glides on, the piece stays where it stopped
    EXPECT_EQ(piece.transform().position().x, stoppedAt);
    EXPECT_GT(ball.transform().position().x - stoppedAt, 0.2f + 0.43f + 0.5f * speed * 0.4f);
    ball.SetVelocity({});
  }
}

// ---------------------------------------------------------------------------------------
// Fast balls

class Tunnelling : public PhysicsTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Shots at 40 u/s from 3 units away, at angles up to 60° off the normal of a 0.2-thick
  // wall (a kinematic piece, or a plain static collider) and at start offsets that vary
  // where the last step before the wall ends; how many end behind the wall.
  int ShotsThrough(CollisionDetectionMode mode) {
    GameObject& wall = Box("wall", {0, 0, 0}, {0.2f, 40, 400});
    if (GetParam()) wall.AddComponent<Rigidbody>().SetKinematic(true);
    std::vector<Rigidbody*> shots;
    for (int angle = -60; angle <= 60; angle += 10) {
      for (float offset : {0.0f, 0.11f, 0.17f, 0.23f, 0.29f, 0.31f, 0.37f}) {
        float a = static_cast<float>(angle) * math::kDeg2Rad;
        Vector3 v{40 * std::cos(a), 40 * std::sin(a), 0};
        float lane = 2.0f * static_cast<float>(shots.size()) - 180;
        shots.push_back(&Ball("shot", {-3 + offset, -v.y * 0.075f, lane}, 0.43f, v));
        shots.back()->SetCollisionDetectionMode(mode);
      }
    }
    Steps(20);
    int through = 0;
    for (Rigidbody* rb : shots) through += rb->transform().position().x > 0;
    return through;
  }
};

TEST_P(Tunnelling, NoBallPassesAThinWallAt40) { EXPECT_EQ(ShotsThrough(CollisionDetectionMode::ContinuousDynamic), 0); }

TEST_P(Tunnelling, DiscreteBallsDoPassSoTheShotsAreFairTests) {
  EXPECT_GT(ShotsThrough(CollisionDetectionMode::Discrete), 0);
}

INSTANTIATE_TEST_SUITE_P(Walls, Tunnelling, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KinematicPiece" : "StaticWall"; });

TEST_F(PhysicsTest, ContinuousWithoutDynamicSweepsOnlyAgainstStaticColliders) {
  Piece("piece", {0, 0, 0}, {0.2f, 4, 4});
  Box("wall", {0, 0, 10}, {0.2f, 4, 4});
  Rigidbody& a = Ball("a", {-3.05f, 0, 0}, 0.43f, {40, 0, 0});
  Rigidbody& b = Ball("b", {-3.05f, 0, 10}, 0.43f, {40, 0, 0});
  a.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  b.SetCollisionDetectionMode(CollisionDetectionMode::Continuous);
  Steps(20);
  EXPECT_GT(a.transform().position().x, 0);  // through the kinematic piece
  EXPECT_LT(b.transform().position().x, 0);  // stopped by the static wall
}

// ---------------------------------------------------------------------------------------
// Changes at run time

// What a level piece does on its first frame.
class MakeTrigger : public engine::Behaviour {
 public:
  void Start() override {
    if (auto* rb = gameObject().GetComponent<Rigidbody>()) engine::Destroy(*rb);
    gameObject().GetComponent<Collider>()->SetTrigger(true);
    gameObject().SetLayer(engine::layers::kUI);
  }
};
class MakeSolid : public engine::Behaviour {
 public:
  void Start() override {
    auto& rb = gameObject().AddComponent<Rigidbody>();
    rb.SetKinematic(true);
    rb.SetCollisionDetectionMode(CollisionDetectionMode::ContinuousDynamic);
  }
};

TEST_F(PhysicsTest, PiecesRemadeOnTheirFirstFrameActAsWhatTheyBecame) {
  GameObject& zone = Box("zone", {2, 0, 0}, {1, 2, 2});
  auto& dynamicBody = zone.AddComponent<Rigidbody>();
  dynamicBody.SetUseGravity(false);
  zone.AddComponent<MakeTrigger>();
  GameObject& wall = Box("wall", {6, 0, 0}, {0.4f, 2, 2});
  wall.AddComponent<MakeSolid>();
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.4f, {10, 0, 0});
  ContactLog& log = Watch(ball.gameObject());
  Steps(60);
  EXPECT_EQ(log.Count("TriggerEnter"), 1);
  EXPECT_EQ(log.Count("TriggerExit"), 1);
  EXPECT_EQ(log.Count("CollisionEnter"), 1);
  EXPECT_EQ(log.collisions.front().gameObject, &wall);
  EXPECT_NEAR(zone.transform().position().x, 2, 1e-6f);  // the zone was never pushed
  EXPECT_NEAR(ball.transform().position().x, 6 - 0.2f - 0.4f, 0.07f);
  EXPECT_EQ(zone.GetComponent<Rigidbody>(), nullptr);
}

TEST_F(PhysicsTest, ColliderChangesTakeEffectAtTheNextStep) {
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.4f, {10, 0, 0});
  Steps(2);
  // A wall appears in the ball's way, then turns into a trigger.
  GameObject& wall = Box("wall", {3, 0, 0}, {0.4f, 2, 2});
  Steps(20);
  ASSERT_NEAR(ball.transform().position().x, 3 - 0.2f - 0.4f, 0.07f);
  wall.GetComponent<BoxCollider>()->SetTrigger(true);
  ball.SetVelocity({10, 0, 0});
  Steps(10);
  EXPECT_GT(ball.transform().position().x, 3.6f);
  // The ball grows: its collider follows the scale.
  ball.transform().SetLocalScale({3, 3, 3});
  auto hit =
      physics::SphereCast(ball.transform().position() + Vector3{0, 5, 0}, 0.01f, {0, -1, 0}, 10, physics::kAllLayers);
  EXPECT_NEAR(hit->distance, 5 - 0.4f - 0.01f, 1e-3f);  // not yet
  Steps(1);
  hit = physics::SphereCast(ball.transform().position() + Vector3{0, 5, 0}, 0.01f, {0, -1, 0}, 10, physics::kAllLayers);
  EXPECT_NEAR(hit->distance, 5 - 1.2f - 0.01f, 1e-3f);
}

TEST_F(PhysicsTest, AScriptThatMovesABodyTeleportsItAndItKeepsItsVelocity) {
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.4f, {5, 0, 0});
  Steps(10);
  ball.transform().SetPosition({0, 5, 0});
  Steps(1);
  EXPECT_NEAR(ball.transform().position().x, 0.1f, 1e-5f);
  EXPECT_NEAR(ball.transform().position().y, 5, 1e-5f);
  EXPECT_EQ(ball.velocity(), (Vector3{5, 0, 0}));
}

TEST_F(PhysicsTest, SwitchingToKinematicStopsABodyWhereItIs) {
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.4f, {5, 0, 0});
  Steps(10);
  Vector3 at = ball.transform().position();
  ball.SetKinematic(true);
  Steps(10);
  EXPECT_EQ(ball.transform().position(), at);
}

TEST_F(PhysicsTest, GravityAndFrozenAxes) {
  physics::SetGravity({0, -2, 0});
  EXPECT_EQ(physics::gravity(), (Vector3{0, -2, 0}));
  Rigidbody& falling = Ball("falling", {0, 0, 0}, 0.4f, {});
  falling.SetUseGravity(true);
  Rigidbody& floating = Ball("floating", {5, 0, 0}, 0.4f, {});
  Rigidbody& held = Ball("held", {10, 0, 0}, 0.4f, {1, 3, 0});
  held.SetUseGravity(true);
  held.SetConstraints(RigidbodyConstraints::FreezePositionY);
  Steps(50);
  EXPECT_NEAR(falling.velocity().y, -2, 1e-4f);
  EXPECT_NEAR(falling.transform().position().y, -1, 0.03f);
  EXPECT_EQ(floating.transform().position(), (Vector3{5, 0, 0}));
  EXPECT_EQ(held.transform().position().y, 0);
  EXPECT_EQ(held.velocity().y, 0);
  EXPECT_NEAR(held.transform().position().x, 11, 1e-4f);
}

}  // namespace
}  // namespace test
