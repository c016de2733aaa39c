// The play screen and the menus, driven through their buttons as a player would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/stages.h"
#include "gameplay/InGameManager.h"
#include "gameplay/Landmark.h"
#include "gameplay/PlayerFire.h"
#include "platform/camera.h"
#include "platform/draw2d.h"
#include "platform/sim/tapjoy_sim.h"
#include "shell/PlayBG.h"
#include "shell/PlayUI.h"
#include "shell/fusion_burst.h"
#include "shell/main_scene.h"

namespace {

using test::MainScene;

// From the title of a game of its own into stage `stage` with START.
void StartFromTitle(MainScene& s, int stage) {
  s.main->nowStage = stage;
  s.Tap("Canvas/Intro/BtnStart");
  ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene(stages::SceneName(stage)) != nullptr; }, 2));
  s.game.Step(2);
}

// The recorded clear of the stage being played.
void PlayRecordedClear(MainScene& s, int stage) {
  s.PlaySolution(stage);
  ASSERT_TRUE(s.StepUntil([&] { return s.main->mPlay->outcome() == PlayUI::Outcome::Cleared; }, 15))
      << "stage " << stage;
}

// From the title of a game of its own into stage 1 with START, and its recorded clear.
void StartAndClearStageOne(MainScene& s) {
  ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, 1));
  ASSERT_NO_FATAL_FAILURE(PlayRecordedClear(s, 1));
}

// Both balls of stage 1 launched away from each other, towards the outside of the area.
void LaunchStageOneApart(MainScene& s) {
  s.game.Touch(0, engine::TouchPhase::Began, {679, 540});
  s.game.Step();
  s.game.Touch(0, engine::TouchPhase::Moved, {900, 560});
  s.game.Step();
  s.game.Touch(0, engine::TouchPhase::Ended, {900, 560});
  s.game.Step(2);
  s.game.Touch(0, engine::TouchPhase::Began, {1241, 540});
  s.game.Step();
  s.game.Touch(0, engine::TouchPhase::Moved, {1020, 520});
  s.game.Step();
  s.game.Touch(0, engine::TouchPhase::Ended, {1020, 520});
}

// One game at a time: the singletons of the game are per process, so a test that needs a
// store set before the start boots the game itself.
class PlayScreen : public ::testing::Test, protected MainScene {
 protected:
  PlayUI& play() { return *main->mPlay; }
  bool Loaded(int stage) { return game.engine().GetScene(stages::SceneName(stage)) != nullptr; }
  std::string Label(const char* path) { return Screen(path).GetComponent<ui::Text>()->text(); }
  // From the title into stage `stage` with its start button.
  void EnterStage(int stage) { StartFromTitle(*this, stage); }
  void Clear(int stage) { PlayRecordedClear(*this, stage); }
  void LaunchApart() { LaunchStageOneApart(*this); }
  // Both balls out of the play area: the stage fails.
  void Lose() {
    LaunchApart();
    ASSERT_TRUE(StepUntil([&] { return play().outcome() == PlayUI::Outcome::Failed; }, 15));
    game.StepSeconds(0.5f);  // the fail buttons slide in
  }
  int Logged(const char* line) { return game.log().Count(line); }
  // Stage scenes loaded now; never more than one.
  int StagesLoaded() {
    int n = 0;
    for (int stage = 1; stage <= 100; ++stage) n += Loaded(stage);
    return n;
  }
  // Exactly the "playing" layout: stage number, restart, menu, and nothing of an outcome.
  void ExpectPlayingLayout(const std::string& when) {
    SCOPED_TRACE(when);
    for (const char* shown : {"Canvas/Play/Text_Stage", "Canvas/Play/Btn_Restart", "Canvas/Play/Btn_Menu"})
      EXPECT_TRUE(Active(shown)) << shown;
    for (const char* hidden : {"Canvas/Play/Message", "Canvas/Play/Btn_RestartFail", "Canvas/Play/Btn_MenuFail",
                               "Canvas/Play/Message/Text_Clear", "Canvas/Play/Message/Text_Fail", "Canvas/Video"})
      EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_EQ(StagesLoaded(), 1);
  }
  // Five fails restarted with the fail screen's button, then the sixth, which brings up the
  // video offer a second later.
  void FailSixTimes() {
    for (int fail = 1; fail <= 6; ++fail) {
      Lose();
      if (fail < 6) {
        EXPECT_FALSE(Active("Canvas/Video")) << fail;
        Tap("Canvas/Play/Btn_RestartFail");
        ASSERT_TRUE(StepUntil([&] { return play().outcome() == PlayUI::Outcome::None && Loaded(1); }, 2));
        game.Step(2);
      }
    }
    game.StepSeconds(1);
  }
};

TEST_F(PlayScreen, AClearShowsPerfectSavesProgressAndAdvancesTwoSecondsLater) {
  Boot();
  EnterStage(1);
  EXPECT_EQ(Label("Canvas/Play/Text_Stage"), "Stage 1");
  Clear(1);
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Clear"));
  EXPECT_EQ(Label("Canvas/Play/Message/Text_Retry"), "Perfect");
  EXPECT_FALSE(Active("Canvas/Play/Btn_Restart"));
  EXPECT_EQ(game.store().GetInt("clearStage"), 1) << "clearing the best stage keeps it until the advance";
  EXPECT_EQ(game.log().Count("achievement_perfect_play_"), 0) << "stage 1 reaches no achievement";
  game.StepSeconds(2.1f);
  EXPECT_EQ(main->nowStage, 2);
  EXPECT_EQ(game.store().GetInt("clearStage"), 2);
  EXPECT_FALSE(Loaded(1));
  EXPECT_TRUE(Loaded(2));
  EXPECT_EQ(Label("Canvas/Play/Text_Stage"), "Stage 2");
  EXPECT_FALSE(Active("Canvas/Play/Message/Text_Clear"));
}

