// The stage runtime: outcomes, effects, the play area, cameras, a stage opened on its
// own, refused stage files, odd ones that still play, and the small stage behaviours.
#include <cmath>
#include <numbers>

#include "gameplay/piece_kinds.h"
#include "gameplay/stage_fixture.h"
#include "gameplay/stage_load_guard.h"
#include "gameplay/stage_start.h"
#include "platform/audio.h"
#include "platform/camera.h"
#include "platform/ui.h"
#include "shell/IntroUI.h"
#include "shell/PlayUI.h"

namespace test {
namespace {

class ManagerTest : public StageTest {
 protected:
  // Balls are named "A" and "B" because the tests look them up by those names. The builder comes
  // back by value, so a test can still change the scene before it passes it to Play. The default
  // places are four units either side of the origin.
  StageBuilder TwoBalls(Vector3 a = {-4, 0, 0}, Vector3 b = {4, 0, 0}) {
    StageBuilder s;
    s.Ball("A", a);
    s.Ball("B", b);
    return s;
  }
};

// The launch flags matter as much as the places: a ball that was never launched does not count as
// lost, however far out it waits.
struct AreaCase {
  const char* label;
  Vector3 a, b;
  bool launchA, launchB;
  bool fails;
};

class PlayArea : public ManagerTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(PlayArea, FailsOnlyWhenBothLaunchedBallsAreOutside) {
  const AreaCase& c = GetParam();
  Play(TwoBalls(c.a, c.b));
  // The ball's own position, normalized, is a velocity of one unit a second pointing away from the
  // origin. From {-20.5, 0, 0} that is {-1, 0, 0}, so a ball starting outside moves further out
  // and cannot drift back in during the test.
  if (c.launchA) Launch(*Ball("A"), c.a.Normalized());
  if (c.launchB) Launch(*Ball("B"), c.b.Normalized());
  Steps(3);
  EXPECT_EQ(Outcome(), c.fails ? PlayUI::Outcome::Failed : PlayUI::Outcome::None);
  // Cases that expect no failure end here. The checks below hold only after a loss.
  if (!c.fails) return;
  // The balls fly on without rules, and the loss is not reported again.
  EXPECT_EQ(Ball("A"), nullptr);
  // Ball() finds no PlayerFire any more while Object() still finds the object, so the loss takes
  // the rules off the ball and leaves the body in the scene.
  EXPECT_EQ(Ball("B"), nullptr);
  ASSERT_NE(Object("A"), nullptr);
  float x = Object("A")->transform().position().x;
  Steps(10);
  // In the failing case A flies towards negative x, so a smaller x shows that it still moves after
  // the loss.
  EXPECT_LT(Object("A")->transform().position().x, x);
  EXPECT_EQ(Outcome(), PlayUI::Outcome::Failed);
}

INSTANTIATE_TEST_SUITE_P(Manager, PlayArea,
                         ::testing::Values(AreaCase{"BothOut", {-20.5f, 0, 0}, {0, 20.5f, 0}, true, true, true},
                                           AreaCase{"OneGoneOneWaiting", {-30, 0, 0}, {4, 0, 0}, true, false, true},
                                           AreaCase{"OneGoneOneWaitingOut", {-30, 0, 0}, {30, 0, 0}, true, false, true},
                                           AreaCase{
                                               "OneOutOneInside", {-20.5f, 0, 0}, {19.5f, 0, 0}, true, true, false}),
                         ByLabel());

// One ball out of the area while the other cannot chase it: lost at once only when
// nothing can bring the lost ball back; every other case plays on.
struct StrandedCase {
  const char* label;
  Vector3 at, velocity;  // of ball A, launched out there
  bool gravity;
  enum Other { Waiting, Held, Resting, Flying } other;
  bool wallAhead;
  bool fails;
};

class Stranded : public ManagerTest, public ::testing::WithParamInterface<StrandedCase> {};

TEST_P(Stranded, FailsOnceOnlyWhenTheLostBallCanNeverComeBack) {
  const StrandedCase& c = GetParam();
  StageBuilder s = TwoBalls(c.at, {4, 0, 0});
  s.Component("A", "PlayerFire")["isGravity"] = c.gravity;
  if (c.wallAhead) s.Wall("Far wall", c.at + c.velocity.Normalized() * 3, {1, 1, 1});
  Play(s);
  PlayerFire& other = *Ball("B");
  if (c.other == StrandedCase::Held) other.mSTATE(PlayerFire::_READY);
  if (c.other == StrandedCase::Resting) Launch(other, Vector3::Zero());
  if (c.other == StrandedCase::Flying) Launch(other, {0, 1, 0});
  Launch(*Ball("A"), c.velocity);
  Steps(3);
  EXPECT_EQ(Outcome(), c.fails ? PlayUI::Outcome::Failed : PlayUI::Outcome::None);
  Steps(5);
  EXPECT_EQ(Main().mPlay->failNum, c.fails ? 1 : 0) << "one fail";
}

INSTANTIATE_TEST_SUITE_P(
    Manager, Stranded,
    ::testing::Values(
        StrandedCase{"AwayOtherWaiting", {-21, 0, 0}, {-5, 0, 0}, false, StrandedCase::Waiting, false, true},
        StrandedCase{"AwayOtherHeld", {-21, 0, 0}, {-5, 0, 0}, false, StrandedCase::Held, false, true},
        StrandedCase{"AwayOtherResting", {0, -21, 0}, {0, -5, 0}, false, StrandedCase::Resting, false, true},
        StrandedCase{"AwayOtherFlying", {-21, 0, 0}, {-5, 0, 0}, false, StrandedCase::Flying, false, false},
        StrandedCase{"RestingOutside", {-21, 0, 0}, {0, 0, 0}, false, StrandedCase::Waiting, false, false},
        StrandedCase{"HeadingBackIn", {-21, 0, 0}, {5, 0, 0}, false, StrandedCase::Waiting, false, false},
        StrandedCase{"AlongTheEdge", {-21, 0, 0}, {0, 5, 0}, false, StrandedCase::Waiting, false, true},
        StrandedCase{"FallingMayComeBack", {0, 21, 0}, {0, 1, 0}, true, StrandedCase::Waiting, false, false},
        StrandedCase{
            "FallingBesideTheAreaMayComeBack", {-21, 0, 0}, {-5, 0, 0}, true, StrandedCase::Waiting, false, false},
        StrandedCase{"FallingBelowTheArea", {0, -21, 0}, {-5, -1, 0}, true, StrandedCase::Waiting, false, true},
        StrandedCase{
            "RisingBelowTheAreaMayComeBack", {0, -21, 0}, {0, 8, 0}, true, StrandedCase::Waiting, false, false},
        StrandedCase{"AFloorBelowMayStopIt", {0, -21, 0}, {0, -5, 0}, true, StrandedCase::Waiting, true, false},
        StrandedCase{"AWallAheadMayTurnIt", {-21, 0, 0}, {-5, 0, 0}, false, StrandedCase::Waiting, true, false}),
    ByLabel());

// For bigSize, true and false give different templates only with _SizeChange. Bouncer and Plain
// pass true and still expect the template of their kind.
struct BreakEffectCase {
  const char* label;
  Landmark::TYPE type;
  bool bigSize;
  const char* effect;
  const char* sound;
};

class BreakEffect : public ManagerTest, public ::testing::WithParamInterface<BreakEffectCase> {};

TEST_P(BreakEffect, ShowsTheKindsTemplateForThreeSecondsAndCounts) {
  const BreakEffectCase& c = GetParam();
  Play(TwoBalls());
  // The count is compared with its earlier value, so the test does not depend on where the stage
  // starts it.
  int before = Manager().destoryNum;
  Manager().DestoryEff({1, 2, 0}, c.bigSize, c.type);
  EXPECT_EQ(Manager().destoryNum, before + 1);
  auto shown = ActiveObjectsNamed(c.effect);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->transform().position(), Vector3(1, 2, 0));
  EXPECT_EQ(Sounding(c.sound), 1);
  // The two waits bracket the three seconds: the effect is still up at 2.9 s and gone at 3.1 s.
  game.StepSeconds(2.9f);
  EXPECT_EQ(ActiveCopies(c.effect), 1);
  game.StepSeconds(0.2f);
  EXPECT_EQ(ActiveCopies(c.effect), 0);
}

// Kinds without a template of their own, here wind, game over and the number 12, fall back to the
// plain effect and the basic sound. For _SizeChange the flag picks the effect: true shows grow,
// false shows shrink, both with the same sound.
INSTANTIATE_TEST_SUITE_P(
    Manager, BreakEffect,
    ::testing::Values(BreakEffectCase{"OneWay", Landmark::_ONEWAY, false, "Broken one-way", "_destroy_basic"},
                      BreakEffectCase{"Bouncer", Landmark::_BOUNCE, true, "Broken bounce", "_destroy_basic"},
                      BreakEffectCase{"Sticky", Landmark::_STICK, false, "Broken stick", "_destroy_basic"},
                      BreakEffectCase{"Plain", Landmark::_NONE, true, "Broken plain", "_destroy_basic"},
                      BreakEffectCase{"Wind", Landmark::_Wind, false, "Broken plain", "_destroy_basic"},
                      BreakEffectCase{"GameOver", Landmark::_GAMEOVER, false, "Broken plain", "_destroy_basic"},
                      BreakEffectCase{"UnknownKind", static_cast<Landmark::TYPE>(12), false, "Broken plain",
                                      "_destroy_basic"},
                      BreakEffectCase{"Deadly", Landmark::_DIE, false, "Broken die", "_destroy_die"},
                      BreakEffectCase{"Grow", Landmark::_SizeChange, true, "Broken grow", "_destroy_sizeChange"},
                      BreakEffectCase{"Shrink", Landmark::_SizeChange, false, "Broken shrink", "_destroy_sizeChange"}),
    ByLabel());

TEST_F(ManagerTest, EffectTemplatesStartHidden) {
  StageBuilder s = TwoBalls();
  // The templates are switched on in the stage data first, so finding them hidden later proves
  // that starting the stage hid them. The loop takes references; copies would leave the builder's
  // scene unchanged.
  for (json& effect : s.ObjectOf("Effects")["children"]) effect["active"] = true;
  Play(s);
  for (const char* name : {"Destroy", "Fusion", "Broken plain", "Broken stick", "Broken bounce", "Broken one-way",
                           "Broken die", "Broken shrink", "Broken grow"})
    EXPECT_EQ(ActiveCopies(name), 0) << name;
  EXPECT_EQ(ActiveCopies("Bump"), 1) << "the bump template is left as the stage has it";
}

// With stageAspect true the camera is expected at 16:9, otherwise it keeps the shape of the
// screen.
struct CameraCase {
  const char* label;
  const char* name;
  bool stageAspect;
};

class StageCameras : public ManagerTest, public ::testing::WithParamInterface<CameraCase> {};

TEST_P(StageCameras, TakeSixteenByNineUnlessNamedUI) {
  // A square screen sets the two outcomes apart: a camera that follows the screen has aspect 1,
  // one set for the stage has about 1.78. On a 16:9 screen both would read the same and the test
  // would prove nothing.
  game.SetScreen(1000, 1000);
  game.Step();
  StageBuilder s = TwoBalls();
  s.Root({{"name", GetParam().name}, {"components", json::array({{{"type", "Camera"}}, {{"type", "AudioListener"}}})}});
  Play(s);
  engine::Camera* camera = engine::Camera::FindByObjectName(GetParam().name);
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(camera->aspect(), GetParam().stageAspect ? 16.0f / 9.0f : 1.0f);
  // The listener goes off in all the cases, the UI cameras included, although their aspect is left
  // alone.
  EXPECT_FALSE(camera->gameObject().GetComponent<engine::AudioListener>()->enabled());
}

// The capitals "UI" mark a camera at the start or the end of its name. Lower-case "ui" does not,
// so that camera is treated as a stage camera.
INSTANTIATE_TEST_SUITE_P(Manager, StageCameras,
                         ::testing::Values(CameraCase{"Plain", "Side view", true},
                                           CameraCase{"UIAtTheEnd", "Overlay UI", false},
                                           CameraCase{"UIAtTheStart", "UIcam", false},
                                           CameraCase{"LowerCaseIsNotUI", "ui lower case", true}),
                         ByLabel());

TEST_F(ManagerTest, EveryCameraListenerIsSwitchedOffAndTheMainCameraIsSixteenByNine) {
  Play(TwoBalls());
  for (engine::Camera* camera : engine::FindObjectsOfType<engine::Camera>()) {
    // A camera may have no listener at all, so the pointer is tested before use.
    if (auto* listener = camera->gameObject().GetComponent<engine::AudioListener>()) {
      EXPECT_FALSE(listener->enabled()) << camera->gameObject().name();
    }
  }
  EXPECT_FLOAT_EQ(engine::Camera::FindByObjectName("Main Camera")->aspect(), 16.0f / 9.0f);
}

TEST_F(ManagerTest, TheTutorialHintGoesWithTheFirstLaunch) {
  StageBuilder s = TwoBalls();
  s.Root({{"name", "Hint"}, {"components", json::array({{{"type", "TutorialGuide"}}})}});
  Play(s);
  // Five steps with both balls waiting show that time alone does not take the hint away. After the
  // launch a single frame must be enough.
  Steps(5);
  ASSERT_TRUE(Object("Hint")->activeSelf());
  Launch(*Ball("B"), {0, 1, 0});
  game.Step();
  EXPECT_FALSE(Object("Hint")->activeSelf());
}

TEST_F(ManagerTest, SmallBehavioursTurnAndSetTheFrameRate) {
  StageBuilder s = TwoBalls();
  s.Root({{"name", "Turner"},
          {"components", json::array({{{"type", "SimpleRotator"}, {"speed", 90}}, {{"type", "FrameRate"}}})}});
  Play(s);
  EXPECT_EQ(game.engine().targetFrameRate(), 60);
  // The angle is measured from +z towards +x, in degrees. The test compares two readings, so the
  // turn already made in the frame that started the stage drops out.
  auto yaw = [&] {
    Vector3 forward = Object("Turner")->transform().forward();
    return std::atan2(forward.x, forward.z) * math::kRad2Deg;
  };
  float before = yaw();
  Steps(25);  // half a second at 90 degrees a second
  EXPECT_NEAR(yaw() - before, 45, 1e-2f);
  EXPECT_NEAR(Object("Turner")->transform().up().y, 1, 1e-5f) << "about the world y axis only";
}

// The expected shares fit a cosine swing, (1 - cos(2π(t / period + phase))) / 2, with phase as a
// share of the period. With period 2, 25 steps are 0.5 s, a quarter of the period, which gives (1
// - 0) / 2 = 0.5.
struct MoverCase {
  const char* label;
  float phase;
  int steps;    // of 0.02 s
  float along;  // expected share of the offset travelled
};

class Mover : public ManagerTest, public ::testing::WithParamInterface<MoverCase> {};

TEST_P(Mover, GoesThereAndBackOncePerPeriod) {
  StageBuilder s = TwoBalls();
  s.Root({{"name", "Door"},
          {"position", {3, 1, 0}},
          {"components",
           json::array(
               {{{"type", "PingPongMover"}, {"offset", {0, 4, 0}}, {"period", 2}, {"phase", GetParam().phase}}})}});
  Play(s);
  // Play has already run one physics step, so a case of 50 steps asks for 49 more, and a case of
  // one step asks for none.
  Steps(GetParam().steps - 1);  // the frame that started the stage made the first
  // The offset has only a y part, so x must stay at 3. Half way along, y is 1 + 4 * 0.5 = 3.
  Vector3 at = Object("Door")->transform().position();
  EXPECT_NEAR(at.x, 3, 1e-5f);
  EXPECT_NEAR(at.y, 1 + 4 * GetParam().along, 1e-4f);
}

// PhaseStartsAtTheFarEnd is read after one step, when the door has already left the far end by a
// little: the cosine of 0.02π is about 0.998, so the share is about 0.999 and not 1.
INSTANTIATE_TEST_SUITE_P(
    Manager, Mover,
    ::testing::Values(MoverCase{"FarEndAtHalfAPeriod", 0, 50, 1}, MoverCase{"BackAfterAPeriod", 0, 100, 0},
                      MoverCase{"HalfWayAtAQuarter", 0, 25, 0.5f},
                      MoverCase{"PhaseStartsAtTheFarEnd", 0.5f, 1, 1 - 0.5f * (1 - std::cos(0.02f * 3.14159265f))},
                      MoverCase{"PhaseBackAtHalfAPeriod", 0.5f, 50, 0}),
    ByLabel());

// ---------------------------------------------------------------------------------------
// Starting a stage

class StageAlone : public ::testing::Test {
 protected:
  app::HeadlessGame game;
};

TEST_F(StageAlone, AStageOpenedOnItsOwnBringsUpTheMainSceneAndPlays) {
  StageBuilder s;
  s.Ball("A", {-4, 0, 0});
  s.Ball("B", {4, 0, 0});
  game.engine().AddSceneSource("1-1", s.Text());
  game.LoadScene("1-1");
  // Straight after the load there is no controller yet. That makes its presence three frames later
  // the work of the stage and not of the test.
  EXPECT_EQ(UIMain::Instance(), nullptr);
  game.Step(3);
  UIMain* ui = UIMain::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->mSTATE(), UIMain::_PLAY);
  EXPECT_FALSE(ui->mIntro->gameObject().activeSelf());
  EXPECT_TRUE(ui->mPlay->gameObject().activeSelf());
  EXPECT_NE(game.engine().GetScene("1-1"), nullptr);
}

