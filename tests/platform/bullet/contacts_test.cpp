// Contact calls: when trigger contacts begin, go on and end; what a solid contact reports;
// who receives them, in which order, and what handlers may do meanwhile.
#include <cmath>
#include <functional>
#include <utility>

#include "platform/bullet/physics_fixture.h"
#include "support/table_rows.h"

namespace test {
namespace {

using engine::BoxCollider;
using engine::SphereCollider;

// ---------------------------------------------------------------------------------------
// Trigger timing

struct Crossing {
  const char* label;
  float speed;      // u/s along +x
  float zoneWidth;  // along x
  float radius;
  float startX;
  bool movingTrigger;  // the ball is the trigger and the zone a plain box
};
void PrintTo(const Crossing& c, std::ostream* os) { *os << c.label; }

class TriggerCrossing : public PhysicsTest, public ::testing::WithParamInterface<Crossing> {};

// After step k the ball stands at startX + k·speed·0.02; the calls come in the steps whose
// end poses first overlap, still overlap and no longer overlap.
TEST_P(TriggerCrossing, EntersStaysAndExitsAtTheRightSteps) {
  const Crossing& c = GetParam();
  GameObject& zone =
      c.movingTrigger ? Box("zone", {0, 0, 0}, {c.zoneWidth, 1, 1}) : Zone("zone", {0, 0, 0}, {c.zoneWidth, 1, 1});
  Rigidbody& ball = Ball("ball", {c.startX, 0, 0}, c.radius, {c.speed, 0, 0});
  ball.gameObject().GetComponent<SphereCollider>()->SetTrigger(c.movingTrigger);
  ContactLog& zoneLog = Watch(zone);
  ContactLog& ballLog = Watch(ball.gameObject());

  const double reach = c.zoneWidth / 2 + c.radius;
  std::uint64_t enter = 0, exit = 0;
  for (std::uint64_t k = 1; !exit; ++k) {
    ASSERT_LT(k, 1000u) << "the ball never passes the zone";
    double x = c.startX + double(c.speed) * 0.02 * double(k);
    ASSERT_GT(std::fabs(std::fabs(x) - reach), 1e-3) << "pick a start away from the exact touch";
    bool inside = std::fabs(x) < reach;
    if (inside && !enter) enter = k;
    if (!inside && enter) exit = k;
  }
  Steps(static_cast<int>(exit) + 5);

  for (ContactLog* log : {&zoneLog, &ballLog}) {
    SCOPED_TRACE(log->gameObject().name());
    EXPECT_EQ(log->Count("TriggerEnter"), 1);
    EXPECT_EQ(log->First("TriggerEnter"), enter);
    EXPECT_EQ(log->Count("TriggerStay"), static_cast<int>(exit - enter - 1));
    EXPECT_EQ(log->First("TriggerStay"), exit - enter > 1 ? enter + 1 : 0);
    EXPECT_EQ(log->Count("TriggerExit"), 1);
    EXPECT_EQ(log->First("TriggerExit"), exit);
    EXPECT_EQ(log->Count("CollisionEnter"), 0);
  }
  EXPECT_EQ(ballLog.entries.front().other, "zone");
  EXPECT_EQ(zoneLog.entries.front().other, "ball");
  // The ball passes untouched.
  EXPECT_FLOAT_EQ(ball.velocity().x, c.speed);
}

INSTANTIATE_TEST_SUITE_P(Cases, TriggerCrossing,
                         ::testing::Values(Crossing{"Slow", 5, 1, 0.5f, -3.05f, false},
                                           Crossing{"Fast", 20, 2, 0.43f, -4.03f, false},
                                           Crossing{"ThinZone", 10, 0.1f, 0.43f, -2.01f, false},
                                           Crossing{"OneStepInside", 30, 0.2f, 0.1f, -1.93f, false},
                                           Crossing{"BallIsTheTrigger", 5, 1, 0.5f, -3.05f, true}),
                         test::ByLabel());

TEST_F(PhysicsTest, TriggersNeedABodyOnOneSide) {
  // Two overlapping static colliders, one a trigger: nothing.
  GameObject& zone = Zone("zone", {0, 0, 0}, {2, 2, 2});
  GameObject& post = Box("post", {0.5f, 0, 0}, {1, 1, 1});
  // A kinematic body moved by script through another zone: it counts.
  GameObject& other = Zone("other", {0, 5, 0}, {1, 1, 1});
  Rigidbody& mover = Piece("mover", {-3, 5, 0}, {0.5f, 0.5f, 0.5f});
  ContactLog& zoneLog = Watch(zone);
  ContactLog& postLog = Watch(post);
  ContactLog& moverLog = Watch(mover.gameObject());
  ContactLog& otherLog = Watch(other);
  for (int i = 0; i < 60; ++i) {
    mover.transform().SetPosition(mover.transform().position() + Vector3{0.1f, 0, 0});
    Steps(1);
  }
  EXPECT_TRUE(zoneLog.entries.empty());
  EXPECT_TRUE(postLog.entries.empty());
  EXPECT_EQ(moverLog.Count("TriggerEnter"), 1);
  EXPECT_EQ(moverLog.Count("TriggerExit"), 1);
  EXPECT_EQ(otherLog.Count("TriggerEnter"), 1);
}

TEST_F(PhysicsTest, ATriggerOnAChildOfABodyReportsToTheChildAndTheBody) {
  Box("wall", {3, 0, 0}, {0.2f, 4, 4});
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.43f, {5, 0, 0});
  GameObject& sensor = engine.CreateObject("sensor");
  sensor.transform().SetParent(&ball.transform(), false);
  auto& reach = sensor.AddComponent<SphereCollider>();
  reach.SetRadius(1.5f);
  reach.SetTrigger(true);
  ContactLog& ballLog = Watch(ball.gameObject());
  ContactLog& sensorLog = Watch(sensor);
  Steps(40);  // the sensor reaches the wall after 1.4 units, the ball after 2.47
  EXPECT_EQ(sensorLog.Count("TriggerEnter"), 1);
  EXPECT_EQ(ballLog.Count("TriggerEnter"), 1);
  EXPECT_EQ(sensorLog.First("TriggerEnter"), ballLog.First("TriggerEnter"));
  EXPECT_LT(sensorLog.First("TriggerEnter"), ballLog.First("CollisionEnter"));
  // The ball's own solid contact is the ball's alone; its body never sets off the sensor.
  EXPECT_EQ(ballLog.Count("CollisionEnter"), 1);
  EXPECT_EQ(sensorLog.Count("CollisionEnter"), 0);
  for (auto& e : sensorLog.entries) EXPECT_EQ(e.other, "wall");
}

// ---------------------------------------------------------------------------------------
// Solid contacts

TEST_F(PhysicsTest, ASolidContactReportsTheOtherSideAndItsPoints) {
  GameObject& wall = Box("wall", {3, 0, 0}, {0.4f, 4, 4});
  Rigidbody& ball = Ball("ball", {0, 0.5f, 0}, 0.43f, {10, 0, 0});
  ContactLog& wallLog = Watch(wall);
  ContactLog& ballLog = Watch(ball.gameObject());
  Steps(30);
  ASSERT_EQ(ballLog.Count("CollisionEnter"), 1);
  ASSERT_EQ(wallLog.Count("CollisionEnter"), 1);
  EXPECT_EQ(ballLog.First("CollisionEnter"), wallLog.First("CollisionEnter"));

  const engine::Collision& seenByBall = ballLog.collisions.front();
  EXPECT_EQ(seenByBall.collider, wall.GetComponent<BoxCollider>());
  EXPECT_EQ(seenByBall.rigidbody, nullptr);
  EXPECT_EQ(seenByBall.gameObject, &wall);
  EXPECT_EQ(seenByBall.transform, &wall.transform());
  ASSERT_FALSE(seenByBall.contacts.empty());
  for (const engine::ContactPoint& p : seenByBall.contacts) {
    EXPECT_NEAR(p.point.x, 2.8f, 0.1f);
    EXPECT_NEAR(p.point.y, 0.5f, 0.01f);
    EXPECT_NEAR(p.normal.x, -1, 1e-4f);  // from the wall toward the ball
    EXPECT_LE(p.separation, 0.01f);
    EXPECT_EQ(p.thisCollider, ball.gameObject().GetComponent<SphereCollider>());
    EXPECT_EQ(p.otherCollider, wall.GetComponent<BoxCollider>());
  }

  const engine::Collision& seenByWall = wallLog.collisions.front();
  EXPECT_EQ(seenByWall.collider, ball.gameObject().GetComponent<SphereCollider>());
  EXPECT_EQ(seenByWall.rigidbody, &ball);
  EXPECT_EQ(seenByWall.gameObject, &ball.gameObject());
  ASSERT_FALSE(seenByWall.contacts.empty());
  EXPECT_NEAR(seenByWall.contacts.front().normal.x, 1, 1e-4f);
  EXPECT_EQ(seenByWall.contacts.front().thisCollider, wall.GetComponent<BoxCollider>());
}

TEST_F(PhysicsTest, KinematicBodiesMakeNoSolidContactsWithEachOtherOrStaticOnes) {
  Box("wall", {2, 0, 0}, {0.4f, 4, 4});
  Rigidbody& a = Piece("a", {0, 0, 0}, {1, 1, 1});
  Rigidbody& b = Piece("b", {0, 3, 0}, {1, 1, 1});
  ContactLog& aLog = Watch(a.gameObject());
  ContactLog& bLog = Watch(b.gameObject());
  for (int i = 0; i < 40; ++i) {
    a.transform().SetPosition(a.transform().position() + Vector3{0.1f, 0, 0});
    b.transform().SetPosition(a.transform().position() + Vector3{0, 0.5f, 0});
    Steps(1);
  }
  EXPECT_TRUE(aLog.entries.empty());
  EXPECT_TRUE(bLog.entries.empty());
}

// A body made of child colliders collides as one piece; a contact names the child that was
// touched, and the body's object as the object hit.
TEST_F(PhysicsTest, ACompoundBodyReportsTheChildTouchedAndTheBodysObject) {
  GameObject& piece = engine.CreateObject("piece");
  piece.transform().SetPosition({3, 0, 0});
  auto& body = piece.AddComponent<Rigidbody>();
  body.SetKinematic(true);
  auto block = [&](const char* name, Vector3 at) -> GameObject& {
    GameObject& go = engine.CreateObject(name);
    go.transform().SetParent(&piece.transform(), false);
    go.transform().SetLocalPosition(at);
    go.AddComponent<BoxCollider>().SetSize({0.4f, 1, 1});
    return go;
  };
  GameObject& upper = block("upper", {0, 1, 0});
  GameObject& lower = block("lower", {0, -1, 0});
  Rigidbody& ball = Ball("ball", {0, -1, 0}, 0.3f, {10, 0, 0});
  ContactLog& ballLog = Watch(ball.gameObject());
  ContactLog& pieceLog = Watch(piece);
  ContactLog& lowerLog = Watch(lower);
  ContactLog& upperLog = Watch(upper);
  Steps(30);
  ASSERT_EQ(ballLog.Count("CollisionEnter"), 1);
  const engine::Collision& c = ballLog.collisions.front();
  EXPECT_EQ(c.collider, lower.GetComponent<BoxCollider>());
  EXPECT_EQ(c.rigidbody, &body);
  EXPECT_EQ(c.gameObject, &piece);
  EXPECT_EQ(c.transform, &piece.transform());
  EXPECT_LT(ball.transform().position().x, 3 - 0.2f - 0.3f + 0.05f);  // stopped by the child
  // The touched child and the body's object both hear of it; the other child does not.
  EXPECT_EQ(lowerLog.Count("CollisionEnter"), 1);
  EXPECT_EQ(pieceLog.Count("CollisionEnter"), 1);
  EXPECT_EQ(upperLog.Count("CollisionEnter"), 0);

  // A child that gets a body of its own leaves the compound.
  upper.AddComponent<Rigidbody>().SetKinematic(true);
  ball.transform().SetPosition({0, 1, 0});
  ball.SetVelocity({10, 0, 0});
  Steps(30);
  ASSERT_EQ(ballLog.Count("CollisionEnter"), 2);
  const engine::Collision& second = ballLog.collisions.back();
  EXPECT_EQ(second.collider, upper.GetComponent<BoxCollider>());
  EXPECT_EQ(second.gameObject, &upper);
  EXPECT_EQ(second.rigidbody, upper.GetComponent<Rigidbody>());
  EXPECT_EQ(pieceLog.Count("CollisionEnter"), 1);
}

// ---------------------------------------------------------------------------------------
// Order and changes made by handlers

TEST_F(PhysicsTest, CallsComeInTheCreationOrderOfTheColliders) {
  GameObject& first = Zone("first", {0, 0, 0}, {1, 1, 1});
  Rigidbody& ball = Ball("ball", {-2.05f, 0, 0}, 0.5f, {5, 0, 0});
  GameObject& second = Zone("second", {0, 0, 0.2f}, {1, 1, 1});
  Watch(first);
  Watch(second);
  Watch(ball.gameObject());
  Steps(12);
  std::vector<std::string> enters(journal.begin(), journal.begin() + 4);
  EXPECT_EQ(enters, (std::vector<std::string>{"first.TriggerEnter(ball)", "ball.TriggerEnter(first)",
                                              "ball.TriggerEnter(second)", "second.TriggerEnter(ball)"}));
}

// A handler that runs an action on its first call of a kind.
class Reaction : public engine::Behaviour {
 public:
  std::function<void(Collider&)> onEnter;
  void OnTriggerEnter(Collider& other) override {
    if (auto act = std::exchange(onEnter, nullptr)) act(other);
  }
};

TEST_F(PhysicsTest, HandlersMayChangeTheWorldDuringTheCalls) {
  // The ball reaches four zones in the same step; each zone's side is called before the
  // ball's. z0 destroys z1, the ball adds a log to itself, z2 deactivates z3 and moves the
  // ball away.
  std::vector<GameObject*> zones;
  for (const char* name : {"z0", "z1", "z2", "z3"}) zones.push_back(&Zone(name, {0, 0, 0}, {1, 1, 1}));
  Rigidbody& ball = Ball("ball", {-2.05f, 0, 0}, 0.5f, {5, 0, 0});
  ContactLog& ballLog = Watch(ball.gameObject());
  ContactLog& z3Log = Watch(*zones[3]);
  ContactLog* late = nullptr;
  engine::Ref<GameObject> doomed(zones[1]);
  zones[0]->AddComponent<Reaction>().onEnter = [&](Collider&) { engine.Destroy(*zones[1]); };
  zones[1]->AddComponent<Reaction>().onEnter = [&](Collider&) { ADD_FAILURE() << "z1 is being destroyed"; };
  ball.gameObject().AddComponent<Reaction>().onEnter = [&](Collider&) { late = &Watch(ball.gameObject()); };
  zones[2]->AddComponent<Reaction>().onEnter = [&](Collider& other) {
    zones[3]->SetActive(false);
    other.transform().SetPosition({0, 10, 0});
  };
  Steps(10);
  ASSERT_EQ(ballLog.Count("TriggerEnter"), 0);
  Steps(1);
  // z1 is doomed but still there; z3 left the world before its turn.
  EXPECT_EQ(ballLog.Count("TriggerEnter"), 3);
  EXPECT_TRUE(z3Log.entries.empty());
  // Added during the ball's first call: not called for that one, called for the next.
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->Count("TriggerEnter"), 2);
  EXPECT_FALSE(doomed);

  // Moved away: it leaves the zones still there, and only those.
  Steps(1);
  EXPECT_NEAR(ball.transform().position().y, 10, 1e-4f);
  EXPECT_EQ(ballLog.Count("TriggerExit"), 2);
  EXPECT_EQ(ballLog.entries.back().other, "z2");
}

TEST_F(PhysicsTest, AColliderThatLeavesEndsItsContactsSilently) {
  GameObject& zone = Zone("zone", {0, 0, 0}, {2, 2, 2});
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.5f, {});
  ContactLog& ballLog = Watch(ball.gameObject());
  Steps(3);
  ASSERT_EQ(ballLog.Count("TriggerEnter"), 1);
  zone.GetComponent<BoxCollider>()->SetEnabled(false);
  Steps(3);
  EXPECT_EQ(ballLog.Count("TriggerExit"), 0);
  EXPECT_EQ(ballLog.Count("TriggerStay"), 2);
  // Back in the world, it is a new contact.
  zone.GetComponent<BoxCollider>()->SetEnabled(true);
  Steps(1);
  EXPECT_EQ(ballLog.Count("TriggerEnter"), 2);
}

}  // namespace
}  // namespace test