TEST_F(PlayScreen, TheClearMessageEasesInAfterTheFusionFlashAndAPauseHoldsIt) {
  Boot();
  EnterStage(1);
  Clear(1);
  engine::GameObject& panel = Screen("Canvas/Play/Message");
  const auto alpha = [&](const char* path) { return Screen(path).GetComponent<ui::Graphic>()->color().a; };
  const auto scale = [&] { return panel.transform().localScale().x; };
  // The fusion's frame: the message is there but not yet seen, so the flash shows whole.
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Clear"));
  EXPECT_EQ(alpha("Canvas/Play/Message"), 0);
  EXPECT_EQ(alpha("Canvas/Play/Message/Text_Clear"), 0);
  EXPECT_LT(scale(), 0.9f);

  float lastAlpha = 0, lastScale = scale();
  int risingFrames = 0, frames = 0;
  for (; frames < 60 && alpha("Canvas/Play/Message") < 0.55f; ++frames) {
    if (frames == 20) {  // a full-screen ad over the game stops its time, and the ease with it
      game.engine().SetTimeScale(0);
      game.Step(5);
      EXPECT_EQ(alpha("Canvas/Play/Message"), lastAlpha);
      EXPECT_EQ(scale(), lastScale);
      game.engine().SetTimeScale(1);
    }
    game.Step();
    const float a = alpha("Canvas/Play/Message"), sc = scale();
    EXPECT_GE(a, lastAlpha) << "frame " << frames;
    EXPECT_GE(sc, lastScale) << "frame " << frames;
    if (a > lastAlpha) ++risingFrames;
    if (frames < 4) {
      EXPECT_EQ(a, 0) << "it starts a little after the flash, frame " << frames;
    }
    lastAlpha = a;
    lastScale = sc;
  }
  EXPECT_GE(risingFrames, 10) << "a fade over several frames, not a jump";
  EXPECT_LE(frames, 35) << "in within about half a second of game time";
  EXPECT_FLOAT_EQ(alpha("Canvas/Play/Message"), 0.55f);
  EXPECT_FLOAT_EQ(alpha("Canvas/Play/Message/Text_Clear"), 1);
  EXPECT_FLOAT_EQ(scale(), 1);
}

TEST_F(PlayScreen, AClearMessageLeftMidEaseLeavesTheFailMessageWhole) {
  Boot();
  EnterStage(1);
  Clear(1);
  game.Step(12);
  ASSERT_GT(Screen("Canvas/Play/Message").GetComponent<ui::Graphic>()->color().a, 0);
  play().PlayAgain();  // as a restart does
  play().Fail();
  EXPECT_FLOAT_EQ(Screen("Canvas/Play/Message").GetComponent<ui::Graphic>()->color().a, 0.55f);
  EXPECT_FLOAT_EQ(Screen("Canvas/Play/Message").transform().localScale().x, 1);
}

TEST_F(PlayScreen, TwoRestartsShowTheRetryCountWhichStartsAgainAfterTheClear) {
  Boot();
  EnterStage(1);
  Tap("Canvas/Play/Btn_Restart");
  game.Step(3);
  Tap("Canvas/Play/Btn_Restart");
  ASSERT_TRUE(StepUntil([&] { return Loaded(1); }, 2));
  game.Step(2);
  EXPECT_EQ(game.store().GetInt("stageFail1"), 2);
  Clear(1);
  EXPECT_EQ(Label("Canvas/Play/Message/Text_Retry"), "Retry : 2");
  EXPECT_EQ(game.store().GetInt("stageFail1", -1), 0);
}

TEST_F(PlayScreen, ARestartCountAtItsTopStaysThereInsteadOfTurningNegative) {
  Boot();
  game.store().SetInt("stageFail1", std::numeric_limits<int>::max());
  EnterStage(1);
  Tap("Canvas/Play/Btn_Restart");
  game.Step(3);
  EXPECT_EQ(game.store().GetInt("stageFail1"), std::numeric_limits<int>::max());
}

TEST_F(PlayScreen, ReplayingAnOlderStageChangesNoProgress) {
  game.store().SetInt("clearStage", 5);
  Boot();
  EnterStage(1);
  Clear(1);
  game.StepSeconds(2.1f);
  EXPECT_EQ(main->clearStage(), 5);
  EXPECT_EQ(main->nowStage, 2) << "still advances to the next stage";
}

TEST_F(PlayScreen, TheLastStageAndAnEarlierEndStageGoBackToTheTitle) {
  struct Case {
    int endStage;
    bool allClear;
  };
  for (Case c : {Case{100, false}, Case{1, true}}) {
    MainScene s;
    s.Boot();
    s.main->endStage = c.endStage;
    if (c.endStage == 100) {
      // Stage 100 itself is played by the stages issue; here the clear is reported as the
      // stage manager would.
      s.main->clearStage(100);
      s.main->nowStage = 100;
      s.AddPlaceholderStage(100);
      s.main->mSTATE(UIMain::_PLAY);
      s.game.Step(2);
      s.main->mPlay->Clear();
    } else {
      ASSERT_NO_FATAL_FAILURE(StartAndClearStageOne(s));
    }
    s.game.StepSeconds(2.1f);
    EXPECT_EQ(s.Active("Canvas/Play/Message/Text_AllClear"), c.allClear) << c.endStage;
    EXPECT_EQ(s.main->mSTATE(), UIMain::_PLAY);
    s.game.StepSeconds(2.1f);
    EXPECT_EQ(s.main->mSTATE(), UIMain::_INTRO) << c.endStage;
    EXPECT_TRUE(s.Active("Canvas/Intro"));
  }
}

TEST_F(PlayScreen, AFailShowsItsButtonsSlidingInAndAClearAfterItChangesNothing) {
  Boot();
  EnterStage(1);
  Lose();
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Fail"));
  EXPECT_TRUE(Active("Canvas/Play/Btn_RestartFail"));
  game.StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(At("Canvas/Play/Btn_RestartFail").y, -140);
  // At rest they stand clear below the message panel, not astride its edge.
  auto edge = [this](const char* path, float side) {
    return Screen(path).transform().position().y + side * Rect(path).size().y / 2;
  };
  for (const char* button : {"Canvas/Play/Btn_RestartFail", "Canvas/Play/Btn_MenuFail"})
    EXPECT_LT(edge(button, +1), edge("Canvas/Play/Message", -1)) << button;
  play().Clear();
  EXPECT_FALSE(Active("Canvas/Play/Message/Text_Clear"));
  Tap("Canvas/Play/Btn_RestartFail");
  ASSERT_TRUE(StepUntil([&] { return Loaded(1); }, 2));
  EXPECT_FALSE(Active("Canvas/Play/Message/Text_Fail"));
  EXPECT_TRUE(Active("Canvas/Play/Btn_Restart"));
}

