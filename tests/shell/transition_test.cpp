// The slide-and-fade between screens, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "shell/main_scene.h"

namespace {

using engine::Vector2;
using test::MainScene;

// Each test gets a fresh fixture and so its own booted main scene. Inheriting MainScene as
// protected lets the test bodies use its `main`, `game` and lookup helpers directly.
class Transition : public ::testing::Test, protected MainScene {
 protected:
  void SetUp() override { Boot(); }
  float DimAlpha() const { return Screen("Canvas/Option/Dim").GetComponent<ui::Image>()->color().a; }
  // World position rather than the offset from the parent, so a dim layer that moves against its
  // sliding parent reads as standing still.
  Vector2 DimWorld() const { return Screen("Canvas/Option/Dim").transform().position().XY(); }
  // The expected curve: a quarter sine over half a second, fast at first and slowing to a stop. At
  // t = 0.25 it gives sin(pi/4), about 0.707, so a screen leaving from 0 is near -1414. The clamp
  // holds it at 1 from 0.5 s on.
  static float Eased(float t) { return std::sin(math::Clamp01(t / 0.5f) * std::numbers::pi_v<float> / 2); }
};

TEST_F(Transition, OpeningTheOptionsSlidesBothScreensAndFadesTheDimLayerInWhileHoldingItStill) {
  main->mSTATE(UIMain::_OPTION);
  // First step, inside the state change: nothing has moved yet.
  EXPECT_TRUE(main->b_change);
  EXPECT_TRUE(Active("Canvas/Intro")) << "the previous screen stays up while it slides";
  EXPECT_TRUE(Active("Canvas/Option"));
  EXPECT_EQ(At("Canvas/Intro"), (Vector2{0, 0}));
  EXPECT_EQ(At("Canvas/Option"), (Vector2{0, -2000}));
  EXPECT_FLOAT_EQ(DimAlpha(), 0);
  const Vector2 dimHeld = DimWorld();

  float t = 0;
  for (int frame = 1; frame <= 40; ++frame) {
    game.Step();
    t += app::HeadlessGame::kFrameStep;
    if (t >= 0.5f) break;
    float y = -2000 * Eased(t);
    EXPECT_NEAR(At("Canvas/Intro").y, y, 1e-2f) << "frame " << frame;
    EXPECT_NEAR(At("Canvas/Option").y, -2000 - y, 1e-2f) << "frame " << frame;
    EXPECT_NEAR(DimAlpha(), Eased(t) * 0.82f, 1e-5f) << "frame " << frame;
    EXPECT_NEAR(DimWorld().x, dimHeld.x, 1e-2f);
    EXPECT_NEAR(DimWorld().y, dimHeld.y, 1e-2f) << "the dim layer stays still on screen";
  }
  game.Step(2);
  EXPECT_FALSE(main->b_change);
  EXPECT_FALSE(Active("Canvas/Intro"));
  EXPECT_EQ(At("Canvas/Intro"), (Vector2{0, 2000})) << "plus, not minus";
  EXPECT_EQ(At("Canvas/Option"), (Vector2{0, 0}));
  EXPECT_EQ(At("Canvas/Option/Dim"), (Vector2{0, 0}));
  EXPECT_FLOAT_EQ(DimAlpha(), 0.82f);
}

TEST_F(Transition, ClosingFadesTheDimLayerFromOneAndLeavesItsLastValue) {
  main->mSTATE(UIMain::_OPTION);
  // Twice the length of a slide, so the opening is over; a request made while it still ran would
  // be dropped.
  game.StepSeconds(1);
  main->mSTATE(UIMain::_INTRO);
  EXPECT_FLOAT_EQ(DimAlpha(), 1) << "fading out starts from 1, not from 0.82";
  float last = 1;
  while (main->b_change) {
    // Read before the step, so after the loop `last` holds the opacity of the final frame that was
    // still fading, which the finishing step must leave alone.
    last = DimAlpha();
    game.Step();
  }
  EXPECT_GT(last, 0);
  EXPECT_FLOAT_EQ(DimAlpha(), last) << "the finish does not set the opacity";
  EXPECT_FALSE(Active("Canvas/Option"));
  EXPECT_EQ(At("Canvas/Option"), (Vector2{0, 2000}));
  EXPECT_TRUE(Active("Canvas/Intro"));
  EXPECT_EQ(At("Canvas/Intro"), (Vector2{0, 0}));
}

TEST_F(Transition, AFingerOnTheScreenFinishesItInTheFrameItIsSeen) {
  main->mSTATE(UIMain::_SELECTSTAGE);
  game.Step(5);
  ASSERT_TRUE(main->b_change);
  // Finger 3 rather than 0, so the finish can't depend on which finger it is. It is never lifted,
  // which is what the second half of the test relies on.
  game.Touch(3, engine::TouchPhase::Began, {10, 10});
  game.Step();
  EXPECT_FALSE(main->b_change);
  EXPECT_EQ(At("Canvas/SelectStage"), (Vector2{0, 0}));
  EXPECT_FALSE(Active("Canvas/Intro"));

  // Held when the routine starts: the first step is already the finish.
  main->mSTATE(UIMain::_INTRO);
  EXPECT_FALSE(main->b_change);
  EXPECT_EQ(At("Canvas/Intro"), (Vector2{0, 0}));
  EXPECT_TRUE(Active("Canvas/Intro"));
}

// A tap's finger has let go in the frame its click starts the transition: the slide plays
// from its first frame to its end, sampled frame by frame right after the tap.
TEST_F(Transition, ATappedButtonSlidesItsScreensFromTheFirstFrame) {
  struct Case {
    const char* name;
    UIMain::STATE from;
    bool exitDialogUp;
    const char* button;
    const char* pre;  // the screen sliding out, or null
    const char* now;  // the screen rising, or null
  };
  for (const Case& c :
       {Case{"title to options", UIMain::_INTRO, false, "Canvas/Intro/Btn_Option", "Canvas/Intro", "Canvas/Option"},
        Case{"title to stage select", UIMain::_INTRO, false, "Canvas/Intro/Btn_SelectStage", "Canvas/Intro",
             "Canvas/SelectStage"},
        Case{"stage select to title", UIMain::_SELECTSTAGE, false, "Canvas/SelectStage/Btn_Back", "Canvas/SelectStage",
             "Canvas/Intro"},
        Case{"options to title", UIMain::_OPTION, false, "Canvas/Option/Panel/Btn_Close", "Canvas/Option",
             "Canvas/Intro"},
        Case{"exit confirmation closed", UIMain::_INTRO, true, "Canvas/End/Panel/Btn_Close", "Canvas/End", nullptr}}) {
    SCOPED_TRACE(c.name);
    main->mSTATE(c.from);
    if (c.exitDialogUp) {
      ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 2));
      game.BackKey();
      game.Step();
    }
    ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 2));

    Tap(c.button);
    ASSERT_TRUE(main->b_change) << "the tap finished the transition in its first frame";
    float t = 0;
    for (int frame = 0; t < 0.5f - app::HeadlessGame::kFrameStep / 2; ++frame) {
      const float y = -2000 * Eased(t);
      if (c.pre) {
        EXPECT_NEAR(At(c.pre).y, y, 1e-2f) << "frame " << frame;
      }
      if (c.now) {
        EXPECT_NEAR(At(c.now).y, -2000 - y, 1e-2f) << "frame " << frame;
      }
      game.Step();
      t += app::HeadlessGame::kFrameStep;
    }
    ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 1));
    if (c.pre) {
      EXPECT_FALSE(Active(c.pre));
    }
    if (c.now) {
      EXPECT_EQ(At(c.now), (Vector2{0, 0}));
    }
  }
}

