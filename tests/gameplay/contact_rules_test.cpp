// What a ball does to and with the pieces it touches, in both modes.
#include <cmath>

#include "gameplay/stage_fixture.h"
#include "gameplay/stage_moments.h"

namespace test {
namespace {

// Writes small stages into a StageBuilder, plays them step by step and checks what follows when a
// ball touches a piece, a wall or the other ball. Piece properties and the elastic flag go into
// the builder before Play, which builds the stage from it; then a test looks up the ball, launches
// it and steps until a sound, position, count or outcome marks the contact. Setting b_PassItem
// switches the ball to breaking pieces. Stage parks ball B at (-15, 9), away from A's flight; the
// fusion tests place both balls themselves.
class ContactTest : public StageTest {
 protected:
  // A stage with ball A where the test wants it and ball B parked far away.
  StageBuilder Stage(Vector3 a) {
    StageBuilder s;
    s.Ball("A", a);
    s.Ball("B", {-15, 9, 0});
    return s;
  }
};

// ---------------------------------------------------------------------------------------
// Zones

struct SpeedZoneCase {
  const char* label;
  float factor;
  const char* sound;
};

class SpeedZone : public ContactTest, public ::testing::WithParamInterface<SpeedZoneCase> {};

// The zone spans x from -2 to 2. With factor 0.5 the ball enters at 6, flies at 3 inside and must
// be back at 6 beyond it. Waiting for x > 3 puts the ball of radius 0.43 wholly outside before the
// speed is read. A factor of exactly 1 already plays the fast sound.
TEST_P(SpeedZone, EnteringMultipliesAndLeavingRestores) {
  StageBuilder s = Stage({-6, 0, 0});
  s.Piece("Zone", Landmark::_Velocity, {0, 0, 0}, {4, 4, 1})["addVelocity"] = GetParam().factor;
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {6, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Sounding(GetParam().sound) > 0; }));
  EXPECT_EQ(Sounding(GetParam().sound), 1);
  EXPECT_FLOAT_EQ(Velocity(ball).x, 6 * GetParam().factor);
  ASSERT_TRUE(StepUntil([&] { return ball.transform().position().x > 3; }));
  EXPECT_FLOAT_EQ(Velocity(ball).x, 6);
}

INSTANTIATE_TEST_SUITE_P(Zones, SpeedZone,
                         ::testing::Values(SpeedZoneCase{"Half", 0.5f, "_pass_velocity_slow"},
                                           SpeedZoneCase{"One", 1, "_pass_velocity_fast"},
                                           SpeedZoneCase{"Double", 2, "_pass_velocity_fast"}),
                         ByLabel());

// The speed is read twice: inside the zone, where a slowed ball would show 3, and past it, where
// an exit that undid a slowing never applied could show 12.
TEST_F(ContactTest, ABallThatBreaksPiecesKeepsItsSpeedInASpeedZone) {
  Main().b_PassItem = true;
  StageBuilder s = Stage({-6, 0, 0});
  s.Piece("Zone", Landmark::_Velocity, {0, 0, 0}, {4, 4, 1})["addVelocity"] = 0.5;
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {6, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return ball.transform().position().x > 0; }));
  EXPECT_FLOAT_EQ(Velocity(ball).x, 6);
  ASSERT_TRUE(StepUntil([&] { return ball.transform().position().x > 3; }));
  EXPECT_FLOAT_EQ(Velocity(ball).x, 6);
  EXPECT_NE(Piece("Zone"), nullptr) << "a speed zone is not broken";
}

struct SizeCase {
  const char* label;
  float factor;
  const char* sound;
};

class SizePickup : public ContactTest, public ::testing::WithParamInterface<SizeCase> {};

// The factor applies to the current size, not the starting one: radius 0.43 becomes 0.86 and then
// 1.72 for Grow, 0.215 and then 0.1075 for Shrink. The local scale is the diameter, hence 0.86 *
// f.
TEST_P(SizePickup, EachPickupScalesTheBallAndGoes) {
  const float f = GetParam().factor;
  StageBuilder s = Stage({-6, 0, 0});
  s.Piece("First", Landmark::_SizeChange, {-2, 0, 0}, {1, 1, 1})["changeSize"] = f;
  s.Piece("Second", Landmark::_SizeChange, {3, 0, 0}, {1, 1, 1})["changeSize"] = f;
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {6, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Piece("First") == nullptr; }));
  EXPECT_FLOAT_EQ(ball.radius(), 0.43f * f);
  EXPECT_FLOAT_EQ(ball.transform().localScale().x, 0.86f * f);
  EXPECT_EQ(Sounding(GetParam().sound), 1);
  ASSERT_TRUE(StepUntil([&] { return Piece("Second") == nullptr; }));
  EXPECT_FLOAT_EQ(ball.radius(), 0.43f * f * f);
}