TEST_F(PlayScreen, EveryFourthRestartAndEveryOddReturnToTheTitleAsksForAnInterstitial) {
  Boot();
  EnterStage(1);
  for (int i = 0; i < 8; ++i) {
    Tap("Canvas/Play/Btn_Restart");
    game.Step(2);
  }
  EXPECT_EQ(Logged("InterstitialShow"), 2);
  for (int i = 0; i < 3; ++i) {
    Tap("Canvas/Play/Btn_Menu");
    EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
    EnterStage(1);
  }
  EXPECT_EQ(Logged("InterstitialShow"), 4) << "the 1st and 3rd return";
}

TEST_F(PlayScreen, TheSixthFailOpensTheVideoOfferAndDecliningShowsTheFailAgain) {
  Boot();
  EnterStage(1);
  ASSERT_NO_FATAL_FAILURE(FailSixTimes());
  EXPECT_TRUE(Active("Canvas/Video"));
  EXPECT_FALSE(Active("Canvas/Play/Message/Text_Fail"));
  game.BackKey();
  game.Step();
  game.StepSeconds(1);
  EXPECT_FALSE(Active("Canvas/Video"));
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Fail"));
  EXPECT_EQ(play().failNum, 0);
}

TEST_F(PlayScreen, TakingTheVideoOfferPlaysTheStageAgainAndItsClearCounts) {
  Boot();
  EnterStage(1);
  ASSERT_NO_FATAL_FAILURE(FailSixTimes());
  ASSERT_TRUE(Active("Canvas/Video"));
  Tap("Canvas/Video/Panel/Btn_Watch");
  ASSERT_TRUE(StepUntil([&] { return !Active("Canvas/Video") && Loaded(1); }, 3));
  game.Step(2);
  EXPECT_EQ(play().outcome(), PlayUI::Outcome::None) << "the fail before the video no longer stands";
  EXPECT_TRUE(Active("Canvas/Play/Btn_Restart"));
  Clear(1);
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Clear"));
  EXPECT_EQ(game.store().GetInt("clearStage"), 1);
}

TEST_F(PlayScreen, TheBackKeyLeavesPlayButNotWhileTheClearMessageIsUp) {
  Boot();
  EnterStage(1);
  Clear(1);
  game.BackKey();
  game.Step();
  EXPECT_EQ(main->mSTATE(), UIMain::_PLAY);
  game.StepSeconds(2.5f);
  game.BackKey();
  game.Step();
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
  EXPECT_FALSE(main->b_videoItem);
}

TEST_F(PlayScreen, EveryNewAttemptShowsExactlyThePlayingLayout) {
  Boot();
  EnterStage(1);
  ExpectPlayingLayout("entering play");
  Lose();
  Tap("Canvas/Play/Btn_RestartFail");
  ASSERT_TRUE(StepUntil([&] { return Loaded(1); }, 2));
  game.Step(2);
  ExpectPlayingLayout("restarted from the fail message");
  Lose();
  Tap("Canvas/Play/Btn_MenuFail");
  EnterStage(1);
  ExpectPlayingLayout("entering play after a fail and the menu");
  Clear(1);
  game.StepSeconds(2.1f);
  ASSERT_TRUE(StepUntil([&] { return Loaded(2); }, 2));
  game.Step(2);
  ExpectPlayingLayout("the advance");
}

TEST_F(PlayScreen, LeavingOrRestartingUnderTheClearMessageDropsThePendingAdvance) {
  struct Case {
    const char* button;
    UIMain::STATE state;
  };
  for (Case c : {Case{"Canvas/Play/Btn_Menu", UIMain::_INTRO}, Case{"Canvas/Play/Btn_Restart", UIMain::_PLAY}}) {
    SCOPED_TRACE(c.button);
    MainScene s;
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartAndClearStageOne(s));
    // The message's own buttons are hidden; the player reaches them as the back key and a
    // stale tap would, through their click actions.
    s.Screen(c.button).GetComponent<ui::Button>()->onClick.Invoke();
    s.game.StepSeconds(3);
    EXPECT_EQ(s.main->mSTATE(), c.state);
    EXPECT_EQ(s.main->nowStage, 1) << "no advance after leaving the clear";
    EXPECT_EQ(s.game.engine().GetScene("1-2"), nullptr);
    if (c.state == UIMain::_INTRO) {
      s.Tap("Canvas/Intro/BtnStart");
      ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene("1-1") != nullptr; }, 2));
      s.game.Step(2);
    }
    EXPECT_NE(s.game.engine().GetScene("1-1"), nullptr);
    EXPECT_FALSE(s.game.log().Contains("sightLineArr")) << "no copy of the stage was loaded";
    s.PlaySolution(1);
    EXPECT_TRUE(s.StepUntil([&] { return s.main->mPlay->outcome() == PlayUI::Outcome::Cleared; }, 15))
        << "the new attempt can be cleared";
  }
}

TEST_F(PlayScreen, TheBackKeyWhileTheOfferRisesStillLeavesAWatchedAttemptThatCanBeCleared) {
  Boot();
  EnterStage(1);
  for (int fail = 1; fail <= 5; ++fail) {
    Lose();
    Tap("Canvas/Play/Btn_RestartFail");
    ASSERT_TRUE(StepUntil([&] { return play().outcome() == PlayUI::Outcome::None && Loaded(1); }, 2));
    game.Step(2);
  }
  // The sixth fail: the offer starts rising and the back key comes while it moves.
  LaunchApart();
  ASSERT_TRUE(StepUntil([&] { return Active("Canvas/Video"); }, 15));
  ASSERT_TRUE(main->b_change) << "the offer is still rising";
  game.BackKey();
  game.Step();
  game.StepSeconds(1);
  EXPECT_TRUE(Active("Canvas/Video")) << "the offer finished rising";
  EXPECT_FALSE(Active("Canvas/Play/Message/Text_Fail")) << "no fail message under the offer";
  Tap("Canvas/Video/Panel/Btn_Watch");
  ASSERT_TRUE(StepUntil([&] { return !Active("Canvas/Video") && Loaded(1); }, 3));
  game.Step(2);
  ExpectPlayingLayout("after watching");
  Clear(1);
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Clear"));
}

