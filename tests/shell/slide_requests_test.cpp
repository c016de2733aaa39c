// Requests made while a menu slide runs: through the real buttons and the back key, at every
// frame of the slide. Whatever the timing, the screen shown is the screen of the state, and
// the way out still works afterwards.
#include <gtest/gtest.h>

#include "common/stages.h"
#include "shell/PlayUI.h"
#include "shell/main_scene.h"

namespace {

using test::MainScene;

// The frames of a half-second slide at 60 frames a second; every other one is tried.
constexpr int kSlideFrames = 29;

const char* const kScreens[] = {"Canvas/Intro", "Canvas/SelectStage", "Canvas/Option", "Canvas/Play"};

const char* ScreenOf(UIMain::STATE state) {
  switch (state) {
    case UIMain::_INTRO:
      return "Canvas/Intro";
    case UIMain::_SELECTSTAGE:
      return "Canvas/SelectStage";
    case UIMain::_OPTION:
      return "Canvas/Option";
    case UIMain::_PLAY:
      return "Canvas/Play";
  }
  return "";
}

// With no slide running, exactly the screen of the state is up.
void ExpectOnlyTheScreenOfTheState(const MainScene& s, const std::string& when) {
  SCOPED_TRACE(when);
  ASSERT_FALSE(s.main->b_change);
  for (const char* screen : kScreens)
    EXPECT_EQ(s.Active(screen), screen == std::string(ScreenOf(s.main->mSTATE()))) << screen;
  EXPECT_EQ(s.StageScenes(), s.main->mSTATE() == UIMain::_PLAY ? 1 : 0);
}

// The way out of a screen: its back key, or a one-frame tap on its close button.
void Leave(MainScene& s, const char* button) {
  if (button) {
    s.QuickTap(button);
  } else {
    s.game.BackKey();
    s.game.Step();
  }
}

std::string Timing(const char* what, int frame) { return std::string(what) + " at frame " + std::to_string(frame); }

TEST(SlideRequests, LeavingOptionsOrStageSelectWhileItRisesIsIgnoredAndTheWayOutStillWorks) {
  struct Case {
    const char* name;
    const char* opener;
    UIMain::STATE opened;
    const char* leave;  // none: the back key
  };
  for (Case c :
       {Case{"options, back key", "Canvas/Intro/Btn_Option", UIMain::_OPTION, nullptr},
        Case{"options, close box", "Canvas/Intro/Btn_Option", UIMain::_OPTION, "Canvas/Option/Panel/Btn_Close"},
        Case{"stage select, back key", "Canvas/Intro/Btn_SelectStage", UIMain::_SELECTSTAGE, nullptr},
        Case{"stage select, back arrow", "Canvas/Intro/Btn_SelectStage", UIMain::_SELECTSTAGE,
             "Canvas/SelectStage/Btn_Back"}}) {
    for (int frame = 1; frame <= kSlideFrames; frame += 2) {
      const std::string when = Timing(c.name, frame);
      MainScene s;
      s.Boot();
      s.Tap(c.opener);
      ASSERT_TRUE(s.main->b_change) << when;
      s.game.Step(frame - 1);
      ASSERT_TRUE(s.main->b_change) << when;
      Leave(s, c.leave);
      EXPECT_EQ(s.main->mSTATE(), c.opened) << when << ": the request was ignored";
      s.game.StepSeconds(0.6f);
      ExpectOnlyTheScreenOfTheState(s, when + ", settled");
      Leave(s, c.leave);
      s.game.StepSeconds(0.6f);
      EXPECT_EQ(s.main->mSTATE(), UIMain::_INTRO) << when << ": the screen can be left";
      ExpectOnlyTheScreenOfTheState(s, when + ", left");
    }
  }
}

// The title rising back from Stage select: PLAY, STAGES and OPTIONS tapped within one frame.
TEST(SlideRequests, ATitleButtonTappedWhileTheTitleRisesIsIgnoredAndWorksOnceItIsUp) {
  struct Case {
    const char* button;
    UIMain::STATE leadsTo;
  };
  for (Case c :
       {Case{"Canvas/Intro/BtnStart", UIMain::_PLAY}, Case{"Canvas/Intro/Btn_SelectStage", UIMain::_SELECTSTAGE},
        Case{"Canvas/Intro/Btn_Option", UIMain::_OPTION}}) {
    for (int frame = 1; frame <= kSlideFrames; frame += 2) {
      const std::string when = Timing(c.button, frame);
      MainScene s;
      s.Boot();
      s.Tap("Canvas/Intro/Btn_SelectStage");
      s.game.StepSeconds(0.6f);
      s.game.BackKey();
      s.game.Step(frame);
      ASSERT_TRUE(s.main->b_change) << when;
      s.QuickTap(c.button);
      EXPECT_EQ(s.main->mSTATE(), UIMain::_INTRO) << when << ": the tap was ignored";
      s.game.StepSeconds(0.6f);
      ExpectOnlyTheScreenOfTheState(s, when + ", settled");
      EXPECT_EQ(s.main->clearStage(), 1) << when;

      s.QuickTap(c.button);
      s.game.StepSeconds(0.6f);
      EXPECT_EQ(s.main->mSTATE(), c.leadsTo) << when << ": the title works once up";
      ExpectOnlyTheScreenOfTheState(s, when + ", once up");
    }
  }
}

// RESTART or MENU tapped in the first frames after the automatic advance, while the next
// stage's load is still on its way.
TEST(SlideRequests, RestartOrMenuRightAfterTheAutomaticAdvanceLeavesOneStageOrNone) {
  struct Case {
    const char* button;
    UIMain::STATE leadsTo;
  };
  for (Case c : {Case{"Canvas/Play/Btn_Restart", UIMain::_PLAY}, Case{"Canvas/Play/Btn_Menu", UIMain::_INTRO}}) {
    for (int frame = 0; frame <= 2; ++frame) {
      const std::string when = Timing(c.button, frame);
      MainScene s;
      s.Boot();
      s.Tap("Canvas/Intro/BtnStart");
      ASSERT_TRUE(s.StepUntil([&] { return s.StageScenes() == 1; }, 2)) << when;
      s.game.Step(2);
      s.PlaySolution(1);
      ASSERT_TRUE(s.StepUntil([&] { return s.main->mPlay->outcome() == PlayUI::Outcome::Cleared; }, 15)) << when;
      ASSERT_TRUE(s.StepUntil([&] { return s.main->nowStage == 2; }, 3)) << when;
      s.game.Step(frame);
      s.QuickTap(c.button);
      s.game.Step(3);
      EXPECT_EQ(s.main->mSTATE(), c.leadsTo) << when;
      ExpectOnlyTheScreenOfTheState(s, when);
      if (c.leadsTo == UIMain::_PLAY) {
        EXPECT_NE(s.game.engine().GetScene(stages::SceneName(2)), nullptr) << when;
      }
      EXPECT_FALSE(s.game.log().Contains("no loaded scene")) << when;
      EXPECT_EQ(s.main->clearStage(), 2) << when;
    }
  }
}

}  // namespace
