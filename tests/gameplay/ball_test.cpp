// Grabbing, aiming and launching a ball, and what it records in flight.
#include <cmath>

#include "gameplay/stage_fixture.h"
#include "platform/render.h"
#include "shell/VideoUI.h"

namespace test {
namespace {

using engine::TouchPhase;
using engine::Vector2;

// Plays a stage with two balls and feeds it touches, then checks the first ball's state, velocity,
// strength ring and recorded path. A touch that begins near a ball puts it into _READY, moving the
// finger sets strength and direction, and lifting it launches the ball into _FIRE. Each touch
// phase needs a game step of its own before its effect can be read. Tests about flight skip the
// touches and use Launch, and reward flags on Main are set before the stage is played.
class BallTest : public StageTest {
 protected:
  // Two balls far apart on the play plane; the first one is where the test wants it.
  void PlayWithBallAt(Vector3 position, Vector3 other = {-9, -9, 0}) {
    StageBuilder s;
    s.Ball("A", position);
    s.Ball("B", other);
    Play(s);
  }
  // One step per phase: the grab, the pull and the launch are each handled before the next touch
  // arrives, and the ball has been launched when this returns.
  void Drag(int finger, Vector2 from, Vector2 to) {
    game.Touch(finger, TouchPhase::Began, from);
    game.Step();
    game.Touch(finger, TouchPhase::Moved, to);
    game.Step();
    game.Touch(finger, TouchPhase::Ended, to);
    game.Step();
  }
};

struct GrabCase {
  const char* label;
  float ballX;
  bool grabs;
};

class GrabDistance : public BallTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(GrabDistance, ATouchGrabsOnlyWithinTwoUnits) {
  // The middle of the screen lies over the world origin.
  PlayWithBallAt({GetParam().ballX, 0, 0});
  game.Touch(0, TouchPhase::Began, {960, 540});
  game.Step();
  EXPECT_EQ(Ball("A")->mSTATE(), GetParam().grabs ? PlayerFire::_READY : PlayerFire::_NONE);
}

// The reach is exclusive: 1.99 units away still grabs and exactly 2 does not, on either side.
INSTANTIATE_TEST_SUITE_P(Ball, GrabDistance,
                         ::testing::Values(GrabCase{"RightAt1_99", 1.99f, true}, GrabCase{"RightAt2", 2.0f, false},
                                           GrabCase{"LeftAt1_99", -1.99f, true}, GrabCase{"LeftAt2", -2.0f, false},
                                           GrabCase{"OnTheBall", 0, true}),
                         ByLabel());

struct DragCase {
  const char* label;
  int width, height;
  Vector2 drag;  // pixels, from the grab point to where the finger is lifted
  float strength;
};

class DragStrength : public BallTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragStrength, DragLengthOnTheReferenceScreenSetsStrengthAndDirection) {
  const DragCase& c = GetParam();
  PlayWithBallAt({0, 0, 0});
  game.SetScreen(c.width, c.height);
  game.Step();
  Vector2 start = ScreenOf(Ball("A")->transform().position());
  Drag(0, start, start + c.drag);