TEST_F(PlayScreen, AWatchPressedAndReleasedInOneFrameWhileTheOfferRisesLeavesNoOfferOverARestartedStage) {
  Boot();
  EnterStage(1);
  ASSERT_NO_FATAL_FAILURE(Lose());
  for (int fail = 2; fail <= 6; ++fail) play().Fail();  // the sixth as the stage reports it
  game.Step(25);                                        // nearly up: the button is a few pixels from where it will stop
  ASSERT_TRUE(main->b_change);
  engine::Vector3 watch = Screen("Canvas/Video/Panel/Btn_Watch").transform().position();
  game.Touch(0, engine::TouchPhase::Began, {watch.x, watch.y});
  game.Touch(0, engine::TouchPhase::Ended, {watch.x, watch.y});
  game.Step();
  game.StepSeconds(1);
  bool restarted = play().outcome() == PlayUI::Outcome::None;
  EXPECT_NE(Active("Canvas/Video"), restarted) << "an offer up over a restarted stage, or neither";
}

// The offer comes up on the sixth fail, where the fail's own buttons were a moment ago.
// Neither a tap while it rises, a finger still down from then, nor a tap where RETRY or
// MENU stand starts a video; a fresh tap on WATCH once it stands does.
TEST_F(PlayScreen, TheVideoOfferTakesNoTapUntilItHasOpenedAndWatchIsNotWhereTheFailButtonsAre) {
  enum class Finger { TapWhileRising, HeldFromTheRise, TapOnRetry, TapOnMenu };
  for (Finger finger : {Finger::TapWhileRising, Finger::HeldFromTheRise, Finger::TapOnRetry, Finger::TapOnMenu}) {
    SCOPED_TRACE(static_cast<int>(finger));
    MainScene s;
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, 1));
    LaunchStageOneApart(s);
    ASSERT_TRUE(s.StepUntil([&] { return s.main->mPlay->outcome() == PlayUI::Outcome::Failed; }, 15));
    s.game.StepSeconds(0.5f);
    for (int fail = 2; fail <= 6; ++fail) s.main->mPlay->Fail();  // the sixth as the stage reports it
    auto at = [&](const char* path) {
      engine::Vector3 p = s.Screen(path).transform().position();
      return engine::Vector2{p.x, p.y};
    };
    switch (finger) {
      case Finger::TapWhileRising:
      case Finger::HeldFromTheRise:
        s.game.Step(25);  // nearly up: WATCH a few pixels from where it stops
        ASSERT_TRUE(s.main->b_change);
        s.game.Touch(0, engine::TouchPhase::Began, at("Canvas/Video/Panel/Btn_Watch"));
        if (finger == Finger::TapWhileRising) {
          s.game.Step();
          s.game.Touch(0, engine::TouchPhase::Ended, at("Canvas/Video/Panel/Btn_Watch"));
        } else {
          s.game.StepSeconds(1);
          ASSERT_FALSE(s.main->b_change) << "the offer stands while the finger is still down";
          s.game.Touch(0, engine::TouchPhase::Ended, at("Canvas/Video/Panel/Btn_Watch"));
        }
        break;
      case Finger::TapOnRetry:
      case Finger::TapOnMenu: {
        s.game.StepSeconds(1);
        ASSERT_FALSE(s.main->b_change);
        const char* button = finger == Finger::TapOnRetry ? "Canvas/Play/Btn_RestartFail" : "Canvas/Play/Btn_MenuFail";
        ASSERT_TRUE(s.Active(button)) << "the fail's buttons stay under the offer";
        s.game.Touch(0, engine::TouchPhase::Began, at(button));
        s.game.Step();
        s.game.Touch(0, engine::TouchPhase::Ended, at(button));
        break;
      }
    }
    s.game.Step();
    s.game.StepSeconds(1);
    EXPECT_TRUE(s.Active("Canvas/Video")) << "the offer is still up";
    EXPECT_EQ(s.main->mPlay->outcome(), PlayUI::Outcome::Failed) << "no video started the stage again";

    s.Tap("Canvas/Video/Panel/Btn_Watch");
    EXPECT_TRUE(
        s.StepUntil([&] { return !s.Active("Canvas/Video") && s.main->mPlay->outcome() == PlayUI::Outcome::None; }, 3))
        << "a tap on WATCH once the offer stands takes it";
  }
}

// Every way a stage is lost says so under the fail message, and is heard.
TEST_F(PlayScreen, AFailSaysWhyUnderTheMessageAndIsHeard) {
  enum class Way { BothOut, IntoAZone };
  struct Case {
    int stage;
    Way way;
    Landmark::TYPE zone;
    const char* line;
  };
  for (Case c : {Case{1, Way::BothOut, Landmark::_NONE, "Out of bounds"},
                 Case{17, Way::IntoAZone, Landmark::_DIE, "Caught by a deadly zone"},
                 Case{10, Way::IntoAZone, Landmark::_GAMEOVER, "Caught by a game-over zone"}}) {
    SCOPED_TRACE(c.line);
    MainScene s;
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, c.stage));
    if (c.way == Way::BothOut) {
      LaunchStageOneApart(s);
    } else {
      // A ball launched straight into the stage's zone.
      Landmark* zone = nullptr;
      for (Landmark* piece : engine::FindObjectsOfType<Landmark>())
        if (piece->mTYPE == c.zone) zone = piece;
      ASSERT_NE(zone, nullptr);
      PlayerFire& ball = *InGameManager::Instance()->mPlayerFire[0];
      const engine::Vector3 at = zone->transform().position();
      ball.mSTATE(PlayerFire::_FIRE);
      ball.transform().SetPosition(at + engine::Vector3{0, 3, 0});
      ball.mRigidbody->SetVelocity({0, -10, 0});
    }
    std::vector<std::string> heard;
    ASSERT_TRUE(s.StepUntil(
        [&] {
          for (const std::string& clip : s.Sounding()) heard.push_back(clip);
          return s.main->mPlay->outcome() == PlayUI::Outcome::Failed;
        },
        15));
    s.game.Step();
    for (const std::string& clip : s.Sounding()) heard.push_back(clip);
    EXPECT_NE(std::find(heard.begin(), heard.end(), "_die"), heard.end()) << "the fail is heard";
    EXPECT_TRUE(s.Active("Canvas/Play/Message/Text_Fail"));
    ASSERT_TRUE(s.Active("Canvas/Play/Message/Text_FailReason"));
    EXPECT_EQ(s.Screen("Canvas/Play/Message/Text_FailReason").GetComponent<ui::Text>()->text(), c.line);
  }
}

