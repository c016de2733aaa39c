// The aim lines drawn while a ball is aimed.
#include <cmath>
#include <numbers>

#include "gameplay/stage_fixture.h"
#include "gameplay/stage_start.h"
#include "gameplay/stage_surroundings.h"

namespace test {
namespace {

// Draws aim lines in small built stages and checks their points, lengths and colours. A test
// describes its stage with a StageBuilder, plays it, puts a ball into the aiming state with Aim,
// runs a step so that the lines are redrawn, and then reads the LineRenderers. Changes to the
// stage's JSON have to come before Play, while Aim needs the playing ball and so comes after it.
// The last suite leaves the drawn lines aside and compares the two strategies of aim::Simulate
// directly on the stage files.
class AimTest : public StageTest {
 protected:
  StageBuilder Stage() {
    StageBuilder s;
    s.Ball("A", {-8, 0, 0});
    s.Ball("B", {-8, 8, 0});
    return s;
  }
  // Holds ball A as a finger would: grabbed, turned toward `degrees` (0 = +x) at `strength`.
  void Aim(float degrees, float strength, std::string_view ball = "A") {
    PlayerFire& b = *Ball(ball);
    b.mSTATE(PlayerFire::_READY);
    b.fireStrength(strength);
    // The ball flies along its up axis, which points to +y when unrotated, hence the 90 degrees
    // taken off: 0 turns it by -90 onto +x, and 90 leaves it upright.
    b.transform().SetRotation(engine::Quaternion::AngleAxis(degrees - 90, {0, 0, 1}));
  }
  engine::LineRenderer& Line(const char* name = "Aim lines/Sight 0") {
    return *Object(name)->GetComponent<engine::LineRenderer>();
  }
  // Adds up the segments, so a bent line counts its whole path and not the distance between its
  // ends. Fewer than two points give 0.
  static float Length(const engine::LineRenderer& line) {
    float total = 0;
    for (int i = 1; i < line.positionCount(); ++i)
      total += math::Distance(line.GetPosition(i - 1), line.GetPosition(i));
    return total;
  }
};

TEST_F(AimTest, AStraightLineIsAsLongAsTheStrengthAllows) {
  StageBuilder s = Stage();
  // At rate 1, strength 500 allows 500 * 1 / 100 = 5 units, and the video line gets twice that.
  s.Trajectory()["lenLimitRate"] = 1;
  Play(s);
  Main().b_videoItem = true;
  Aim(0, 500);
  Steps();
  // The first step whose summed length passes 5 ends the normal line, 10 the video line.
  const engine::LineRenderer& normal = Line();
  EXPECT_GT(Length(normal), 5.0f);
  EXPECT_LE(Length(normal), 5.1f);
  EXPECT_NEAR(normal.GetPosition(normal.positionCount() - 1).y, 0, 1e-4f);
  // Ball A starts at x = -8, so a line of more than 5 units to the right ends beyond -3.
  EXPECT_GT(normal.GetPosition(normal.positionCount() - 1).x, -3.0f);
  const engine::LineRenderer& video = Line("Aim lines/Video 0");
  EXPECT_GT(Length(video), 10.0f);
  EXPECT_LE(Length(video), 10.1f);
  EXPECT_EQ(normal.startWidth, 0.2f);
  EXPECT_EQ(normal.endWidth, 0.2f);
}

TEST_F(AimTest, TheVideoLineIsDrawnOnlyWithTheReward) {
  Play(Stage());
  Aim(0, 800);
  Steps();
  EXPECT_GT(Line().positionCount(), 1);
  EXPECT_EQ(Line("Aim lines/Video 0").positionCount(), 0);
  Main().b_videoItem = true;
  Steps();
  EXPECT_GT(Length(Line("Aim lines/Video 0")), 15.9f);
}

TEST_F(AimTest, TheStepCapComesFirstFromStrengthAThousand) {
  Play(Stage());
  // Strength 1500 would allow 150 units at the stage's usual rate, but 1000 points have only 999
  // gaps of 0.1 between them, which makes 99.9. At strength 1000 the allowance is 100, so the cap
  // already comes first there.
  Aim(0, 1500);
  Steps();
  EXPECT_EQ(Line().positionCount(), 1000);
  EXPECT_NEAR(Length(Line()), 99.9f, 0.01f);
}

struct ColourCase {
  const char* label;
  float strength;
  engine::Color start, end;
};

class AimColour : public AimTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(AimColour, RedAtFullStrengthElseTheStageColourFadingOut) {
  Play(Stage());
  Aim(0, GetParam().strength);
  Steps();
  EXPECT_EQ(Line().startColor, GetParam().start);
  EXPECT_EQ(Line().endColor, GetParam().end);
}

// 1999 sits right below the switch: the stage's colour is back and its far end has alpha 0, while
// at 2000 both ends are opaque red.
INSTANTIATE_TEST_SUITE_P(Aim, AimColour,
                         ::testing::Values(ColourCase{"FullStrength", 2000, {1, 0, 0, 1}, {1, 0, 0, 1}},
                                           ColourCase{
                                               "OneBelowFull", 1999, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 0}},
                                           ColourCase{"Weak", 100, {0.2f, 0.4f, 0.6f, 1}, {0.2f, 0.4f, 0.6f, 0}}),
                         ByLabel());

TEST_F(AimTest, TheVideoLineKeepsTheStagesColours) {
  StageBuilder s = Stage();
  s.ObjectOf("Video 0")["components"][0]["startColor"] = {0, 1, 0, 1};
  Play(s);
  Main().b_videoItem = true;
  Aim(0, 2000);
  Steps();
  EXPECT_EQ(Line("Aim lines/Video 0").startColor, (engine::Color{0, 1, 0, 1}));
}

TEST_F(AimTest, BendsMirrorLikeAtABouncer) {
  StageBuilder s = Stage();
  s.Piece("Bouncer", Landmark::_BOUNCE, {0, 0, 0}, {1, 30, 1});
  Play(s);
  Aim(45, 1000);  // 100 units allowed, 999 steps of 0.1
  Steps();
  const engine::LineRenderer& line = Line();
  Vector3 last = line.GetPosition(line.positionCount() - 1);
  Vector3 before = line.GetPosition(line.positionCount() - 2);
  Vector3 dir = (last - before).Normalized();
  EXPECT_NEAR(dir.x, -std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(dir.y, std::sqrt(0.5f), 1e-4f);
  // The bend lies where the physics world finds the contact: at 20 units per second the
  // ball moves 0.4 per physics step, less than its radius, so the contact is found at the
  // end of the step that reaches the bouncer: no nearer than where the ball's sphere touches
  // its face at x = -0.5, less than a step beyond, and a whole number of steps out.
  Vector3 corner = line.GetPosition(0);
  for (int i = 0; i < line.positionCount(); ++i)
    if (line.GetPosition(i).x > corner.x) corner = line.GetPosition(i);
  const float stepLength = 1000 / PlayerFire::kStrengthPerSpeed * 0.02f;
  EXPECT_GE(corner.x, -0.93f - 1e-3f);
  EXPECT_LT(corner.x, -0.93f + stepLength * std::sqrt(0.5f));
  const float steps = math::Distance(corner, line.GetPosition(0)) / stepLength;
  EXPECT_NEAR(steps, std::round(steps), 1e-3f);
}

struct EndCase {
  const char* label;
  int kind;  // -1: a wall without a piece
  bool elastic;
  enum Then { Ends, Slides, Rebounds } then;
  bool blocks = false;  // the piece is a body of three blocks, as the stages build boxes
};

class AimAtAWall : public AimTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(AimAtAWall, EndsAtStickyPiecesAndSlidesAlongWalls) {
  const EndCase& c = GetParam();
  StageBuilder s = Stage();
  if (c.blocks) {
    json blocks = json::array();
    for (int k = 0; k < 3; ++k)
      blocks.push_back({{"name", "Block " + std::to_string(k)},
                        {"position", {0, (k - 1) * 10.0 / 3, 0}},
                        {"scale", {1, 10.0 / 3, 1}},
                        {"components", json::array({{{"type", "BoxCollider"}}})}});
    s.ObjectOf("Pieces")["children"].push_back(
        {{"name", "Wall"},
         {"position", {0, 0, 0}},
         {"components", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                                     {{"type", "Landmark"}, {"mTYPE", c.kind}}})},
         {"children", blocks}});
  } else if (c.kind < 0) {
    s.Wall("Wall", {0, 0, 0}, {1, 10, 1});
  } else {
    s.Piece("Wall", static_cast<Landmark::TYPE>(c.kind), {0, 0, 0}, {1, 10, 1});
  }
  s.Component("A", "PlayerFire")["iselasticity"] = c.elastic;
  Play(s);
  Aim(20, 1000);
  Steps();
  const engine::LineRenderer& line = Line();
  Vector3 last = line.GetPosition(line.positionCount() - 1);
  switch (c.then) {
    case EndCase::Ends:
      // Where the ball's sphere, less the depth a ball sinks into what it touches, meets
      // the face at x = -0.5.
      EXPECT_NEAR(last.x, -0.88f, 1e-3f) << "the line stops where the ball touches";
      EXPECT_LT(line.positionCount(), 100);
      break;
    case EndCase::Rebounds:
      EXPECT_LT(last.x, -2) << "rebounded";
      break;
    case EndCase::Slides:
      // Slides up along the face, then on past the wall's end.
      EXPECT_GT(last.y, 5);
      EXPECT_GT(last.x, -1);
      EXPECT_EQ(line.positionCount(), 1000);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Aim, AimAtAWall,
    ::testing::Values(EndCase{"Sticky", Landmark::_STICK, false, EndCase::Ends},
                      EndCase{"StickyBlocks", Landmark::_STICK, false, EndCase::Ends, true},
                      EndCase{"WallSlides", -1, false, EndCase::Slides},
                      EndCase{"WallSlidesAnElasticBallToo", -1, true, EndCase::Slides},
                      EndCase{"PlainSlides", Landmark::_NONE, false, EndCase::Slides},
                      EndCase{"PlainRebounds", Landmark::_NONE, true, EndCase::Rebounds},
                      EndCase{"PlainBlocksRebound", Landmark::_NONE, true, EndCase::Rebounds, true},
                      EndCase{"BouncerBlocksRebound", Landmark::_BOUNCE, false, EndCase::Rebounds, true}),
    ByLabel());

struct PlainRowCase {
  const char* label;
  bool gravity;
  bool elastic;
};

class AimAtAPlainPiece : public AimTest, public ::testing::WithParamInterface<PlainRowCase> {
 protected:
  // Positions are taken relative to the first point, which lets a line at z = 0 be compared with
  // one at z = 10.
  static std::vector<Vector3> Points(const engine::LineRenderer& line) {
    std::vector<Vector3> points;
    for (int i = 0; i < line.positionCount(); ++i) points.push_back(line.GetPosition(i) - line.GetPosition(0));
    return points;
  }
};

// A plain piece rebounds an elastic ball; a wall without a piece has no rule, and the
// physics world slides every ball along it. The two lines part only for an elastic ball.
TEST_P(AimAtAPlainPiece, ReboundsOnlyWhereARuleDoes) {
  // Ball A before a plain piece, ball B before the same wall without a piece, out of the
  // way along z.
  StageBuilder s;
  s.Ball("A", {-8, 0, 0});
  s.Ball("B", {-8, 0, 10});
  s.Piece("Plain", Landmark::_NONE, {0, 0, 0}, {1, 10, 1});
  s.Wall("Wall", {0, 0, 10}, {1, 10, 1});
  for (const char* ball : {"A", "B"}) {
    s.Component(ball, "PlayerFire")["isGravity"] = GetParam().gravity;
    s.Component(ball, "PlayerFire")["iselasticity"] = GetParam().elastic;
  }
  Play(s);
  Aim(20, 1000, "A");
  Aim(20, 1000, "B");
  Steps();
  std::vector<Vector3> plain = Points(Line("Aim lines/Sight 0"));
  std::vector<Vector3> wall = Points(Line("Aim lines/Sight 1"));
  ASSERT_GT(plain.size(), 100u) << "the line meets the piece";
  EXPECT_EQ(plain == wall, !GetParam().elastic);
}

INSTANTIATE_TEST_SUITE_P(Aim, AimAtAPlainPiece,
                         ::testing::Values(PlainRowCase{"SlidesWithoutGravity", false, false},
                                           PlainRowCase{"ReboundsWithoutGravity", false, true},
                                           PlainRowCase{"SlidesUnderGravity", true, false},
                                           PlainRowCase{"ReboundsUnderGravity", true, true}),
                         ByLabel());

struct OneWayAimCase {
  const char* label;
  Landmark::WAY way;
  bool through;
};

class AimAtAOneWayWall : public AimTest, public ::testing::WithParamInterface<OneWayAimCase> {};

TEST_P(AimAtAOneWayWall, GoesThroughFromTheOpenSideOnly) {
  StageBuilder s = Stage();
  s.Piece("Gate", Landmark::_ONEWAY, {0, 0, 0}, {1, 30, 1})["mWAY"] = static_cast<int>(GetParam().way);
  Play(s);
  // The line runs toward +x. Unhindered it gets 99.9 units from x = -8, to about 91.9, so 50 is
  // clearly past the gate, while a refused line stays left of the gate's centre.
  Aim(0, 1000);
  Steps();
  Vector3 last = Line().GetPosition(Line().positionCount() - 1);
  if (GetParam().through) {
    EXPECT_GT(last.x, 50);
  } else {
    EXPECT_LT(last.x, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Aim, AimAtAOneWayWall,
                         ::testing::Values(OneWayAimCase{"Open", Landmark::_RIGHT, true},
                                           OneWayAimCase{"Closed", Landmark::_LEFT, false}),
                         ByLabel());

TEST_F(AimTest, TheOtherBallAndBreakingBallsGoStraight) {
  StageBuilder s;
  s.Ball("A", {-8, 0, 0});
  s.Ball("B", {-2, 0, 0});
  s.Piece("Zone", Landmark::_Velocity, {3, 0, 0}, {2, 4, 1});
  s.Wall("Wall", {12, 0, 0}, {1, 4, 1});
  Play(s);
  Aim(0, 600);
  Steps();
  // Straight through the other ball and the speed zone (a straight flight keeps its path at
  // any speed), stopped only by the wall (within a step: a step that meets the wall head-on
  // stays where it began).
  const float segment = 0.1f;
  const engine::LineRenderer& line = Line();
  float maxX = -100;
  for (int i = 0; i < line.positionCount(); ++i) {
    Vector3 p = line.GetPosition(i);
    maxX = std::max(maxX, p.x);
    if (p.x < 11) {
      EXPECT_NEAR(p.y, 0, 1e-4f) << "point " << i;
    }
  }
  EXPECT_NEAR(maxX, 11.5f - 0.38f, segment);
  Main().b_PassItem = true;
  Aim(0, 2000);
  Steps();
  Vector3 last = Line().GetPosition(Line().positionCount() - 1);
  EXPECT_NEAR(last.y, 0, 1e-4f);
  EXPECT_GT(last.x, 80) << "through the wall";
}

// Zones in the way: deadly ones end the line where the ball's sphere first touches them
// (the ball dies there); wind, pickups and, for a falling ball, speed zones change the
// flight in ways the line does not follow, so it ends there with a bar across it as wide as
// the ball. A ball that breaks pieces breaks deadly zones and pickups but not game-over zones.
struct ZoneCase {
  const char* label;
  Landmark::TYPE kind;
  bool gravity, passItem;
  enum Then { Through, Dies, Unforeseen } then;
};

class AimAtAZone : public AimTest, public ::testing::WithParamInterface<ZoneCase> {};

TEST_P(AimAtAZone, EndsWhereTheFlightStopsOrCannotBeForeseen) {
  const ZoneCase& c = GetParam();
  StageBuilder s;
  s.Ball("A", {-8, 0, 0})["isGravity"] = c.gravity;
  s.Ball("B", {-8, 8, 0});
  s.Piece("Zone", c.kind, {0, 0, 0}, {2, 30, 1});
  Play(s);
  Main().b_PassItem = c.passItem;
  Aim(c.gravity ? 30 : 0, 2000);
  Steps();
  const engine::LineRenderer& line = Line();
  float maxX = -100;
  for (const Vector3& p : line.positions()) maxX = std::max(maxX, p.x);
  const engine::LineRenderer* mark = nullptr;
  for (auto* r : engine::FindObjectsOfType<engine::LineRenderer>())
    if (r->gameObject().name() == "Line end" && r->positionCount() > 0) mark = r;
  if (c.then == ZoneCase::Through) {
    EXPECT_GT(maxX, 5);
    EXPECT_EQ(mark, nullptr);
    return;
  }
  // The ball's sphere of radius 0.43 touches the zone's face at x = -1.
  EXPECT_NEAR(maxX, -1.43f, 0.01f);
  ASSERT_EQ(mark != nullptr, c.then == ZoneCase::Unforeseen);
  if (!mark) return;
  // Across the end, reaching the ball's radius to each side, and ahead of nothing the line
  // drew: the bar hides neither the path nor the zone.
  const Vector3 end = line.GetPosition(line.positionCount() - 1);
  const Vector3 heading = (end - line.GetPosition(line.positionCount() - 2)).Normalized();
  ASSERT_EQ(mark->positionCount(), 2);
  for (const Vector3& p : mark->positions()) {
    EXPECT_NEAR(math::Distance(p, end), 0.43f, 1e-3f);
    EXPECT_NEAR(math::Dot(p - end, heading), 0, 1e-3f);
  }
  // Gone with the shot.
  Launch(*Ball("A"), {1, 0, 0});
  Steps();
  EXPECT_EQ(mark->positionCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Aim, AimAtAZone,
    ::testing::Values(ZoneCase{"Deadly", Landmark::_DIE, false, false, ZoneCase::Dies},
                      ZoneCase{"GameOver", Landmark::_GAMEOVER, false, false, ZoneCase::Dies},
                      ZoneCase{"Wind", Landmark::_Wind, false, false, ZoneCase::Unforeseen},
                      ZoneCase{"SizePickup", Landmark::_SizeChange, false, false, ZoneCase::Unforeseen},
                      ZoneCase{"Speed", Landmark::_Velocity, false, false, ZoneCase::Through},
                      ZoneCase{"SpeedForAFallingBall", Landmark::_Velocity, true, false, ZoneCase::Unforeseen},
                      ZoneCase{"DeadlyBroken", Landmark::_DIE, false, true, ZoneCase::Through},
                      ZoneCase{"PickupBroken", Landmark::_SizeChange, false, true, ZoneCase::Through},
                      ZoneCase{"GameOverForABreakingBall", Landmark::_GAMEOVER, false, true, ZoneCase::Dies},
                      ZoneCase{"WindForABreakingBall", Landmark::_Wind, false, true, ZoneCase::Unforeseen}),
    ByLabel());

// A piece that moves: the line cannot say where the ball will meet it, so it ends where the
// ball enters the box the piece sweeps over its way, whether the piece is there now or not.
TEST_F(AimTest, EndsWhereAMovingPieceMayBe) {
  StageBuilder s = Stage();
  json& gate = s.Piece("Gate", Landmark::_NONE, {0, 6, 0}, {1, 2, 1});
  (void)gate;
  s.ObjectOf("Gate")["components"].push_back({{"type", "PingPongMover"}, {"offset", {0, -12, 0}}, {"period", 4}});
  Play(s);
  Aim(0, 1000);
  Steps();
  float maxX = -100;
  for (const Vector3& p : Line().positions()) maxX = std::max(maxX, p.x);
  // The gate's box, 1 wide at x = 0, swept from y = 7 down to y = -7, grown by the radius.
  EXPECT_NEAR(maxX, -0.93f, 0.01f);
  int marks = 0;
  for (auto* r : engine::FindObjectsOfType<engine::LineRenderer>())
    if (r->gameObject().name() == "Line end" && r->positionCount() > 0) ++marks;
  EXPECT_EQ(marks, 1);
}

// A ball that lies on a piece before its launch is in a contact that began long ago: no
// rule fires while it stays on it, so an elastic ball shot down into its floor slides.
TEST_F(AimTest, APieceTheBallLiesOnIsBareGeometryToIt) {
  StageBuilder s;
  s.Ball("A", {-8, 0, 0})["iselasticity"] = true;
  s.Ball("B", {-8, 8, 0});
  s.Component("A", "PlayerFire")["isGravity"] = true;
  s.Piece("Floor", Landmark::_NONE, {0, -0.93f, 0}, {40, 1, 1});
  Play(s);
  Aim(-30, 500);
  Steps();
  for (const Vector3& p : Line().positions()) EXPECT_LT(p.y, 0.01f) << "no rebound off the floor";
  EXPECT_GT(Line().positions().back().x, -4) << "along the floor";
}

TEST_F(AimTest, ALaunchedBallsLinesDisappear) {
  Play(Stage());
  Main().b_videoItem = true;
  Aim(0, 800);
  Steps();
  // Makes sure that a line was really drawn before the launch; otherwise a hidden one would prove
  // nothing.
  ASSERT_GT(Line().positionCount(), 1);
  Launch(*Ball("A"), {10, 0, 0});
  Steps();
  EXPECT_FALSE(Object("Aim lines/Sight 0")->activeSelf());
  EXPECT_FALSE(Object("Aim lines/Video 0")->activeSelf());
  EXPECT_TRUE(Object("Aim lines/Sight 1")->activeSelf()) << "the other ball's line stays";
}

// A release below the take-back strength fires nothing, so no line is drawn for it; from
// that strength on the release launches and the line shows where.
TEST_F(AimTest, BelowTheTakeBackStrengthNoLineIsDrawn) {
  Play(Stage());
  for (float strength : {0.0f, PlayerFire::kCancelStrength - 1}) {
    Aim(0, strength);
    Steps();
    EXPECT_EQ(Line().positionCount(), 0) << "strength " << strength;
  }
  Aim(0, PlayerFire::kCancelStrength);
  Steps();
  EXPECT_GT(Line().positionCount(), 1);
}

TEST_F(AimTest, ANewLineIsMadeForEachBallWhenTheStageGivesNone) {
  StageBuilder s = Stage();
  // Without this array the lines are no longer found under "Aim lines", so the loop below looks
  // for them by the name "Sight line" and counts those with more than one point, which only the
  // aimed ball's line has.
  s.Trajectory().erase("sightLineArr");
  Play(s);
  Aim(90, 700);
  Steps();
  int drawn = 0;
  for (auto* line : engine::FindObjectsOfType<engine::LineRenderer>())
    if (line->gameObject().name() == "Sight line" && line->positionCount() > 1) ++drawn;
  EXPECT_EQ(drawn, 1);
}

TEST_F(AimTest, AFallingBallsLineCurvesDown) {
  StageBuilder s = Stage();
  s.Component("A", "PlayerFire")["isGravity"] = true;
  Play(s);
  Aim(45, 700);
  Steps();
  const engine::LineRenderer& line = Line();
  // The chord's height at b is found by dividing by c.x - a.x, so the shot must travel sideways;
  // the aim of 45 degrees sees to that.
  Vector3 a = line.GetPosition(0), b = line.GetPosition(line.positionCount() / 2),
          c = line.GetPosition(line.positionCount() - 1);
  // The middle point lies above the chord of a parabola opening downward.
  float chordY = a.y + (c.y - a.y) * (b.x - a.x) / (c.x - a.x);
  EXPECT_GT(b.y, chordY + 0.5f);
}

// Looking ahead must draw exactly the line that casting every step draws.
class LookAhead : public StageTest, public ::testing::WithParamInterface<int> {};

TEST_P(LookAhead, DrawsTheSameLineAsCastingEveryStep) {
  PlayStageFile(GetParam());
  Steps();
  StageSurroundings world;
  std::vector<Vector3> fast, slow;
  int compared = 0;
  for (PlayerFire* ball : engine::FindObjectsOfType<PlayerFire>()) {
    for (int degrees = 0; degrees < 360; degrees += 10) {
      for (float strength : {150.0f, 700.0f, 2000.0f}) {
        float rad = degrees * std::numbers::pi_v<float> / 180;
        aim::Shot shot;
        shot.start = ball->transform().position();
        // Built by hand in the same terms as a real shot: the speed is strength * 0.02, so 700
        // gives 14 units per second.
        shot.velocity = Vector3(std::cos(rad), std::sin(rad), 0) * strength * 0.02f;
        shot.gravity = ball->isGravity;
        shot.g = engine::physics::gravity();
        shot.elastic = ball->iselasticity;
        // The strengths allow 15, 70 and 200 units, so the lines compared include some ended by
        // length and some by the cap on points.
        shot.limit = strength * 10 / 100;
        aim::Simulate(shot, world, fast, aim::Strategy::LookAhead);
        aim::Simulate(shot, world, slow, aim::Strategy::StepByStep);
        // Compared for exact equality, without a tolerance: skipping casts may not shift a single
        // point.
        ASSERT_EQ(fast, slow) << "stage " << GetParam() << ", " << degrees << " degrees, strength " << strength;
        ++compared;
      }
    }
  }
  // Two balls, 36 directions and 3 strengths make 216 comparisons. A stage in which no ball was
  // found would otherwise pass without comparing anything.
  EXPECT_EQ(compared, 2 * 36 * 3);
}

// Range leaves out its end value, so the + 1 brings in the last stage.
INSTANTIATE_TEST_SUITE_P(Stages, LookAhead, ::testing::Range(1, stage_start::kLastStage + 1));

}  // namespace
}  // namespace test