// Until the main scene is up (here it never brings a controller) the stage plays without
// one: nothing is reset or reported, pass-item mode counts as off, balls keep their record.
TEST_F(StageAlone, WithoutAControllerTheStagePlaysAndReportsNothing) {
  // A main scene without objects loads but brings no UIMain, which keeps the stage without a
  // controller for the whole test.
  game.engine().AddSceneSource("main", R"({"objects": []})");
  StageBuilder s;
  s.Ball("A", {-4, 0, 0});
  s.Ball("B", {4, 0, 0});
  s.ObjectOf("A")["children"][0]["active"] = true;  // the item mark
  // A start value other than zero makes a reset visible.
  s.Manager()["destoryNum"] = 5;
  // The roof's underside is at 4 - 0.5 = 3.5. A ball of radius 0.43 touches it with its centre
  // near 3.07, which a ball rising at 6 units a second reaches in about half a second.
  s.Piece("Roof", Landmark::_NONE, {-4, 4, 0}, {4, 1, 1});
  game.engine().AddSceneSource("1-1", s.Text());
  game.LoadScene("1-1");
  game.Step(3);
  ASSERT_EQ(UIMain::Instance(), nullptr);
  auto* a = game.engine().Find("A")->GetComponent<PlayerFire>();
  ASSERT_TRUE(a->g_itemEff);
  EXPECT_FALSE(a->g_itemEff->activeSelf());
  InGameManager& manager = *InGameManager::Instance();
  EXPECT_EQ(manager.destoryNum, 5) << "the counter is left alone";

  a->mSTATE(PlayerFire::_FIRE);
  a->mRigidbody->SetVelocity({0, 6, 0});
  game.Step(40);
  EXPECT_NE(game.engine().Find("Pieces/Roof"), nullptr) << "a hit, not a break";
  EXPECT_EQ(manager.destoryNum, 5);
  EXPECT_FALSE(a->flownPath().empty()) << "no video offer holds the ball";

  // The fusion shows, and there is no play screen to clear.
  Vector3 toB = game.engine().Find("B")->transform().position() - a->transform().position();
  // The direction is worked out from where A is after its bounce, not from its starting place, so
  // that it really meets B.
  a->mRigidbody->SetVelocity(toB.Normalized() * 8);
  game.Step(90);
  EXPECT_EQ(game.engine().Find("A"), nullptr);
  ASSERT_TRUE(manager.g_eff_fusion_result);
  EXPECT_TRUE(manager.g_eff_fusion_result->activeSelf());
}