INSTANTIATE_TEST_SUITE_P(Zones, SizePickup,
                         ::testing::Values(SizeCase{"Grow", 2, "_sizeChange_up"},
                                           SizeCase{"Shrink", 0.5f, "_sizeChange_down"}),
                         ByLabel());

struct WindCase {
  const char* label;
  bool launched;
  Vector3 wind;
  Vector3 perStep;
};

class Wind : public ContactTest, public ::testing::WithParamInterface<WindCase> {};

// The expected gain is the wind times 0.02 per step, so five steps of wind (0, -3) must add 5 *
// -0.06 = -0.3 to y.
TEST_P(Wind, PushesALaunchedBallEveryPhysicsStep) {
  const WindCase& c = GetParam();
  StageBuilder s = Stage({0, 0, 0});
  s.Piece("Wind", Landmark::_Wind, {0, 0, 0}, {8, 8, 1})["windVelocity"] = {c.wind.x, c.wind.y, c.wind.z};
  Play(s);
  PlayerFire& ball = *Ball("A");
  // A launch with zero velocity makes the ball count as launched but gives it no speed of its own,
  // so it stays in the zone and gains speed from the wind alone.
  if (c.launched) Launch(ball, Vector3::Zero());
  Steps(3);  // inside the zone from the first step on
  Vector3 before = Velocity(ball);
  Steps(5);
  Vector3 gained = Velocity(ball) - before;
  EXPECT_NEAR(gained.x, 5 * c.perStep.x, 1e-5f);
  EXPECT_NEAR(gained.y, 5 * c.perStep.y, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Zones, Wind,
                         ::testing::Values(WindCase{"Sideways", true, {1, 0, 0}, {0.02f, 0, 0}},
                                           WindCase{"Down", true, {0, -3, 0}, {0, -0.06f, 0}},
                                           WindCase{"WaitingBallFeelsNothing", false, {1, 0, 0}, {0, 0, 0}}),
                         ByLabel());

struct DeathCase {
  const char* label;
  Landmark::TYPE kind;
  bool passItem;
};

class DeadlyZone : public ContactTest, public ::testing::WithParamInterface<DeathCase> {};

// Only ball A reaches the pit, yet both balls must go. The GameOver kind kills even with
// b_PassItem set, whereas a Die piece is then broken instead, as the Breaking cases show.
TEST_P(DeadlyZone, KillsBothBallsWithOneEffectEachAndFailsOnce) {
  Main().b_PassItem = GetParam().passItem;
  StageBuilder s = Stage({-5, 0, 0});
  s.Piece("Pit", GetParam().kind, {0, 0, 0}, {2, 4, 1});
  Play(s);
  Vector3 other = Ball("B")->transform().position();
  Launch(*Ball("A"), {8, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Outcome() != PlayUI::Outcome::None; }));
  EXPECT_EQ(Outcome(), PlayUI::Outcome::Failed);
  EXPECT_EQ(Sounding("_die"), 1);
  Steps();
  EXPECT_EQ(Object("A"), nullptr);
  EXPECT_EQ(Object("B"), nullptr);
  auto clones = ActiveObjectsNamed("Destroy");
  // The count is asserted first because clones[1] is read next. That effect is expected at ball B,
  // so the check relies on the effects being listed with A's first.
  ASSERT_EQ(clones.size(), 2u);
  EXPECT_NEAR(clones[1]->transform().position().x, other.x, 1e-4f);
  // Death effects stay.
  game.StepSeconds(4);
  // Four seconds outlast the 3 seconds after which bump and broken-piece effects go, so a death
  // effect with that lifetime would be missing here.
  EXPECT_EQ(ActiveCopies("Destroy"), 2);
}

INSTANTIATE_TEST_SUITE_P(Zones, DeadlyZone,
                         ::testing::Values(DeathCase{"Die", Landmark::_DIE, false},
                                           DeathCase{"GameOver", Landmark::_GAMEOVER, false},
                                           DeathCase{"GameOverEvenBreakingPieces", Landmark::_GAMEOVER, true}),
                         ByLabel());

