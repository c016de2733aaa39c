// Physics materials: the ball's bounciness 0 with the minimum rule never bounces, and every
// combine mode gives the value it names.
#include <cmath>

#include "platform/bullet/physics_fixture.h"
#include "support/table_rows.h"

namespace test {
namespace {

using engine::PhysicMaterial;
using Combine = engine::PhysicMaterialCombine;

// Static and dynamic friction get the same value, so a test using this material does not depend on
// whether the contact is sticking or sliding. Each call makes a new object, so no two colliders
// share one by accident.
std::shared_ptr<PhysicMaterial> Material(float bounce, Combine bounceMode, float friction = 0.6f,
                                         Combine frictionMode = Combine::Average) {
  auto m = std::make_shared<PhysicMaterial>();
  m->bounciness = bounce;
  m->bounceCombine = bounceMode;
  m->dynamicFriction = m->staticFriction = friction;
  m->frictionCombine = frictionMode;
  return m;
}

struct WallCase {
  const char* label;
  std::shared_ptr<PhysicMaterial> wall;
  // Puts a kinematic body on the wall, so the ball meets a body instead of a bare static collider.
  bool kinematicPiece;
};

void PrintTo(const WallCase& c, std::ostream* os) { *os << c.label; }

class NoRebound : public PhysicsTest, public ::testing::WithParamInterface<WallCase> {};

// A ball at 30 u/s stops dead at the wall and stays there: nothing of the impact, the
// penetration or its correction comes back as speed.
TEST_P(NoRebound, AfterAHitAt30) {
  GameObject& wall = Box("wall", {3, 0, 0}, {0.4f, 4, 4});
  wall.GetComponent<engine::BoxCollider>()->SetMaterial(GetParam().wall);
  if (GetParam().kinematicPiece) wall.AddComponent<Rigidbody>().SetKinematic(true);
  Rigidbody& ball = Ball("ball", {0, 0, 0}, 0.43f, {30, 0, 0});
  // At 30 u/s the ball covers 0.6 per step. The wall's near face is at 3 - 0.2 = 2.8, so the ball
  // touches with its centre at 2.37, after 3.95 steps. The remaining six steps let any penetration
  // be resolved before the rest position is read.
  Steps(10);  // the ball reaches the wall in the fourth step
  float restX = ball.transform().position().x;
  EXPECT_NEAR(restX, 3 - 0.2f - 0.43f, 0.07f);
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    // Looked at after each step, since a rebound that is damped again would not show in the final
    // state. The ball came along +x, so a rebound is a negative x velocity.
    EXPECT_GE(ball.velocity().x, -1e-4f) << "step " << i;
    EXPECT_LE(std::fabs(ball.velocity().y) + std::fabs(ball.velocity().z), 1e-4f);
  }
  // Measured against the position read after the hit, not the ideal 2.37, so this catches slow
  // creep apart from the error of the impact itself.
  EXPECT_NEAR(ball.transform().position().x, restX, 0.07f);
  EXPECT_GT(ball.transform().position().x, restX - 0.07f);
}

INSTANTIATE_TEST_SUITE_P(Walls, NoRebound,
                         ::testing::Values(WallCase{"DefaultWall", std::make_shared<PhysicMaterial>(), false},
                                           WallCase{"BouncyAverageWall", Material(1, Combine::Average), false},
                                           WallCase{"BouncyMinimumWall", Material(1, Combine::Minimum), false},
                                           WallCase{"KinematicPiece", Material(1, Combine::Average), true}),
                         test::ByLabel());

struct CombineCase {
  const char* label;
  float a, b;
  Combine modeA, modeB;
  float expected;
};

void PrintTo(const CombineCase& c, std::ostream* os) { *os << c.label; }

class Bounce : public PhysicsTest, public ::testing::WithParamInterface<CombineCase> {};

// A ball meeting a floor at 5 u/s leaves it at bounciness × 5.
TEST_P(Bounce, CombinesAsTheModesSay) {
  const CombineCase& c = GetParam();
  GameObject& floor = Box("floor", {0, -0.5f, 0}, {10, 1, 10});
  floor.GetComponent<engine::BoxCollider>()->SetMaterial(Material(c.b, c.modeB));
  // The floor's top is at y = 0, so the ball has a gap of 0.5 to close at 0.1 per step. It has no
  // gravity, so nothing but the contact changes its speed, and the speed it leaves with is kept.
  Rigidbody& ball = Ball("ball", {0, 1, 0}, 0.5f, {0, -5, 0});
  // Replaces the material that Ball() sets, whose bounciness 0 with Minimum would otherwise decide
  // the outcome.
  ball.gameObject().GetComponent<engine::SphereCollider>()->SetMaterial(Material(c.a, c.modeA));
  // Starts below any speed that occurs here; the ball falls at -5, so the maximum ends up as the
  // upward speed after the bounce. For the case 0.2 and 0.6 with Average that is 5 × 0.4 = 2.
  float highest = -100;
  for (int i = 0; i < 40; ++i) {
    Steps(1);
    highest = std::max(highest, ball.velocity().y);
  }
  EXPECT_NEAR(highest, 5 * c.expected, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Bounce,
    ::testing::Values(CombineCase{"Average", 0.2f, 0.6f, Combine::Average, Combine::Average, 0.4f},
                      CombineCase{"Minimum", 0.2f, 0.6f, Combine::Minimum, Combine::Minimum, 0.2f},
                      CombineCase{"Multiply", 0.5f, 0.6f, Combine::Multiply, Combine::Multiply, 0.3f},
                      CombineCase{"Maximum", 0.2f, 0.6f, Combine::Maximum, Combine::Maximum, 0.6f},
                      CombineCase{"MinimumBeatsAverage", 0.2f, 0.6f, Combine::Average, Combine::Minimum, 0.2f},
                      CombineCase{"MultiplyBeatsMinimum", 0.5f, 0.6f, Combine::Minimum, Combine::Multiply, 0.3f},
                      CombineCase{"MaximumBeatsAll", 0, 0.6f, Combine::Minimum, Combine::Maximum, 0.6f},
                      CombineCase{"OutOfRangeIsClamped", 1.5f, 1, Combine::Maximum, Combine::Average, 1}),
    test::ByLabel());

class Friction : public PhysicsTest, public ::testing::WithParamInterface<CombineCase> {};

// A box pushed along a floor at 4 u/s slows by friction × g.
TEST_P(Friction, SlidingSlowsByTheCombinedFriction) {
  const CombineCase& c = GetParam();
  GameObject& floor = Box("floor", {0, -0.5f, 0}, {40, 1, 10});
  floor.GetComponent<engine::BoxCollider>()->SetMaterial(Material(0, Combine::Average, c.b, c.modeB));
  GameObject& crate = Box("crate", {0, 0.5f, 0}, {1, 1, 1});
  crate.GetComponent<engine::BoxCollider>()->SetMaterial(Material(0, Combine::Average, c.a, c.modeA));
  auto& rb = crate.AddComponent<Rigidbody>();
  // Friction acts at the crate's underside and would tip it; without rotation the whole effect
  // shows up as a change of linear speed.
  rb.SetConstraints(engine::RigidbodyConstraints::FreezeRotation);
  Steps(5);  // settle
  rb.SetVelocity({4, 0, 0});
  Steps(1);
  // The baseline is read one step after the push, so the step in which the speed was set stays out
  // of the measurement.
  float start = rb.velocity().x;
  Steps(10);
  // Ten steps are 0.2 s. With friction 0.3 the crate loses about 0.59 u/s in that time, and even
  // at 0.4 it is still sliding at the end, so the slowing is constant throughout.
  float deceleration = (start - rb.velocity().x) / (10 * 0.02f);
  // The tolerance is 3% of the expected slowing. The lower limit of 0.1 keeps it from shrinking to
  // zero in the frictionless case.
  EXPECT_NEAR(deceleration, c.expected * 9.81f, 0.03f * 9.81f * std::max(c.expected, 0.1f));
}

INSTANTIATE_TEST_SUITE_P(Modes, Friction,
                         ::testing::Values(CombineCase{"Average", 0.2f, 0.4f, Combine::Average, Combine::Average, 0.3f},
                                           CombineCase{"Minimum", 0.2f, 0.4f, Combine::Minimum, Combine::Average, 0.2f},
                                           CombineCase{"Multiply", 0.5f, 0.6f, Combine::Multiply, Combine::Average,
                                                       0.3f},
                                           CombineCase{"Maximum", 0.2f, 0.4f, Combine::Average, Combine::Maximum, 0.4f},
                                           CombineCase{"Frictionless", 0, 0.6f, Combine::Minimum, Combine::Average, 0}),
                         test::ByLabel());

struct SlopeCase {
  const char* label;
  float staticFriction, dynamicFriction;
  float push;  // initial speed down the slope
  // Bounds on the straight-line distance between the start and the position after 2 seconds.
  float minMoved, maxMoved;
};

void PrintTo(const SlopeCase& c, std::ostream* os) { *os << c.label; }

class Slope : public PhysicsTest, public ::testing::WithParamInterface<SlopeCase> {};

// A 30° slope (tan 30° = 0.577): a box at rest stays where static friction is larger; once
// moving, dynamic friction decides whether it keeps sliding.
TEST_P(Slope, StaticHoldsAtRestDynamicActsWhileSliding) {
  const SlopeCase& c = GetParam();
  // Crate and slope share this one material, so an average, minimum or maximum of the two sides
  // equals the value set here.
  auto m = std::make_shared<PhysicMaterial>();
  m->staticFriction = c.staticFriction;
  m->dynamicFriction = c.dynamicFriction;
  GameObject& slope = Box("slope", {0, 0, 0}, {20, 1, 10});
  slope.transform().SetLocalEulerAngles({0, 0, 30});
  slope.GetComponent<engine::BoxCollider>()->SetMaterial(m);
  GameObject& crate = Box("crate", {0, 0, 0}, {1, 1, 1});
  crate.transform().SetRotation(slope.transform().rotation());
  // Half the slope's thickness plus half the crate's is 1, measured along the slope's own up axis,
  // so the crate starts flush on the surface. The sizes are set on the colliders, not as scale, so
  // local units are world units.
  crate.transform().SetPosition(slope.transform().TransformPoint({0, 1.0f, 0}));
  crate.GetComponent<engine::BoxCollider>()->SetMaterial(m);
  auto& rb = crate.AddComponent<Rigidbody>();
  // The slope's right axis points uphill after the turn of 30° about z, hence the minus sign.
  rb.SetVelocity(slope.transform().right() * -c.push);
  Vector3 start = crate.transform().position();
  Steps(100);
  float moved = (crate.transform().position() - start).Magnitude();
  EXPECT_GE(moved, c.minMoved);
  EXPECT_LE(moved, c.maxMoved);
}

INSTANTIATE_TEST_SUITE_P(Values, Slope,
                         ::testing::Values(SlopeCase{"RestsWhereStaticIsAboveTan", 0.7f, 0.3f, 0, 0, 0.02f},
                                           SlopeCase{"SlidesWhereStaticIsBelowTan", 0.5f, 0.3f, 0, 1, 100},
                                           SlopeCase{"PushedKeepsSlidingOnLowDynamic", 0.7f, 0.3f, 1, 1, 100},
                                           // decelerates at g (0.8 cos 30° - sin 30°): stops after 0.26
                                           SlopeCase{"PushedStopsOnHighDynamic", 0.7f, 0.8f, 1, 0.2f, 0.35f}),
                         test::ByLabel());

}  // namespace
}  // namespace test