TEST_F(StageAlone, AStageOpenedOnItsOwnIsTheOneARestartPlaysAgain) {
  // Stage 7 is used because a restart that forgot the stage and fell back to the first one would
  // then show.
  game.LoadScene("1-7");
  game.Step(3);
  UIMain* ui = UIMain::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->nowStage, 7);
  ui->mPlay->Btn_Restart->onClick.Invoke();
  game.Step(3);
  EXPECT_NE(game.engine().GetScene("1-7"), nullptr) << "the same stage again";
  EXPECT_EQ(game.engine().GetScene("1-1"), nullptr);
  EXPECT_EQ(ui->mPlay->Text_StageNum->text(), "Stage 7");
}

TEST_F(StageAlone, PlayFromTheCommandLineStartsTheStageOnceTheTitleIsUp) {
  // The request is made before the main scene is loaded, so it has to wait for the title. The
  // helper object that does the waiting must be gone once the stage plays.
  stage_start::StartStageOnceTitleIsUp(game.engine(), 4);
  game.LoadScene("main");
  game.Step(2);
  UIMain* ui = UIMain::Instance();
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->nowStage, 4);
  EXPECT_EQ(ui->mSTATE(), UIMain::_PLAY);
  EXPECT_NE(game.engine().GetScene("1-4"), nullptr);
  EXPECT_EQ(game.engine().Find("Stage starter"), nullptr);
}