// ---------------------------------------------------------------------------------------
// Walls

struct OneWayCase {
  const char* label;
  Landmark::WAY way;
  Vector3 start;
  Vector3 velocity;
  bool passes;
};

class OneWay : public ContactTest, public ::testing::WithParamInterface<OneWayCase> {};

TEST_P(OneWay, LetsABallThroughOnlyInItsOpenDirection) {
  const OneWayCase& c = GetParam();
  // An up or down gate lies flat, 8 wide and 1 high; a left or right gate stands upright. The
  // flight is judged along the axis that crosses the gate.
  bool across = c.way == Landmark::_UP || c.way == Landmark::_DOWN;
  StageBuilder s = Stage(c.start);
  s.Piece("Gate", Landmark::_ONEWAY, {0, 0, 0}, across ? Vector3{8, 1, 1} : Vector3{1, 8, 1})["mWAY"] =
      static_cast<int>(c.way);
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, c.velocity);
  Steps(90);
  Vector3 at = ball.transform().position();
  // Dividing by the start lets one test fit both sides: starting at 3 and ending at -6 gives -2,
  // so the ball went through. The start must be nonzero on the axis used, as it is in the listed
  // cases.
  float side = across ? at.y / c.start.y : at.x / c.start.x;  // > 0: still on the side it came from
  if (c.passes) {
    EXPECT_LT(side, 0) << "the ball went through";
    EXPECT_EQ(ActiveCopies("Bump"), 0);
  } else {
    EXPECT_GT(side, 0) << "the wall held";
    EXPECT_EQ(ActiveCopies("Bump"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Walls, OneWay,
                         ::testing::Values(OneWayCase{"RightOpen", Landmark::_RIGHT, {-3, 0, 0}, {5, 0, 0}, true},
                                           OneWayCase{"RightClosed", Landmark::_RIGHT, {3, 0, 0}, {-5, 0, 0}, false},
                                           OneWayCase{"LeftOpen", Landmark::_LEFT, {3, 0, 0}, {-5, 0, 0}, true},
                                           OneWayCase{"LeftClosed", Landmark::_LEFT, {-3, 0, 0}, {5, 0, 0}, false},
                                           OneWayCase{"UpOpen", Landmark::_UP, {0, -3, 0}, {0, 5, 0}, true},
                                           OneWayCase{"UpClosed", Landmark::_UP, {-3, 2, 0}, {3, -1.5f, 0}, false},
                                           OneWayCase{"DownOpen", Landmark::_DOWN, {0, 3, 0}, {0, -5, 0}, true},
                                           OneWayCase{"DownClosed", Landmark::_DOWN, {0, -3, 0}, {0, 5, 0}, false}),
                         ByLabel());

// Passing works by ignoring the collision between this ball and this gate as a pair. The test sees
// that flag go on, and off again only when the ball's centre is beyond 0.5 + 0.43 = 0.93, half the
// wall plus the radius; restored earlier, the two would be solid while overlapping.
TEST_F(ContactTest, APassedOneWayWallIsSolidAgainOnceTheBallHasLeftIt) {
  StageBuilder s = Stage({-3, 0, 0});
  s.Piece("Gate", Landmark::_ONEWAY, {0, 0, 0}, {1, 8, 1})["mWAY"] = static_cast<int>(Landmark::_RIGHT);
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {5, 0, 0});
  auto* own = ball.gameObject().GetComponent<engine::Collider>();
  auto* gate = Object("Pieces/Gate")->GetComponent<engine::Collider>();
  ASSERT_TRUE(StepUntil([&] { return engine::physics::GetIgnoreCollision(*own, *gate); }, 120));
  EXPECT_EQ(Sounding("_pass_oneWay"), 1);
  ASSERT_TRUE(StepUntil([&] { return !engine::physics::GetIgnoreCollision(*own, *gate); }, 120));
  EXPECT_GT(ball.transform().position().x, 0.5f + 0.43f) << "restored only once clear of the wall";
  // Sent back, the ball now meets the closed side.
  ball.mRigidbody->SetVelocity({-5, 0, 0});
  // The sound proves that the ball has reached the gate again; one still on its way back would
  // also pass the x > 0 check below.
  EXPECT_TRUE(StepUntil([&] { return Sounding("_hit_oneWay") > 0; }, 60));
  Steps(30);
  EXPECT_GT(ball.transform().position().x, 0);
}

struct TriggerBallCase {
  const char* label;
  Landmark::TYPE kind;
  bool solidAfter;
};

class TriggerBall : public ContactTest, public ::testing::WithParamInterface<TriggerBallCase> {};

// A ball whose collider is a trigger flies through solid pieces; leaving a one-way wall
// makes it solid again, leaving any other piece does not.
TEST_P(TriggerBall, IsMadeSolidOnlyByLeavingAOneWayWall) {
  StageBuilder s = Stage({-3, 0, 0});
  s.Piece("Piece", GetParam().kind, {0, 0, 0}, {1, 8, 1});
  Play(s);
  PlayerFire& ball = *Ball("A");
  auto* own = ball.gameObject().GetComponent<engine::Collider>();
  own->SetTrigger(true);
  Launch(ball, {5, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return ball.transform().position().x > 0; }, 120)) << "through the piece";
  EXPECT_TRUE(own->isTrigger()) << "still inside";
  // Half the piece plus the radius is 0.93; the extra 0.1 leaves room for the exit to be handled
  // before the flag is read.
  ASSERT_TRUE(StepUntil([&] { return ball.transform().position().x > 0.5f + 0.43f + 0.1f; }, 120));
  EXPECT_EQ(own->isTrigger(), !GetParam().solidAfter);
}