TEST_F(PlayScreen, TheFailReasonGoesWithTheOfferAndComesBackWithTheMessage) {
  Boot();
  EnterStage(1);
  ASSERT_NO_FATAL_FAILURE(FailSixTimes());
  ASSERT_TRUE(Active("Canvas/Video"));
  EXPECT_FALSE(Active("Canvas/Play/Message/Text_FailReason")) << "the offer stands in for the whole message";
  game.BackKey();
  game.Step();
  game.StepSeconds(1);
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Fail"));
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_FailReason"));
  EXPECT_EQ(Label("Canvas/Play/Message/Text_FailReason"), "Out of bounds");
  Tap("Canvas/Play/Btn_RestartFail");
  ASSERT_TRUE(StepUntil([&] { return Loaded(1) && play().outcome() == PlayUI::Outcome::None; }, 2));
  EXPECT_FALSE(Active("Canvas/Play/Message/Text_FailReason")) << "a new attempt shows no old reason";
}

// The burst of the fusion is drawn over the clear message, from where the balls met, and
// spreads far wider than a ball.
TEST_F(PlayScreen, TheFusionBurstsOverTheClearMessageFromWhereTheBallsMet) {
  Boot();
  EnterStage(1);
  Clear(1);
  ASSERT_TRUE(Active("Canvas/Play/Burst"));
  auto& burst = *Screen("Canvas/Play/Burst").GetComponent<FusionBurst>();
  ASSERT_TRUE(burst.playing());
  // Drawn later than the message panel in the same screen: above it.
  const auto& order = Screen("Canvas/Play").transform().children();
  auto place = [&](const char* name) {
    for (std::size_t i = 0; i < order.size(); ++i)
      if (order[i]->gameObject().name() == name) return static_cast<int>(i);
    return -1;
  };
  EXPECT_GT(place("Burst"), place("Message"));
  // Where the balls met, as the stage camera shows it.
  const engine::Vector3 met = engine::Camera::main()->WorldToScreenPoint(
      InGameManager::Instance()->g_eff_fusion_result->transform().position());
  const engine::Vector2 middle{engine::draw::CanvasWidth(1920, 1080) / 2, 540};
  EXPECT_NEAR(burst.centre().x + middle.x, met.x, 2);
  EXPECT_NEAR(burst.centre().y + middle.y, met.y, 2);
  // Half a second in, the sparks have flown a few hundred pixels and are still seen.
  game.StepSeconds(0.5f);
  float widest = 0;
  int seen = 0;
  for (engine::Transform* spark : Screen("Canvas/Play/Burst").transform().children()) {
    if (!spark->gameObject().activeInHierarchy()) continue;
    auto* image = spark->gameObject().GetComponent<ui::Image>();
    seen += image->color().a > 0.3f;
    const engine::Vector2 at = dynamic_cast<ui::RectTransform&>(*spark).anchoredPosition();
    widest = std::max(widest, std::hypot(at.x - burst.centre().x, at.y - burst.centre().y));
  }
  EXPECT_GT(seen, 30);
  EXPECT_GT(widest, 300) << "reference pixels from the centre";
  game.StepSeconds(1);
  EXPECT_FALSE(burst.playing());
  for (engine::Transform* spark : Screen("Canvas/Play/Burst").transform().children())
    EXPECT_FALSE(spark->gameObject().activeSelf()) << "gone when it is over";
}

TEST_F(PlayScreen, ABallGoneOutOfTheAreaForGoodFailsTheStageOnceTheOtherRests) {
  Boot();
  EnterStage(1);
  InGameManager* manager = InGameManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->mPlayerFire.size(), 2u);
  PlayerFire& away = *manager->mPlayerFire[0];
  PlayerFire& resting = *manager->mPlayerFire[1];
  // One ball launched and lying still where it is; the other flung far out of the area.
  resting.mSTATE(PlayerFire::_FIRE);
  away.mSTATE(PlayerFire::_FIRE);
  away.transform().SetPosition({0, 30, 0});
  away.mRigidbody->SetVelocity({0, 8, 0});
  ASSERT_TRUE(StepUntil([&] { return play().outcome() == PlayUI::Outcome::Failed; }, 1))
      << "a stage that can no longer be cleared fails";
  game.StepSeconds(1);
  EXPECT_EQ(play().failNum, 1) << "one fail";
}

}  // namespace

namespace {

// The funnel through the real buttons, with a Tapjoy that connects at once: the first
// launch, the first play of stage 1 (and of no other stage), and each stage's own clear,
// each sent once.
TEST_F(PlayScreen, TheFunnelFollowsTheFirstLaunchTheFirstPlayAndEachStagesClear) {
  engine::sim::TapjoySim::Settings connectsAtOnce;
  connectsAtOnce.connectDelay = 0;
  auto tapjoy = engine::sim::TapjoySim::Install(game.engine(), connectsAtOnce);
  Boot();
  game.Step(2);
  EnterStage(3);  // a first play, but not of stage 1
  EXPECT_EQ(tapjoy->trackedEvents().size(), 1u) << "only the first launch so far";
  Tap("Canvas/Play/Btn_Menu");
  EnterStage(1);
  Clear(1);
  ASSERT_TRUE(StepUntil([&] { return Loaded(2); }, 3)) << "the advance";
  game.Step(2);
  Clear(2);
  game.StepSeconds(2.1f);
  Tap("Canvas/Play/Btn_Menu");
  EnterStage(1);
  Clear(1);
  std::vector<std::string> names;
  for (const auto& event : tapjoy->trackedEvents()) {
    EXPECT_EQ(event.category, "Tutorial Funnel");
    if (event.name != "광고가 부족할 때") names.push_back(event.name);  // the ads' own, on the return
  }
  EXPECT_EQ(names, (std::vector<std::string>{"게임 앱 최초 실행", "스테이지1 최초 플레이", "스테이지1클리어",
                                             "스테이지2클리어"}));
}

// The label of the clear counts the restarts of this attempt's stage exactly, and the
// stars it earns follow it; a stage keeps the stars of its best clear.
TEST_F(PlayScreen, OneRestartShowsRetryOneAndNoRestartShowsPerfect) {
  struct Case {
    int restarts;
    const char* label;
    int starsBefore;  // kept from an earlier clear; 0: none
    int stars;        // kept after this clear
  };
  for (Case c : {Case{0, "Perfect", 0, 3}, Case{1, "Retry : 1", 0, 2}, Case{4, "Retry : 4", 0, 1},
                 Case{1, "Retry : 1", 3, 3}, Case{0, "Perfect", 1, 3}}) {
    SCOPED_TRACE(std::to_string(c.restarts) + " restarts, " + std::to_string(c.starsBefore) + " stars before");
    MainScene s;
    if (c.starsBefore) s.game.store().SetInt("stageStars1", c.starsBefore);
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, 1));
    for (int i = 0; i < c.restarts; ++i) {
      s.Tap("Canvas/Play/Btn_Restart");
      ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene("1-1") != nullptr; }, 2));
      s.game.Step(2);
    }
    ASSERT_NO_FATAL_FAILURE(PlayRecordedClear(s, 1));
    EXPECT_EQ(s.Screen("Canvas/Play/Message/Text_Retry").GetComponent<ui::Text>()->text(), c.label);
    EXPECT_EQ(s.game.store().GetInt("stageStars1", 0), c.stars);
  }
}