  PlayerFire& ball = *Ball("A");
  EXPECT_NEAR(ball.fireStrength(), c.strength, 0.01f);
  EXPECT_EQ(ball.mSTATE(), PlayerFire::_FIRE);
  // Slingshot: the ball flies away from the finger, at strength / 50 units per second.
  Vector3 expected = Vector3(-c.drag.x, -c.drag.y, 0).Normalized() * (c.strength / 50);
  Vector3 v = ball.mRigidbody->velocity();
  EXPECT_NEAR(v.x, expected.x, 1e-3f);
  EXPECT_NEAR(v.y, expected.y, 1e-3f);
  // The aim turned the ball's up axis, along which its line started, the same way.
  Vector3 up = ball.transform().up();
  EXPECT_NEAR(up.x, expected.Normalized().x, 1e-4f);
  EXPECT_NEAR(up.y, expected.Normalized().y, 1e-4f);
}

// The drag is scaled to a screen 1920 wide and multiplied by 5: 80 pixels at 1280 count as 120 and
// give 600. The result stops at 2000, so 300 pixels, counting as 450, do not give 2250.
INSTANTIATE_TEST_SUITE_P(Ball, DragStrength,
                         ::testing::Values(DragCase{"Small80Across", 1280, 720, {-80, 0}, 600},
                                           DragCase{"Small80Down", 1280, 720, {0, -80}, 600},
                                           DragCase{"Small300IsLimited", 1280, 720, {-300, 0}, 2000},
                                           DragCase{"Reference400ReachesTheLimit", 1920, 1080, {0, 400}, 2000},
                                           DragCase{"LowerLeftAimsUpperRight", 1920, 1080, {-60, -80}, 500}),
                         ByLabel());

// While aiming, the strength ring's arc covers the share of full power the pull gives,
// turns red at full power, and is gone once the ball flies.
TEST_F(BallTest, TheStrengthRingFollowsThePullAndGoesAtLaunch) {
  PlayWithBallAt({0, 0, 0});
  game.SetScreen(1920, 1080);
  game.Step();
  const Vector2 start = ScreenOf(Ball("A")->transform().position());
  // Looks the ring up anew on each call and returns null when it is gone, so it can also be asked
  // after the launch.
  auto arcOf = [&]() -> engine::LineRenderer* {
    engine::GameObject* ring = game.engine().Find("Strength ring");
    return ring ? ring->GetComponent<engine::LineRenderer>() : nullptr;
  };
  // The turn the arc covers, from the top, clockwise.
  auto turn = [](const engine::LineRenderer& arc, Vector3 centre) {
    const Vector3 end = arc.positions().back() - centre;
    // With x before y, atan2 measures from straight up and clockwise: an end point to the right of
    // the centre gives a quarter turn, 0.25. The left half comes out negative and is moved up by a
    // full turn.
    float angle = std::atan2(end.x, end.y);
    if (angle < 0) angle += 2 * 3.14159265f;
    return angle / (2 * 3.14159265f);
  };
  game.Touch(0, TouchPhase::Began, start);
  game.Step();
  game.Touch(0, TouchPhase::Moved, start + Vector2{-100, 0});  // 500 of 2000
  game.Step();
  engine::LineRenderer* arc = arcOf();
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(turn(*arc, Ball("A")->transform().position()), 0.25f, 0.02f);
  EXPECT_GT(arc->startColor.g, 0.5f);
  game.Touch(0, TouchPhase::Moved, start + Vector2{-500, 0});  // past full power
  game.Step();
  EXPECT_NEAR(arc->startColor.r, 1, 1e-6f);
  EXPECT_LT(arc->startColor.g, 0.3f);
  // A closed ring ends where it starts, at the top, where turn() cannot tell 1 from 0. The number
  // of points is checked instead.
  EXPECT_GT(arc->positionCount(), 60);
  game.Touch(0, TouchPhase::Ended, start + Vector2{-500, 0});
  game.Step();
  game.Step();
  // Goes through the lookup again, because the pointer held in arc may no longer be used once the
  // ring is gone.
  EXPECT_EQ(arcOf(), nullptr);
}

struct WindowCase {
  int width, height;
};

class WindowShape : public BallTest, public ::testing::WithParamInterface<WindowCase> {};

// On any window shape a finger on the ball as it is drawn grabs it, one 2.5 units beside
// it does not, and a pull as long on the glass is as strong sideways as upwards, and as
// strong as the same share of the play area's width on a 16:9 window.
TEST_P(WindowShape, TouchesLandWhereTheBallIsDrawnAndPullsAreEvenBothWays) {
  const WindowCase& c = GetParam();
  game.SetScreen(c.width, c.height);
  PlayWithBallAt({0, 0, 0});
  PlayerFire& ball = *Ball("A");
  game.Touch(0, TouchPhase::Began, ScreenOf({2.5f, 0, 0}));
  Steps();
  EXPECT_EQ(ball.mSTATE(), PlayerFire::_NONE) << "grabbed from beside the ball";
  game.Touch(0, TouchPhase::Ended, ScreenOf({2.5f, 0, 0}));
  Steps();
  game.Touch(0, TouchPhase::Began, ScreenOf({0, 0, 0}));
  Steps();
  ASSERT_EQ(ball.mSTATE(), PlayerFire::_READY);
  // Two world units of pull, as the window shows them, sideways and then downwards.
  float strengths[2] = {};
  for (int way = 0; way < 2; ++way) {
    game.Touch(0, TouchPhase::Moved, ScreenOf(way == 0 ? Vector3{-2, 0, 0} : Vector3{0, -2, 0}));
    Steps();
    strengths[way] = ball.fireStrength();
  }
  // Two units are the same share of the play area on every window: of its 1920 reference
  // pixels across, 2 / (2 · 20 · tan 30° · 16 / 9).
  const float pull = 2 / (40 * std::tan(30 * math::kDeg2Rad) * 16 / 9) * PlayerFire::kReferenceWidth;
  ASSERT_LT(pull * 5 * ball.strengthRate, ball.maxPow);
  EXPECT_NEAR(strengths[0], pull * 5 * ball.strengthRate, strengths[0] * 0.01f);
  EXPECT_NEAR(strengths[1], strengths[0], strengths[0] * 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowShape,
                         ::testing::Values(WindowCase{1920, 1080}, WindowCase{1024, 768}, WindowCase{1280, 1024},
                                           WindowCase{2560, 1080}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(BallTest, LiftingWithoutAMoveLaunchesAtTheStrengthLeftOver) {
  PlayWithBallAt({0, 0, 0});
  Vector2 start = ScreenOf({0, 0, 0});
  game.Touch(0, TouchPhase::Began, start);
  game.Step();
  game.Touch(0, TouchPhase::Ended, start + Vector2{-30, 0});
  game.Step();
  Vector3 v = Ball("A")->mRigidbody->velocity();
  // 30 pixels of pull would mean strength 150 and a speed of 3. The 10 comes from strength 500,
  // which the ball already had: without a Moved touch, lifting sets only the direction.
  EXPECT_NEAR(v.x, 10, 1e-4f);
  EXPECT_NEAR(v.y, 0, 1e-4f);
}

// A finger lifted back on the ball, or after too small a pull, takes the shot back: the
// ball waits again, silent and without a line, and the next grab aims it afresh. Points
// are world points on the play plane, relative to the ball.
struct ReleaseCase {
  const char* label;
  Vector3 down, moved, up;
  bool launches;
};

class Release : public BallTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, OnTheBallOrTooWeakTakesTheShotBack) {
  const ReleaseCase& c = GetParam();
  PlayWithBallAt({0, 0, 0});
  PlayerFire& ball = *Ball("A");
  game.Touch(0, TouchPhase::Began, ScreenOf(c.down));
  Steps();
  ASSERT_EQ(ball.mSTATE(), PlayerFire::_READY);
  if (c.moved != c.down) {
    game.Touch(0, TouchPhase::Moved, ScreenOf(c.moved));
    Steps();
  }
  if (c.up != c.moved) {
    game.Touch(0, TouchPhase::Moved, ScreenOf(c.up));
    Steps();
  }
  Steps();  // the line of the last aim
  const engine::LineRenderer& line = *Object("Aim lines/Sight 0")->GetComponent<engine::LineRenderer>();
  // Before the release the line already tells: drawn only for a release that launches.
  EXPECT_EQ(line.positionCount() > 1, c.launches) << "the line promises what the release does";
  game.Touch(0, TouchPhase::Ended, ScreenOf(c.up));
  Steps();
  Steps();
  if (c.launches) {
    EXPECT_EQ(ball.mSTATE(), PlayerFire::_FIRE);
    EXPECT_EQ(Sounding("_shoot"), 1);
    return;
  }
  EXPECT_EQ(ball.mSTATE(), PlayerFire::_NONE);
  EXPECT_EQ(Velocity(ball), Vector3::Zero());
  EXPECT_EQ(Sounding("_shoot"), 0);
  EXPECT_EQ(line.positionCount(), 0) << "no line left drawn";
  EXPECT_EQ(game.engine().Find("Strength ring"), nullptr);
  // The ball is ready for the next try, by the same or another finger.
  game.Touch(3, TouchPhase::Began, ScreenOf({0, 0, 0}));
  Steps();
  game.Touch(3, TouchPhase::Moved, ScreenOf({-3, 0, 0}));
  Steps(2);
  EXPECT_GT(line.positionCount(), 1);
  game.Touch(3, TouchPhase::Ended, ScreenOf({-3, 0, 0}));
  Steps();
  EXPECT_EQ(ball.mSTATE(), PlayerFire::_FIRE);
  EXPECT_GT(Velocity(ball).x, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ball, Release,
    ::testing::Values(ReleaseCase{"ATap", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, false},
                      ReleaseCase{"PulledAndBackOnTheBall", {1.5f, 0, 0}, {5, 0, 0}, {0.3f, 0.2f, 0}, false},
                      ReleaseCase{"ATinyPullOffTheBall", {1.5f, 0, 0}, {1.6f, 0, 0}, {1.6f, 0, 0}, false},
                      ReleaseCase{"JustOffTheBall", {0, 0, 0}, {0, 0.6f, 0}, {0, 0.6f, 0}, true},
                      ReleaseCase{"LiftedOffTheBallWithoutAMove", {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, true}),
    ByLabel());

TEST_F(BallTest, OnlyTheGrabbingFingerLaunches) {
  PlayWithBallAt({0, 0, 0});
  Vector2 start = ScreenOf({0, 0, 0});
  game.Touch(0, TouchPhase::Began, start);
  game.Step();
  game.Touch(1, TouchPhase::Began, start + Vector2{500, 0});
  game.Step();
  // Nor does it re-aim the held ball.
  const Vector3 upBefore = Ball("A")->transform().up();
  game.Touch(1, TouchPhase::Moved, start + Vector2{300, 200});
  game.Step();
  EXPECT_EQ(Ball("A")->transform().up(), upBefore);
  EXPECT_EQ(Ball("A")->fireStrength(), 500);
  game.Touch(1, TouchPhase::Ended, start + Vector2{300, 200});
  game.Step();
  EXPECT_EQ(Ball("A")->mSTATE(), PlayerFire::_READY);
  // A second touch that begins on a ball already grabbed does not move the grab point.
  game.Touch(1, TouchPhase::Began, start + Vector2{40, 0});
  game.Step();
  game.Touch(0, TouchPhase::Ended, start + Vector2{0, -50});
  game.Step();
  Vector3 v = Ball("A")->mRigidbody->velocity();
  EXPECT_NEAR(v.x, 0, 1e-4f);
  EXPECT_NEAR(v.y, 10, 1e-4f);
}

TEST_F(BallTest, AimingTurnsTheBallsUpAxisAwayFromTheFinger) {
  PlayWithBallAt({0, 0, 0});
  Vector2 start = ScreenOf({0, 0, 0});
  game.Touch(0, TouchPhase::Began, start);
  game.Step();
  game.Touch(0, TouchPhase::Moved, start + Vector2{-100, -100});
  game.Step();
  // The finger is down and to the left, so up must point to the upper right, with both parts equal
  // to the root of one half.
  Vector3 up = Ball("A")->transform().up();
  EXPECT_NEAR(up.x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(up.y, std::sqrt(0.5f), 1e-5f);
  EXPECT_EQ(Ball("A")->mSTATE(), PlayerFire::_READY);
}

TEST_F(BallTest, TheOpenVideoOfferHoldsTheBalls) {
  PlayWithBallAt({0, 0, 0});
  ASSERT_TRUE(Main().mVideoUI);
  // Opened only after the stage is playing, and before the touch, which would otherwise grab the
  // ball lying right under it.
  Main().mVideoUI->gameObject().SetActive(true);
  game.Touch(0, TouchPhase::Began, ScreenOf({0, 0, 0}));
  game.Step();
  EXPECT_EQ(Ball("A")->mSTATE(), PlayerFire::_NONE);
}

TEST_F(BallTest, TheLaunchSoundPlays) {
  PlayWithBallAt({0, 0, 0});
  Vector2 start = ScreenOf({0, 0, 0});
  Drag(0, start, start + Vector2{-100, 0});
  EXPECT_EQ(Sounding("_shoot"), 1);
}

struct ItemMarkCase {
  const char* label;
  bool videoItem, passItem, shown;
};

class ItemMark : public BallTest, public ::testing::WithParamInterface<ItemMarkCase> {};

TEST_P(ItemMark, ShowsWhileARewardItemIsActive) {
  // Both flags are set before the stage is played, so they already hold when the ball starts.
  Main().b_videoItem = GetParam().videoItem;
  Main().b_PassItem = GetParam().passItem;
  PlayWithBallAt({0, 0, 0});
  EXPECT_EQ(Object("A/Mark")->activeSelf(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Ball, ItemMark,
                         ::testing::Values(ItemMarkCase{"NoItem", false, false, false},
                                           ItemMarkCase{"VideoItem", true, false, true},
                                           ItemMarkCase{"PassItem", false, true, true}),
                         ByLabel());

TEST_F(BallTest, TheBallsOwnMaterialNeverBouncesAndTakesItsFriction) {
  StageBuilder s;
  json& a = s.Ball("A", {-3, 0, 0});
  a["dynamicFriction"] = 0.25;
  a["staticFriction"] = 0.75;
  a["frictionCombine"] = static_cast<int>(engine::PhysicMaterialCombine::Maximum);
  s.Ball("B", {-9, -9, 0});
  // A springy wall without a piece: no rule rebounds the ball from it, and under the
  // average rule it would give back half of the approach.
  s.Wall("Springy", {0.5f, 0, 0}, {1, 12, 1})["components"][0]["material"] = {
      {"bounciness", 1}, {"bounceCombine", static_cast<int>(engine::PhysicMaterialCombine::Average)}};
  Play(s);
  PlayerFire& ball = *Ball("A");
  const engine::PhysicMaterial& m = *ball.gameObject().GetComponent<engine::Collider>()->material();
  EXPECT_EQ(m.bounciness, 0);
  // Against the wall's bounciness of 1, Minimum gives 0 where Average would give 0.5, so the
  // ball's rule has to be the one used for the pair.
  EXPECT_EQ(m.bounceCombine, engine::PhysicMaterialCombine::Minimum);
  EXPECT_EQ(m.frictionCombine, engine::PhysicMaterialCombine::Maximum);
  EXPECT_EQ(m.dynamicFriction, 0.25f);
  EXPECT_EQ(m.staticFriction, 0.75f);
  // The wall's near face is at x = 0, so the ball meets it after a little over 2.5 units.
  Launch(ball, {5, 0, 0});
  Steps(60);
  EXPECT_NEAR(Velocity(ball).x, 0, 1e-3f) << "stopped dead, not bounced";
}

TEST_F(BallTest, FlightRecordsVelocityAndEachNewPosition) {
  PlayWithBallAt({0, 0, 0});
  PlayerFire& ball = *Ball("A");
  Launch(ball, {3, 0, 0});
  Steps(5);
  EXPECT_EQ(ball.velocityBeforeContact(), Vector3(3, 0, 0));
  // One entry per step in which the ball moved, the last being where it is now.
  ASSERT_EQ(ball.flownPath().size(), 5u);
  EXPECT_EQ(ball.flownPath().back(), ball.transform().position());
  // A ball that stands still adds nothing.
  ball.mRigidbody->SetVelocity(Vector3::Zero());
  Steps(3);
  EXPECT_EQ(ball.flownPath().size(), 5u);
}

TEST_F(BallTest, TheFlownPathLineStopsGrowingOutsideThePlayArea) {
  StageBuilder s;
  s.Ball("A", {17, 0, 0})["b_DrawTrajectory"] = true;
  s.Ball("B", {-9, -9, 0});
  Play(s);
  PlayerFire& ball = *Ball("A");
  // The other ball flies too: a ball gone for good while the other waits ends the stage.
  Launch(*Ball("B"), {0, 1, 0});
  Launch(ball, {10, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return ball.transform().position().x > 24; }));
  auto* line = ball.gameObject().GetComponent<engine::LineRenderer>();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->startWidth, 0.2f);
  EXPECT_LT(line->positionCount(), static_cast<int>(ball.flownPath().size()));
  EXPECT_LT(line->GetPosition(line->positionCount() - 1).x, 20.0f);
  // Coming back in, the line grows again; what was flown outside is never written.
  int outside = line->positionCount();
  ball.transform().SetPosition({10, 0, 0});
  Steps(2);
  EXPECT_EQ(line->positionCount(), static_cast<int>(ball.flownPath().size()));
  EXPECT_EQ(line->GetPosition(outside).x, 0.0f);
}

struct PullCase {
  const char* label;
  float distance;
  bool pulled;
};

class Pull : public BallTest, public ::testing::WithParamInterface<PullCase> {};

TEST_P(Pull, TheVideoItemPullsAFlyingBallTowardTheOther) {
  Main().b_videoItem = true;
  PlayWithBallAt({0, 0, 0}, {GetParam().distance, 0, 0});
  PlayerFire& ball = *Ball("A");
  // Launched without speed, so that all the velocity read below comes from the pull.
  Launch(ball, Vector3::Zero());
  Steps();
  // Once per frame, not scaled by the frame step: 0.5 x the way to the other ball.
  float expected = GetParam().pulled ? 0.5f * GetParam().distance : 0;
  EXPECT_FLOAT_EQ(ball.mRigidbody->velocity().x, expected);
  // The other ball, still waiting, is not pulled.
  EXPECT_EQ(Ball("B")->mRigidbody->velocity(), Vector3::Zero());
}

// The reach is exclusive: at 4.9 units a single step adds 0.5 * 4.9 = 2.45, and at exactly 5
// nothing.
INSTANTIATE_TEST_SUITE_P(Ball, Pull,
                         ::testing::Values(PullCase{"Within", 4.9f, true}, PullCase{"AtTheReach", 5.0f, false}),
                         ByLabel());

}  // namespace
}  // namespace test