INSTANTIATE_TEST_SUITE_P(Walls, TriggerBall,
                         ::testing::Values(TriggerBallCase{"OneWay", Landmark::_ONEWAY, true},
                                           TriggerBallCase{"Plain", Landmark::_NONE, false},
                                           TriggerBallCase{"Bouncer", Landmark::_BOUNCE, false}),
                         ByLabel());

struct ReboundCase {
  const char* label;
  Landmark::TYPE kind;
  bool elastic;
  // Layer of the wall. On layer 3 the contact and its sound still happen, but the reflection does
  // not.
  int layer;
  bool mirrored;  // else the velocity before the contact is kept
  const char* sound;
};

class Rebound : public ContactTest, public ::testing::WithParamInterface<ReboundCase> {
 protected:
  // Ball A flies up and to the right into the wall of stage `s`, as elastic as the case
  // says; after the contact's sound its velocity is mirrored in x or kept.
  void ExpectRebound(StageBuilder& s) {
    const ReboundCase& c = GetParam();
    // The flag has to be in the description before Play builds the ball, which is why the builder
    // comes in unplayed and by reference.
    s.Component("A", "PlayerFire")["iselasticity"] = c.elastic;
    Play(s);
    PlayerFire& ball = *Ball("A");
    Launch(ball, {4, 4, 0});
    // The velocity is read as soon as the contact has sounded. The upright wall turns (4, 4) into
    // (-4, 4); without a reflection it must still be (4, 4), not the (0, 4) that a plain solid
    // stop would leave.
    ASSERT_TRUE(StepUntil([&] { return Sounding(c.sound) > 0; }, 120));
    Vector3 v = Velocity(ball);
    EXPECT_NEAR(v.x, c.mirrored ? -4 : 4, 1e-4f);
    EXPECT_NEAR(v.y, 4, 1e-4f);
  }
};

// The wall's near face is at x = 0 and the ball climbs the diagonal from (-3, -3), so it touches
// with its centre near (-0.43, -0.43), far from the ends of the 12-high wall.
TEST_P(Rebound, FollowsTheApproachPathOnLayerZeroOnly) {
  const ReboundCase& c = GetParam();
  StageBuilder s = Stage({-3, -3, 0});
  s.Piece("Wall", c.kind, {0.5f, 0, 0}, {1, 12, 1});
  s.ObjectOf("Wall")["layer"] = c.layer;
  ExpectRebound(s);
}

INSTANTIATE_TEST_SUITE_P(
    Walls, Rebound,
    ::testing::Values(ReboundCase{"PlainElasticOnLayer0", Landmark::_NONE, true, 0, true, "_hit_none"},
                      ReboundCase{"PlainElasticOnLayer3", Landmark::_NONE, true, 3, false, "_hit_none"},
                      ReboundCase{"BouncerWithoutElasticity", Landmark::_BOUNCE, false, 0, true, "_hit_bounce"},
                      ReboundCase{"BouncerOnLayer3", Landmark::_BOUNCE, false, 3, false, "_hit_bounce"}),
    ByLabel());