TEST_F(StageAlone, PlayingAStageOutsideTheGameIsRefused) {
  game.LoadScene("main");
  EXPECT_FALSE(stage_start::StartStage(0));
  EXPECT_FALSE(stage_start::StartStage(101));
  // The two refusals leave one log line each, and the game stays on the title.
  EXPECT_EQ(game.log().Count("play stage"), 2);
  EXPECT_EQ(UIMain::Instance()->mSTATE(), UIMain::_INTRO);
}

// spoil changes a stage that is otherwise a plain one with two balls, so the logged problem comes
// from that change alone.
struct BadStageCase {
  const char* label;
  std::function<void(StageBuilder&)> spoil;
  const char* problem;  // part of the one log line
};

class BadStage : public StageTest, public ::testing::WithParamInterface<BadStageCase> {};

TEST_P(BadStage, IsRefusedWithOneLineAndTheGameGoesBackToTheTitle) {
  // The guard does the refusing these tests look for, so one is added when the game has none; a
  // second could log the same problem twice.
  if (!game.engine().FindObjectOfType<StageLoadGuard>())
    UIMain::Instance()->gameObject().AddComponent<StageLoadGuard>();
  StageBuilder s;
  s.Ball("A", {-4, 0, 0});
  s.Ball("B", {4, 0, 0});
  GetParam().spoil(s);
  game.engine().AddSceneSource("1-1", s.Text());
  // Cleared just before the start, so the count below covers this load and nothing from the setup.
  game.log().Clear();
  // The request itself succeeds, since the number is a valid stage. The refusal comes later, while
  // the scene loads, which is why some frames run before the checks.
  ASSERT_TRUE(stage_start::StartStage(1));
  game.Step(4);
  EXPECT_EQ(game.log().Count(GetParam().problem), 1) << ::testing::PrintToString(game.log().lines());
  EXPECT_EQ(UIMain::Instance()->mSTATE(), UIMain::_INTRO);
  EXPECT_TRUE(UIMain::Instance()->mIntro->gameObject().activeSelf());
  EXPECT_EQ(game.engine().GetScene("1-1"), nullptr);
  EXPECT_EQ(engine::FindObjectOfType<PlayerFire>(), nullptr);
}