TEST_F(PlayScreen, AFailAfterAClearIsIgnoredAndTheAdvanceStillComes) {
  Boot();
  EnterStage(1);
  Clear(1);
  const int failsBefore = play().failNum;
  play().Fail();
  EXPECT_EQ(play().outcome(), PlayUI::Outcome::Cleared);
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Clear"));
  for (const char* hidden :
       {"Canvas/Play/Message/Text_Fail", "Canvas/Play/Btn_RestartFail", "Canvas/Play/Btn_MenuFail"})
    EXPECT_FALSE(Active(hidden)) << hidden;
  EXPECT_EQ(play().failNum, failsBefore);
  game.StepSeconds(2.1f);
  EXPECT_TRUE(Loaded(2));
}

// Both reward items last for the stage they were granted on: a return to the title and the
// advance clear them, and the advance also starts the fail count again.
TEST_F(PlayScreen, TheMenuAndTheAdvanceClearBothRewardItemsAndTheAdvanceTheFailCount) {
  struct Case {
    const char* leave;
    bool advance;
  };
  for (Case c : {Case{"menu", false}, Case{"advance", true}}) {
    SCOPED_TRACE(c.leave);
    MainScene s;
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, 1));
    s.main->b_videoItem = true;
    s.main->b_PassItem = true;
    s.main->mPlay->failNum = 3;
    if (c.advance) {
      ASSERT_NO_FATAL_FAILURE(PlayRecordedClear(s, 1));
      ASSERT_TRUE(s.StepUntil([&] { return s.game.engine().GetScene("1-2") != nullptr; }, 3));
      EXPECT_EQ(s.main->mPlay->failNum, 0);
    } else {
      s.Tap("Canvas/Play/Btn_Menu");
      ASSERT_EQ(s.main->mSTATE(), UIMain::_INTRO);
    }
    EXPECT_FALSE(s.main->b_videoItem);
    EXPECT_FALSE(s.main->b_PassItem);
  }
}

// With the video item on, the sixth fail shows the fail message and no offer.
TEST_F(PlayScreen, NoOfferWhileTheVideoItemIsOn) {
  Boot();
  EnterStage(1);
  main->b_videoItem = true;
  ASSERT_NO_FATAL_FAILURE(FailSixTimes());
  EXPECT_FALSE(Active("Canvas/Video"));
  EXPECT_TRUE(Active("Canvas/Play/Message/Text_Fail"));
  EXPECT_FALSE(main->b_change);
}

// Clearing the best stage reports the achievements it has reached; clearing an older one
// reports nothing.
TEST_F(PlayScreen, ClearingTheBestStageChecksTheAchievements) {
  struct Case {
    int clearStage;
    int reports;
  };
  for (Case c : {Case{10, 1}, Case{11, 0}}) {
    SCOPED_TRACE(c.clearStage);
    MainScene s;
    s.game.store().SetInt("clearStage", c.clearStage);
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, 10));
    ASSERT_NO_FATAL_FAILURE(PlayRecordedClear(s, 10));
    EXPECT_EQ(s.game.log().Count("achievement_perfect_play_0 "), c.reports);
    EXPECT_EQ(s.game.log().Count("achievement_perfect_play_1 "), 0);
  }
}

// With the pass item the clear message also counts the pieces broken in the attempt; without
// it the count stays hidden.
TEST_F(PlayScreen, TheClearShowsTheDestroyCountOnlyWithThePassItem) {
  struct Case {
    bool passItem;
    int broken;
    const char* label;
  };
  for (Case c : {Case{false, 3, nullptr}, Case{true, 0, "Destroy Count : 0"}, Case{true, 3, "Destroy Count : 3"}}) {
    SCOPED_TRACE(c.label ? c.label : "no pass item");
    MainScene s;
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, 1));
    s.main->b_PassItem = c.passItem;
    ASSERT_NO_FATAL_FAILURE(PlayRecordedClear(s, 1));
    EXPECT_EQ(s.Active("Canvas/Play/Message/Text_Destroy"), c.label != nullptr);
    if (!c.label) continue;
    // The recorded clear breaks nothing; the count shown is the manager's when the clear came.
    InGameManager::Instance()->destoryNum = c.broken;
    s.main->mPlay->Clear();
    EXPECT_EQ(s.Screen("Canvas/Play/Message/Text_Destroy").GetComponent<ui::Text>()->text(), c.label);
  }
}