// A piece made of blocks: the contact names the piece's body, the rebound's cast meets
// a block; the block counts as the piece.
class BlockRebound : public Rebound {};

TEST_P(BlockRebound, FollowsTheApproachPathOffABlock) {
  const ReboundCase& c = GetParam();
  StageBuilder s = Stage({-3, -3, 0});
  json blocks = json::array();
  // Centres at -4, 0 and 4 with a height of 4 stack the blocks without gaps from -6 to 6, the same
  // face as the single wall in Rebound. The ball arrives near y = -0.43, on Block 1 and away from
  // a seam.
  for (int k = 0; k < 3; ++k)
    blocks.push_back({{"name", "Block " + std::to_string(k)},
                      {"position", {0, (k - 1) * 4.0, 0}},
                      {"scale", {1, 4, 1}},
                      {"components", json::array({{{"type", "BoxCollider"}}})}});
  // Only the parent carries the rigid body and the Landmark; the children have just box colliders,
  // so looking for the piece on the block alone would find none.
  s.ObjectOf("Pieces")["children"].push_back(
      {{"name", "Wall"},
       {"position", {0.5, 0, 0}},
       {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                   {{"type", "Landmark"}, {"mTYPE", static_cast<int>(c.kind)}}})},
       {"children", blocks}});
  ExpectRebound(s);
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockRebound,
                         ::testing::Values(ReboundCase{"PlainElastic", Landmark::_NONE, true, 0, true, "_hit_none"},
                                           ReboundCase{"Bouncer", Landmark::_BOUNCE, false, 0, true, "_hit_bounce"}),
                         ByLabel());

// The wall's near face is at x = 0, so the stopped ball rests with its centre near -0.43. Checking
// after 30 more steps shows that it does not start moving again.
TEST_F(ContactTest, APlainPieceStopsABallWithoutElasticityButStillSoundsAndBumps) {
  StageBuilder s = Stage({-3, 0, 0});
  s.Piece("Wall", Landmark::_NONE, {0.5f, 0, 0}, {1, 12, 1});
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {5, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Sounding("_hit_none") > 0; }, 120));
  EXPECT_EQ(ActiveCopies("Bump"), 1);
  Steps(30);
  EXPECT_LT(ball.transform().position().x, 0) << "no bounce, no passing";
  EXPECT_NEAR(Velocity(ball).x, 0, 1e-3f);
  // The bump effect goes 3 seconds after the hit.
  game.StepSeconds(3);
  EXPECT_EQ(ActiveCopies("Bump"), 0);
}

TEST_F(ContactTest, AStickyPieceHoldsTheBallAndCarriesIt) {
  StageBuilder s = Stage({-3, 0, 0});
  s.Piece("Sticky", Landmark::_STICK, {0.5f, 0, 0}, {1, 12, 1});
  // The piece has to move, because on a still one a ball that was merely frozen in place would
  // pass too.
  s.ObjectOf("Sticky")["components"].push_back({{"type", "PingPongMover"}, {"offset", {0, 3, 0}}, {"period", 2}});
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {5, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Sounding("_hit_stick") > 0; }, 120));
  EXPECT_EQ(Velocity(ball), Vector3::Zero());
  EXPECT_EQ(ball.mRigidbody->constraints(), engine::RigidbodyConstraints::FreezeAll);
  ASSERT_NE(ball.transform().parent(), nullptr);
  EXPECT_EQ(&ball.transform().parent()->gameObject(), Object("Pieces/Sticky"));
  // The offset at the moment of sticking is the reference. After 25 steps of the mover it must be
  // the same, which comes from the ball being a child of the piece, since its own body is frozen.
  Vector3 offset = ball.transform().position() - Object("Pieces/Sticky")->transform().position();
  Steps(25);
  Vector3 now = ball.transform().position() - Object("Pieces/Sticky")->transform().position();
  EXPECT_NEAR(now.x, offset.x, 1e-4f);
  EXPECT_NEAR(now.y, offset.y, 1e-4f);
  EXPECT_EQ(ball.mSTATE(), PlayerFire::_FIRE);
}

// ---------------------------------------------------------------------------------------
// Fusion

struct FusionCase {
  const char* label;
  bool bothLaunched;
};

class Fusion : public ContactTest, public ::testing::WithParamInterface<FusionCase> {};