// A finger canceled in the frame a transition starts is no finger on the screen either.
TEST_F(Transition, AFingerCanceledAsTheBackKeyStartsASlideDoesNotFinishIt) {
  main->mSTATE(UIMain::_SELECTSTAGE);
  ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 2));
  game.Touch(0, engine::TouchPhase::Began, {960, 1060});
  game.Step();
  game.Touch(0, engine::TouchPhase::Canceled, {960, 1060});
  game.BackKey();
  game.Step();
  ASSERT_EQ(main->mSTATE(), UIMain::_INTRO);
  EXPECT_TRUE(main->b_change);
  game.Step();
  EXPECT_NEAR(At("Canvas/SelectStage").y, -2000 * Eased(app::HeadlessGame::kFrameStep), 1e-2f);
}

TEST_F(Transition, ASecondRequestWhileOneRunsIsDroppedAndAMenuStateChangeIgnored) {
  main->mSTATE(UIMain::_OPTION);
  game.Step(3);
  Vector2 optionBefore = At("Canvas/Option");
  // A transition of its own is dropped without touching any object.
  main->StartCoroutine(main->StateChange(&Screen("Canvas/Option"), &Screen("Canvas/Intro"), nullptr, nullptr));
  EXPECT_EQ(At("Canvas/Option"), optionBefore) << "the dropped transition moved nothing";
  // Leaving the menu now is ignored whole: its slide would be dropped, and the running
  // one would finish by showing the options screen over the title.
  main->mSTATE(UIMain::_INTRO);
  EXPECT_EQ(main->mSTATE(), UIMain::_OPTION);
  EXPECT_EQ(At("Canvas/Option"), optionBefore) << "the ignored request moved nothing";
  game.StepSeconds(1);
  // The running transition finished as it would have: options up, title gone.
  EXPECT_FALSE(main->b_change);
  EXPECT_TRUE(Active("Canvas/Option"));
  EXPECT_FALSE(Active("Canvas/Intro"));
  main->mSTATE(UIMain::_INTRO);
  game.StepSeconds(1);
  EXPECT_TRUE(Active("Canvas/Intro"));
  EXPECT_FALSE(Active("Canvas/Option"));
}

TEST_F(Transition, ADialogOpeningMovesOnlyTheDialog) {
  Rect("Canvas/Intro").SetAnchoredPosition({0, 0});
  // Starting the routine directly leaves the screen state alone. The arguments are the screen
  // going out, the one coming in, then the dim layer of each; null means there is none on that
  // side.
  main->StartCoroutine(main->StateChange(nullptr, &Screen("Canvas/End"), nullptr, &Screen("Canvas/End/Dim")));
  game.StepSeconds(1);
  EXPECT_TRUE(Active("Canvas/End"));
  EXPECT_TRUE(Active("Canvas/Intro"));
  EXPECT_EQ(At("Canvas/Intro"), (Vector2{0, 0}));
  main->StartCoroutine(main->StateChange(&Screen("Canvas/End"), nullptr, &Screen("Canvas/End/Dim"), nullptr));
  game.StepSeconds(1);
  EXPECT_FALSE(Active("Canvas/End"));
  EXPECT_TRUE(Active("Canvas/Intro")) << "closing a dialog activates nothing";
}

}  // namespace