// Some expected texts name the stage file and the whole problem, others just the field. In
// NotFinite, 1e39 is a valid JSON number and fits a double, but it lies beyond the largest float,
// about 3.4e38, so it is not finite as a coordinate.
INSTANTIATE_TEST_SUITE_P(
    Manager, BadStage,
    ::testing::Values(
        BadStageCase{"StillVelocityZone",
                     [](StageBuilder& s) {
                       s.Piece("Still", Landmark::_Velocity, {0, 5, 0}, {1, 1, 1})["addVelocity"] = 0;
                     },
                     "stages/1-1.json: velocity zone 'Still' has addVelocity 0"},
        BadStageCase{"MissingTemplate", [](StageBuilder& s) { s.Manager().erase("g_eff_bump"); },
                     "stages/1-1.json: InGameManager has no g_eff_bump"},
        BadStageCase{"MissingItemMark", [](StageBuilder& s) { s.Component("A", "PlayerFire").erase("g_itemEff"); },
                     "stages/1-1.json: ball 'A' has no g_itemEff"},
        BadStageCase{"NoManager",
                     [](StageBuilder& s) {
                       auto& components = s.ObjectOf("Stage")["components"];
                       // Erasing hands back the iterator to the next component, so the loop steps
                       // on by itself only when nothing was erased. Moving on after an erase as
                       // well would skip a component or run past the end.
                       for (auto it = components.begin(); it != components.end();)
                         it = (*it)["type"] == "InGameManager" ? components.erase(it) : it + 1;
                     },
                     "stages/1-1.json: has no InGameManager"},
        BadStageCase{"NotFinite", [](StageBuilder& s) { s.ObjectOf("A")["position"] = json::parse("[1e39, 0, 0]"); },
                     "position: expected a list of 3 finite numbers"},
        BadStageCase{"BadReference",
                     [](StageBuilder& s) {
                       s.Manager()["g_eff_bump"] = json{{"$id", "x"}};
                     },
                     "g_eff_bump: expected a reference"},
        BadStageCase{"WrongType", [](StageBuilder& s) { s.Component("A", "PlayerFire")["maxPow"] = "lots"; }, "maxPow"},
        BadStageCase{"UnknownField", [](StageBuilder& s) { s.Component("A", "PlayerFire")["speed"] = 3; }, "speed"}),
    ByLabel());