TEST_P(Fusion, TouchingBallsClearTheStageOnce) {
  // Ball B stands in A's path. Launched towards each other the balls meet around x = 0; if B
  // waits, A touches it from about 3 - 0.86 = 2.14. The bounds of -3 and 3 below hold for both.
  StageBuilder s;
  s.Ball("A", {-3, 0, 0});
  s.Ball("B", {3, 0, 0});
  Play(s);
  Launch(*Ball("A"), {6, 0, 0});
  if (GetParam().bothLaunched) Launch(*Ball("B"), {-6, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Outcome() != PlayUI::Outcome::None; }, 120));
  EXPECT_EQ(Outcome(), PlayUI::Outcome::Cleared);
  EXPECT_EQ(Sounding("_fusion"), 1);
  EXPECT_EQ(ActiveCopies("Fusion"), 1);
  Vector3 at = Object("Effects/Fusion")->transform().position();
  EXPECT_NEAR(at.y, 0, 1e-3f);
  EXPECT_GT(at.x, -3);
  EXPECT_LT(at.x, 3);
  // A copy of each ball's look slides into the fusion point, then goes.
  std::vector<MomentPull*> pulls = engine::FindObjectsOfType<MomentPull>();
  ASSERT_EQ(pulls.size(), 2u);
  const auto gap = [&](MomentPull* p) { return math::Distance(p->transform().position(), at); };
  // The gaps are kept as numbers because the copies are searched for again after the steps.
  // Comparing by index relies on both searches returning the copies in the same order.
  const float startGaps[2] = {gap(pulls[0]), gap(pulls[1])};
  Steps(6);
  pulls = engine::FindObjectsOfType<MomentPull>();
  ASSERT_EQ(pulls.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    // A copy that began on the fusion point would have no way to slide, so a minimum starting gap
    // is required as well.
    EXPECT_GT(startGaps[k], 0.2f);
    EXPECT_LT(gap(pulls[k]), startGaps[k] * 0.8f) << k;
  }
  Steps(10);
  EXPECT_TRUE(engine::FindObjectsOfType<MomentPull>().empty());
  EXPECT_EQ(Object("A"), nullptr);
  EXPECT_EQ(Object("B"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Balls, Fusion,
                         ::testing::Values(FusionCase{"BothLaunched", true}, FusionCase{"IntoAWaitingBall", false}),
                         ByLabel());

TEST_F(ContactTest, AFusionAfterTheFailMessageDoesNothing) {
  StageBuilder s;
  s.Ball("A", {-3, 0, 0});
  s.Ball("B", {3, 0, 0});
  Play(s);
  // Only the message is switched on, with no outcome reported. If the outcome is still None at the
  // end, the touch has neither cleared nor failed the stage.
  Main().mPlay->g_Text_Fail->SetActive(true);
  Launch(*Ball("A"), {6, 0, 0});
  Steps(90);
  EXPECT_EQ(Sounding("_fusion"), 0);
  EXPECT_EQ(ActiveCopies("Fusion"), 0);
  EXPECT_EQ(Outcome(), PlayUI::Outcome::None);
}

// ---------------------------------------------------------------------------------------
// Pass-item mode: the ball breaks pieces

struct BreakCase {
  const char* label;
  int kind;  // -1: a wall without a piece
  float changeSize;
  const char* effect;
  const char* sound;
};

class Breaking : public ContactTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(Breaking, TheBallBreaksThePieceAndFliesOn) {
  const BreakCase& c = GetParam();
  Main().b_PassItem = true;
  StageBuilder s = Stage({-4, 0, 0});
  if (c.kind < 0) {
    s.Wall("Target", {0, 0, 0}, {1, 3, 1});
  } else {
    json& piece = s.Piece("Target", static_cast<Landmark::TYPE>(c.kind), {0, 0, 0}, {1, 3, 1});
    piece["changeSize"] = c.changeSize;
  }
  // This second child, far above the flight path, keeps the holder from being emptied. Without it
  // the holder would go together with the target, and the check that Pieces survives would fail.
  s.Wall("Keeps the holder", {0, 10, 0}, {1, 1, 1});
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {6, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Manager().destoryNum > 0; }, 120));
  EXPECT_EQ(Manager().destoryNum, 1);
  EXPECT_EQ(ActiveCopies(c.effect), 1);
  EXPECT_EQ(Sounding(c.sound), 1);
  Steps();
  EXPECT_EQ(Object("Pieces/Target"), nullptr);
  EXPECT_NE(Object("Pieces"), nullptr);
  Steps(60);
  EXPECT_GT(ball.transform().position().x, 2) << "the ball flew on";
  // A solid wall would stop the ball; the full 6 shows that the break cost it no speed, and the
  // count read again shows that the target was not counted twice.
  EXPECT_FLOAT_EQ(Velocity(ball).x, 6);
  EXPECT_EQ(Manager().destoryNum, 1);
  game.StepSeconds(3);
  EXPECT_EQ(ActiveCopies(c.effect), 0) << "broken-piece effects go after 3 seconds";
}