// The advance into the next group of ten stages shows that group's background.
// The hint's line stands between the stage number and the restart button at any window
// width, at its full size where it fits and smaller where it does not, also after the
// window is resized during the stage.
TEST_F(PlayScreen, TheHintLineStaysBetweenTheStageNumberAndTheButtonsOnNarrowWindows) {
  struct Case {
    int width;  // of a window 1080 high
    bool fullSize;
    int resizedTo;  // then the window takes this width during the stage (0: stays)
    bool fullSizeAfter;
  };
  for (int stage : {31, 100}) {  // the longest hint, and the longest stage number
    for (Case c : {Case{1920, true, 1350, false}, Case{1440, false, 1920, true}, Case{1350, false, 0, false}}) {
      SCOPED_TRACE("stage " + std::to_string(stage) + ", " + std::to_string(c.width) + " wide");
      MainScene s;
      s.game.SetScreen(c.width, 1080);
      s.Boot();
      ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, stage));
      engine::GameObject* hint = s.game.engine().GetScene(stages::SceneName(stage))->Find("Hint/Text");
      ASSERT_NE(hint, nullptr);
      const ui::Text& line = *hint->GetComponent<ui::Text>();
      const ui::Text& number = *s.Screen("Canvas/Play/Text_Stage").GetComponent<ui::Text>();
      auto expectFitted = [&](bool fullSize) {
        // Both are one line; the hint is centred in its box, the number left-aligned in its own.
        const float hintHalf = engine::draw::MeasureText(line.text(), line.fontSize()) / 2;
        const float numberEnd = s.Screen("Canvas/Play/Text_Stage").transform().position().x -
                                s.Rect("Canvas/Play/Text_Stage").size().x / 2 +
                                engine::draw::MeasureText(number.text(), number.fontSize());
        const float buttonStart = s.Screen("Canvas/Play/Btn_Restart").transform().position().x -
                                  s.Rect("Canvas/Play/Btn_Restart").size().x / 2;
        EXPECT_GT(hint->transform().position().x - hintHalf, numberEnd);
        EXPECT_LT(hint->transform().position().x + hintHalf, buttonStart);
        EXPECT_EQ(line.fontSize() == 46, fullSize) << line.fontSize();
      };
      expectFitted(c.fullSize);
      if (c.resizedTo == 0) continue;
      s.game.SetScreen(c.resizedTo, 1080);
      s.game.Step();
      s.game.Step();
      SCOPED_TRACE("resized to " + std::to_string(c.resizedTo));
      expectFitted(c.fullSizeAfter);
    }
  }
}

TEST_F(PlayScreen, TheAdvanceSetsTheBackgroundOfTheNextStagesGroup) {
  game.store().SetInt("clearStage", 10);
  Boot();
  EnterStage(10);
  PlayBG& background = *main->mPlayBG;
  ASSERT_GE(background.BGBlur.size(), 2u);
  EXPECT_EQ(background.i->picture(), background.BGBlur[0]);
  Clear(10);
  ASSERT_TRUE(StepUntil([&] { return Loaded(11); }, 3));
  EXPECT_EQ(background.i->picture(), background.BGBlur[1]);
  EXPECT_TRUE(background.gameObject().activeInHierarchy());
}

// The fail buttons rise from -1000 to -140 over 0.3 s, eased; a finger put down ends the slide
// in the frame it is seen.
TEST_F(PlayScreen, TheFailButtonsSlideUpEasedAndAFingerEndsTheSlideAtOnce) {
  struct Case {
    const char* name;
    int fingerAtFrame;  // 0: no finger
  };
  for (Case c : {Case{"left alone", 0}, Case{"finger down", 3}}) {
    SCOPED_TRACE(c.name);
    MainScene s;
    s.Boot();
    ASSERT_NO_FATAL_FAILURE(StartFromTitle(s, 1));
    auto& play = *s.main->mPlay;
    auto y = [&] { return s.At("Canvas/Play/Btn_RestartFail").y; };
    LaunchStageOneApart(s);  // stopped in the frame the fail comes
    ASSERT_TRUE(s.StepUntil([&] { return play.outcome() == PlayUI::Outcome::Failed; }, 15));
    std::vector<float> samples{y()};
    for (int frame = 1; frame <= 30 && samples.back() != -140; ++frame) {
      if (frame == c.fingerAtFrame) s.game.Touch(0, engine::TouchPhase::Began, {60, 1040});
      s.game.Step();
      samples.push_back(y());
      EXPECT_EQ(s.At("Canvas/Play/Btn_MenuFail").y, samples.back()) << "frame " << frame;
    }
    EXPECT_LE(samples.front(), -900) << "the slide starts from the bottom";
    for (std::size_t i = 1; i < samples.size(); ++i) EXPECT_GT(samples[i], samples[i - 1]) << "frame " << i;
    if (c.fingerAtFrame) {
      EXPECT_EQ(samples.size(), static_cast<std::size_t>(c.fingerAtFrame + 1)) << "the finger ends it at once";
    } else {
      // 0.3 s at 60 frames a second, eased: halfway through time it is past halfway up.
      EXPECT_NEAR(static_cast<double>(samples.size()), 19, 1.5);
      EXPECT_GT(samples[9], -1000 + 860 * 0.6f);
      EXPECT_LT(samples[9], -1000 + 860 * 0.8f);
    }
    EXPECT_EQ(samples.back(), -140);
  }
}

// A restart's count is flushed at once: a game that is killed before the clear keeps it.
TEST_F(PlayScreen, ARestartsCountIsFlushedToTheStoreAtOnce) {
  Boot();
  EnterStage(1);
  const int flushes = game.store().flushCount();
  Tap("Canvas/Play/Btn_Restart");
  EXPECT_EQ(game.store().GetInt("stageFail1"), 1);
  EXPECT_GT(game.store().flushCount(), flushes);
}

// The play screen acts for the controller. Outside the main scene, with no controller up,
// an outcome or a return to the title stops a debug build and says what is missing.
TEST(PlayScreenAlone, AnOutcomeOrLeavingWithoutTheControllerStopsADebugBuild) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are compiled out";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    void (*act)(PlayUI&);
  };
  const Case cases[] = {
      {"clear", [](PlayUI& p) { p.Clear(); }},
      {"sixth fail",
       [](PlayUI& p) {
         p.failNum = 5;
         p.Fail();
       }},
      {"menu", [](PlayUI& p) { p.GoMenu(); }},
  };
  for (const Case& c : cases) {
    app::HeadlessGame game;
    PlayUI& play = game.engine().CreateObject("Play").AddComponent<PlayUI>();
    EXPECT_DEATH(c.act(play), "keep the play screen in the main scene") << c.name;
  }