// Stages the rules still define play as they are, with nothing in the log.
struct OddStageCase {
  // spoil may be empty; PlayOdd tests it before the call, because calling an empty std::function
  // throws.
  const char* label;
  int balls;
  std::function<void(StageBuilder&)> spoil;
};

class OddStage : public StageTest, public ::testing::WithParamInterface<OddStageCase> {
 protected:
  void PlayOdd() {
    StageBuilder s;
    // Balls stand eight units apart from x = -4, so three of them are at -4, 4 and 12.
    for (int k = 0; k < GetParam().balls; ++k) s.Ball("Ball " + std::to_string(k), {-4.0f + 8.0f * k, 0, 0});
    if (GetParam().spoil) GetParam().spoil(s);
    if (!game.engine().FindObjectOfType<StageLoadGuard>())
      UIMain::Instance()->gameObject().AddComponent<StageLoadGuard>();
    // The log is cleared before the stage loads, so a complaint about the stage made during
    // loading is still there to be counted.
    game.log().Clear();
    Play(s);
    game.Step(4);
  }
};

TEST_P(OddStage, PlaysWithoutAWord) {
  PlayOdd();
  EXPECT_EQ(game.log().Count("stages/1-1.json"), 0) << ::testing::PrintToString(game.log().lines());
  EXPECT_EQ(UIMain::Instance()->mSTATE(), UIMain::_PLAY);
  EXPECT_NE(game.engine().GetScene("1-1"), nullptr);
  EXPECT_EQ(static_cast<int>(Manager().mPlayerFire.size()), GetParam().balls);
}