// A Die piece breaks with a sound of its own instead of killing the balls. A wall without a
// Landmark and the unknown kind 9 both fall back to the plain effect and sound. For size pickups,
// changeSize picks the grow or the shrink effect.
INSTANTIATE_TEST_SUITE_P(
    PassItem, Breaking,
    ::testing::Values(BreakCase{"Plain", Landmark::_NONE, 0.2f, "Broken plain", "_destroy_basic"},
                      BreakCase{"Sticky", Landmark::_STICK, 0.2f, "Broken stick", "_destroy_basic"},
                      BreakCase{"Bouncer", Landmark::_BOUNCE, 0.2f, "Broken bounce", "_destroy_basic"},
                      BreakCase{"OneWay", Landmark::_ONEWAY, 0.2f, "Broken one-way", "_destroy_basic"},
                      BreakCase{"Deadly", Landmark::_DIE, 0.2f, "Broken die", "_destroy_die"},
                      BreakCase{"Grow", Landmark::_SizeChange, 2, "Broken grow", "_destroy_sizeChange"},
                      BreakCase{"Shrink", Landmark::_SizeChange, 0.5f, "Broken shrink", "_destroy_sizeChange"},
                      BreakCase{"WallWithoutPiece", -1, 0.2f, "Broken plain", "_destroy_basic"},
                      BreakCase{"UnknownKind", 9, 0.2f, "Broken plain", "_destroy_basic"}),
    ByLabel());

// There is no second child here, so the holder is left empty by the break and must go with its
// last piece.
TEST_F(ContactTest, BreakingTheOnlyPieceOfAHolderBreaksTheHolder) {
  Main().b_PassItem = true;
  StageBuilder s = Stage({-4, 0, 0});
  s.Piece("Target", Landmark::_BOUNCE, {0, 0, 0}, {1, 3, 1});
  Play(s);
  Launch(*Ball("A"), {6, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Manager().destoryNum > 0; }, 120));
  Steps();
  EXPECT_EQ(Object("Pieces"), nullptr);
}

TEST_F(ContactTest, ACompoundPieceBreaksBlockByBlock) {
  Main().b_PassItem = true;
  StageBuilder s = Stage({-4, 0, 0});
  json& holder = s.ObjectOf("Pieces")["children"];
  json blocks = json::array();
  // Unit boxes at x = 0, 1 and 2 touch each other and form a row from -0.5 to 2.5, which the ball
  // crosses from end to end.
  for (int k = 0; k < 3; ++k)
    blocks.push_back({{"name", "Block " + std::to_string(k)},
                      {"position", {k * 1.0, 0, 0}},
                      {"components", json::array({{{"type", "BoxCollider"}}})}});
  holder.push_back(
      {{"name", "Row"},
       {"position", {0, 0, 0}},
       {"components", json::array({{{"type", "Landmark"}, {"mTYPE", static_cast<int>(Landmark::_STICK)}}})},
       {"children", blocks}});
  Play(s);
  PlayerFire& ball = *Ball("A");
  Launch(ball, {6, 0, 0});
  // The row is sticky, so a ball that did not break it would be held at the first block. The 120
  // steps must carry the ball past x = 4 yet end before the 3-second effects go, as those are
  // counted below.
  Steps(120);
  EXPECT_GT(ball.transform().position().x, 4) << "the ball broke its way through";
  // A block the ball meets with both its own box and its trigger box in one step is
  // reported by both contacts; it breaks, shows its effect and counts once.
  EXPECT_EQ(Manager().destoryNum, 3);
  EXPECT_EQ(ActiveCopies("Broken stick"), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Object("Pieces/Row/Block " + std::to_string(k)), nullptr);
}

}  // namespace
}  // namespace test