#endif
}

}  // namespace

namespace {

// The flight the hint of stage 1 shows.
hint_ghost::Flight StageOneFlight() {
  std::optional<hint_ghost::Flight> flight = hint_ghost::LoadFlight(TWINORBS_ASSET_DIR, "1-1");
  EXPECT_TRUE(flight);
  return flight.value_or(hint_ghost::Flight{});
}

class Hint : public PlayScreen {
 protected:
  engine::Scene& StageOne() { return *game.engine().GetScene(stages::SceneName(1)); }
  std::vector<HintGhost*> Ghosts() { return game.engine().FindObjectsOfType<HintGhost>(); }
  // A fail of stage 1, and RETRY: the playing layout of the next attempt.
  void FailAndRetry() {
    Lose();
    Tap("Canvas/Play/Btn_RestartFail");
    ASSERT_TRUE(StepUntil([&] { return play().outcome() == PlayUI::Outcome::None && Loaded(1); }, 2));
    game.Step(2);
  }
};

TEST_F(Hint, TheThirdFailOffersItAndItsGhostsFlyTheClearingFlightMovingNothing) {
  Boot();
  EnterStage(1);
  EXPECT_FALSE(Active("Canvas/Play/Btn_Hint"));
  for (int fail = 1; fail <= 3; ++fail) {
    ASSERT_NO_FATAL_FAILURE(FailAndRetry());
    EXPECT_EQ(Active("Canvas/Play/Btn_Hint"), fail >= 3) << "after fail " << fail;
  }
  const int failNum = play().failNum, reTryNum = play().reTryNum;
  const int restarts = game.store().GetInt("stageFail1", 0);
  std::vector<engine::Vector3> balls;
  for (PlayerFire* ball : game.engine().FindObjectsOfType<PlayerFire>()) balls.push_back(ball->transform().position());
  ASSERT_EQ(balls.size(), 2u);

  Tap("Canvas/Play/Btn_Hint");
  game.Step();
  ASSERT_EQ(Ghosts().size(), 2u);
  const hint_ghost::Flight flight = StageOneFlight();
  // Each ghost starts on the ball it follows and ends where that ball met the other.
  for (HintGhost* ghost : Ghosts()) {
    float toA = (ghost->transform().position().XY() - balls[0].XY()).Magnitude();
    float toB = (ghost->transform().position().XY() - balls[1].XY()).Magnitude();
    EXPECT_LT(std::min(toA, toB), 0.01f);
  }
  const float flightSeconds = static_cast<float>(flight.paths[0].size()) * flight.frameSeconds;
  game.StepSeconds(0.4f + flightSeconds + 0.1f);
  std::vector<HintGhost*> ended = Ghosts();
  ASSERT_EQ(ended.size(), 2u) << "the ghosts stay a moment at the end";
  for (std::size_t b = 0; b < 2; ++b) {
    engine::Vector3 end = flight.paths[b].back();
    bool found = false;
    for (HintGhost* ghost : ended) found = found || (ghost->transform().position().XY() - end.XY()).Magnitude() < 0.01f;
    EXPECT_TRUE(found) << "no ghost at the end of ball " << b + 1 << "'s flight";
    // The line flown is drawn behind the ghost.
    auto* trail = ended[b]->gameObject().GetComponent<engine::LineRenderer>();
    ASSERT_NE(trail, nullptr);
    EXPECT_GT(trail->positionCount(), 2);
  }
  game.StepSeconds(1.5f);
  EXPECT_TRUE(Ghosts().empty());

  // Nothing on the stage moved, and nothing the game counts changed.
  std::vector<PlayerFire*> after = game.engine().FindObjectsOfType<PlayerFire>();
  ASSERT_EQ(after.size(), 2u);
  for (std::size_t b = 0; b < 2; ++b) {
    EXPECT_EQ(after[b]->mSTATE(), PlayerFire::STATE::_NONE);
    EXPECT_LT((after[b]->transform().position() - balls[b]).Magnitude(), 1e-4f);
  }
  EXPECT_EQ(play().outcome(), PlayUI::Outcome::None);
  EXPECT_EQ(play().failNum, failNum);
  EXPECT_EQ(play().reTryNum, reTryNum);
  EXPECT_EQ(game.store().GetInt("stageFail1", 0), restarts);
  EXPECT_FALSE(Active("Canvas/Video"));
  // The player then plays, and the clear counts as without the hint.
  ASSERT_NO_FATAL_FAILURE(Clear(1));
  EXPECT_EQ(Label("Canvas/Play/Message/Text_Retry"), "Retry : " + std::to_string(restarts));
}

TEST_F(Hint, ItsCountIsOfTheStageNowPlayedAndStartsAgainAfterAClear) {
  Boot();
  EnterStage(1);
  for (int fail = 1; fail <= 2; ++fail) ASSERT_NO_FATAL_FAILURE(FailAndRetry());
  // A restart is not a fail.
  Tap("Canvas/Play/Btn_Restart");
  game.Step(3);
  EXPECT_FALSE(Active("Canvas/Play/Btn_Hint"));
  ASSERT_NO_FATAL_FAILURE(FailAndRetry());
  EXPECT_TRUE(Active("Canvas/Play/Btn_Hint"));
  // Not over the fail message: the button is of the playing layout only.
  Lose();
  EXPECT_FALSE(Active("Canvas/Play/Btn_Hint"));
  Tap("Canvas/Play/Btn_RestartFail");
  ASSERT_TRUE(StepUntil([&] { return play().outcome() == PlayUI::Outcome::None && Loaded(1); }, 2));
  game.Step(2);
  ASSERT_NO_FATAL_FAILURE(Clear(1));
  EXPECT_FALSE(Active("Canvas/Play/Btn_Hint"));
  // The advance to stage 2: its own count starts at none.
  ASSERT_TRUE(StepUntil([&] { return Loaded(2); }, 4));
  game.Step(2);
  EXPECT_FALSE(Active("Canvas/Play/Btn_Hint"));
  Tap("Canvas/Play/Btn_Menu");
  EnterStage(1);
  EXPECT_FALSE(Active("Canvas/Play/Btn_Hint")) << "stage 1 was cleared since its fails";
}

}  // namespace