INSTANTIATE_TEST_SUITE_P(
    Manager, OddStage,
    ::testing::Values(
        OddStageCase{"NoBall", 0, nullptr}, OddStageCase{"OneBall", 1, nullptr}, OddStageCase{"ThreeBalls", 3, nullptr},
        OddStageCase{"UnknownKind", 2,
                     [](StageBuilder& s) {
                       s.Piece("Odd", static_cast<Landmark::TYPE>(piece_kinds::kKindCount), {0, 5, 0}, {1, 1, 1});
                     }},
        OddStageCase{"NoMainCamera", 2, [](StageBuilder& s) { s.ObjectOf("Main Camera")["name"] = "Side view"; }}),
    ByLabel());

// A suite of its own lets this test run with one ball and with three, without the other odd
// stages. Two balls are left out because the loss rule applies to them.
class BallsOtherThanTwo : public OddStage {};

TEST_P(BallsOtherThanTwo, NeverFailByLeavingTheArea) {
  PlayOdd();
  // Each ball launched out of the area in a direction of its own.
  std::vector<PlayerFire*> balls = engine::FindObjectsOfType<PlayerFire>();
  for (std::size_t k = 0; k < balls.size(); ++k) {
    // The directions share out the full circle: three balls leave at 0, 120 and 240 degrees and a
    // single one at 0. They move apart, so no two of them meet and fuse during the test.
    float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(k) / static_cast<float>(balls.size());
    Vector3 out{std::cos(angle), std::sin(angle), 0};
    // 21 units from the centre is past the 20.5 at which a pair of launched balls already loses in
    // the PlayArea cases.
    balls[k]->transform().SetPosition(out * 21);
    Launch(*balls[k], out);
  }
  Steps(5);
  EXPECT_EQ(Outcome(), PlayUI::Outcome::None);
  // A loss would have taken PlayerFire off the balls, so finding them all still there shows that
  // none was declared.
  EXPECT_EQ(static_cast<int>(engine::FindObjectsOfType<PlayerFire>().size()), GetParam().balls) << "the rules go on";
}

INSTANTIATE_TEST_SUITE_P(Manager, BallsOtherThanTwo,
                         ::testing::Values(OddStageCase{"OneBall", 1, nullptr}, OddStageCase{"ThreeBalls", 3, nullptr}),
                         ByLabel());

TEST_F(ManagerTest, WithoutAMainCameraNoBallCanBeGrabbed) {
  StageBuilder s = TwoBalls();
  // Renaming keeps the camera and its view but takes away the name "Main Camera", which is the one
  // thing this test changes.
  s.ObjectOf("Main Camera")["name"] = "Side view";
  Play(s);
  engine::Camera* view = engine::Camera::main();
  ASSERT_NE(view, nullptr) << "the camera still shows the stage";
  // The touch lands exactly where ball A is drawn, so a ball still in _NONE cannot be put down to
  // a touch that missed.
  game.Touch(0, engine::TouchPhase::Began, view->WorldToScreenPoint(Ball("A")->transform().position()).XY());
  game.Step();
  EXPECT_EQ(Ball("A")->mSTATE(), PlayerFire::_NONE);
}

}  // namespace
}  // namespace test
