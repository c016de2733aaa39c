// The stage select screen of the main scene, driven by touches on the headless screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "shell/main_scene.h"
#include "stageselect/SelectStageUI.h"
#include "support/table_rows.h"
#include "widgets/CustomButton.h"

namespace {

using engine::TouchPhase;
using engine::Vector2;

constexpr float kRestHeight = 160;  // the decorations' anchored y in the scene
constexpr float kHidden = -1000;
constexpr Vector2 kEmptySpot{960, 530};  // inside the view, between the two rows of buttons

std::string PagePath(int page) { return "Canvas/SelectStage/Scroll/Content/Page" + std::to_string(page); }
std::string ButtonPath(int stage) {
  char name[32];
  std::snprintf(name, sizeof name, "/Btn_Stage%02d", stage);
  return PagePath((stage - 1) / 10) + name;
}
std::string BackgroundPath(int i) { return "Canvas/SelectStage/Backgrounds/BG" + std::to_string(i); }

class SelectStage : public ::testing::Test, protected test::MainScene {
 protected:
  // Boots with `clearStage` unlocked and opens the screen through the title's STAGES button
  // on the page of `nowStage`.
  void Open(int clearStage, int nowStage) {
    game.store().SetInt("clearStage", clearStage);
    Boot();
    main->nowStage = nowStage;
    Tap("Canvas/Intro/Btn_SelectStage");
    ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 2));
    ASSERT_EQ(main->mSTATE(), UIMain::_SELECTSTAGE);
    ASSERT_TRUE(Active("Canvas/SelectStage"));
    WaitForSnap();  // the STAGES button's release reached this screen too
  }

  SelectStageUI& Select() const { return *main->mSelectStage; }
  ui::ScrollView& View() const { return *Select().mScrollRect; }
  float X() const { return View().normalizedPosition().x; }
  float Alpha(const std::string& path) const { return Screen(path.c_str()).GetComponent<ui::Graphic>()->color().a; }
  float BgAlpha(int i) const { return Alpha(BackgroundPath(i)); }
  float TintAlpha(int i) const { return Alpha(BackgroundPath(i) + "/Tint"); }
  float DecorationY(int i) const { return At((BackgroundPath(i) + "/Decoration").c_str()).y; }
  float DotAlpha(int i) const { return Alpha("Canvas/SelectStage/Paging/Dot" + std::to_string(i)); }

  // The finger goes down on an empty spot of the view, moves `dx` screen pixels in `frames`
  // frames, rests `restFrames` frames there, and lifts.
  void Drag(float dx, int frames, int restFrames) {
    game.Touch(0, TouchPhase::Began, kEmptySpot);
    game.Step();
    for (int f = 1; f <= frames; ++f) {
      game.Touch(0, TouchPhase::Moved, {kEmptySpot.x + dx * f / frames, kEmptySpot.y});
      game.Step();
    }
    for (int f = 0; f < restFrames; ++f) game.Step();
    game.Touch(0, TouchPhase::Ended, {kEmptySpot.x + dx, kEmptySpot.y});
    game.Step();
  }
  void SlowDrag(float dx) { Drag(dx, 40, 12); }
  void Flick(float dx) { Drag(dx, 3, 0); }
  void WaitForSnap() {
    ASSERT_TRUE(StepUntil([&] { return !Select().autoScrolling(); }, 1));
  }

  // The look SetPage gives: only page p's background, with its tint and its decoration up.
  void ExpectRestingOn(int p) const {
    for (int i = 0; i < 10; ++i) {
      SCOPED_TRACE("background " + std::to_string(i));
      EXPECT_FLOAT_EQ(BgAlpha(i), i == p ? 1 : 0);
      EXPECT_FLOAT_EQ(TintAlpha(i), i == p ? 0.3f : 0);
      EXPECT_FLOAT_EQ(DecorationY(i), i == p ? kRestHeight : kHidden);
      EXPECT_FLOAT_EQ(DotAlpha(i), i == p ? 1 : 0.3f);
    }
  }
  bool Hears(const char* clip) const {
    auto now = Sounding();
    return std::find(now.begin(), now.end(), clip) != now.end();
  }
};

// ---------------------------------------------------------------------------------------
// Locks, labels and the best-stage marker

class Locks : public SelectStage, public ::testing::WithParamInterface<int> {};

TEST_P(Locks, StagesUpToClearStageArePressableOthersShowALockAndTheMarkerSitsOnTheBest) {
  const int clearStage = GetParam();
  Open(clearStage, clearStage);
  for (int stage = 1; stage <= 100; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    const std::string path = ButtonPath(stage);
    const bool unlocked = stage <= clearStage;
    EXPECT_FLOAT_EQ(Alpha(path), unlocked ? 1 : 0.3f);
    EXPECT_FLOAT_EQ(Alpha(path + "/Label"), unlocked ? 1 : 0.3f);
    EXPECT_EQ(Screen(path.c_str()).GetComponent<CustomButton>()->interactable(), unlocked);
    EXPECT_EQ(Screen((path + "/Lock").c_str()).activeSelf(), !unlocked) << "a locked button shows its lock";
    char label[12];  // room for any int: optimised builds check what snprintf could write
    std::snprintf(label, sizeof label, "%02d", stage);
    EXPECT_EQ(Screen((path + "/Label").c_str()).GetComponent<ui::Text>()->text(), label);
  }
  engine::Vector3 marker = Screen((PagePath(9) + "/g_BestStage").c_str()).transform().position();
  engine::Vector3 best = Screen(ButtonPath(clearStage).c_str()).transform().position();
  EXPECT_NEAR(marker.x, best.x, 1e-3f);
  EXPECT_NEAR(marker.y, best.y, 1e-3f);
  EXPECT_NEAR(marker.z, best.z, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(ClearStage, Locks, ::testing::Values(1, 37, 100));

// The window resized while the screen is open (a phone turned, a desktop window dragged
// bigger): the marker stays on the best stage's button.
TEST_F(SelectStage, TheMarkerFollowsTheBestStageThroughAResize) {
  struct Size {
    int width, height;
  };
  Open(37, 37);
  for (Size size : {Size{1280, 720}, Size{2560, 1080}, Size{1080, 1920}, Size{800, 600}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    game.SetScreen(size.width, size.height);
    game.Step(2);
    engine::Vector3 marker = Screen((PagePath(9) + "/g_BestStage").c_str()).transform().position();
    engine::Vector3 best = Screen(ButtonPath(37).c_str()).transform().position();
    EXPECT_NEAR(marker.x, best.x, 0.5f);
    EXPECT_NEAR(marker.y, best.y, 0.5f);
  }
}

TEST_F(SelectStage, ALockedButtonStartsNothingAndAnUnlockedOneStartsItsStage) {
  Open(5, 1);
  Tap(ButtonPath(7).c_str());
  EXPECT_EQ(main->mSTATE(), UIMain::_SELECTSTAGE);
  EXPECT_EQ(main->nowStage, 1);
  EXPECT_FALSE(Hears("_ui_click_gamePlay"));

  Tap(ButtonPath(4).c_str());
  EXPECT_EQ(main->mSTATE(), UIMain::_PLAY);
  EXPECT_EQ(main->nowStage, 4);
  EXPECT_TRUE(Hears("_ui_click_gamePlay"));
  EXPECT_FALSE(Active("Canvas/SelectStage"));
}

// ---------------------------------------------------------------------------------------
// The page the screen opens on

struct OpenCase {
  int nowStage;
  int page;
};

class OpensOn : public SelectStage, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpensOn, ThePageOfNowStageWithItsDotAndBackground) {
  Open(100, GetParam().nowStage);
  const int p = GetParam().page;
  EXPECT_EQ(Select().currentPage(), p);
  EXPECT_FLOAT_EQ(X(), p / 9.0f);
  ExpectRestingOn(p);
}

INSTANTIATE_TEST_SUITE_P(NowStage, OpensOn,
                         ::testing::Values(OpenCase{1, 0}, OpenCase{10, 0}, OpenCase{11, 1}, OpenCase{100, 9}));

TEST_F(SelectStage, TheTitleSetsThePageBackgroundBeforeTheScreenWasEverOpened) {
  game.store().SetInt("clearStage", 25);
  Boot();
  ASSERT_FALSE(Active("Canvas/SelectStage"));
  ExpectRestingOn(2);

  // Ten backgrounds: a page beyond them rests on the last one.
  Select().SetPage(12);
  for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(BgAlpha(i), i == 9 ? 1 : 0) << i;
  EXPECT_FLOAT_EQ(DecorationY(9), kRestHeight);
}

// ---------------------------------------------------------------------------------------
// Releasing: the nearest page, flicks, and the eased snap

struct ReleaseCase {
  const char* label;
  int startPage;
  float dx;    // screen pixels, positive to the right
  bool flick;  // fast and short, or slow with a rest before lifting (a hard flick past an
               // end is still fast once the view's elastic edge has damped it)
  int page;
};

class Release : public SelectStage, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(Release, SnapsExactlyOntoThePage) {
  const ReleaseCase& c = GetParam();
  Open(100, c.startPage * 10 + 1);
  if (c.flick)
    Flick(c.dx);
  else
    SlowDrag(c.dx);
  EXPECT_TRUE(Select().autoScrolling());
  EXPECT_FALSE(View().enabled()) << "the view takes no drag during the snap";
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), c.page);
  EXPECT_FLOAT_EQ(X(), c.page / 9.0f);
  EXPECT_TRUE(View().enabled());
  ExpectRestingOn(c.page);
}

INSTANTIATE_TEST_SUITE_P(Cases, Release,
                         ::testing::Values(ReleaseCase{"LessThanHalfAPageGoesBack", 0, -900, false, 0},
                                           ReleaseCase{"MoreThanHalfAPageTurnsIt", 0, -1000, false, 1},
                                           ReleaseCase{"MoreThanHalfAPageBackTurnsBack", 5, 1000, false, 4},
                                           ReleaseCase{"AFlickToTheLeftTurnsForward", 3, -240, true, 4},
                                           ReleaseCase{"AFlickToTheRightTurnsBack", 3, 240, true, 2},
                                           ReleaseCase{"AFlickToTheRightOnTheFirstPageStays", 0, 240, true, 0},
                                           ReleaseCase{"AHardFlickToTheRightOnTheFirstPageStays", 0, 900, true, 0},
                                           ReleaseCase{"AFlickToTheLeftOnTheLastPageStays", 9, -240, true, 9},
                                           ReleaseCase{"AHardFlickToTheLeftOnTheLastPageStays", 9, -900, true, 9}),
                         test::ByLabel());

TEST_F(SelectStage, ASnapBackSetsTheSpringAndEasesOutOverAFifthOfASecond) {
  Open(100, 1);
  SlowDrag(-600);
  const float from = X();
  ASSERT_GT(from, 0.02f);
  EXPECT_FLOAT_EQ(View().elasticity(), 0.5f);
  for (int k = 1; k <= 11; ++k) {
    game.Step();
    const float t = k * app::HeadlessGame::kFrameStep;
    const float eased = std::sin(t / 0.2f * std::numbers::pi_v<float> * 0.5f);
    EXPECT_NEAR(X(), from * (1 - eased), 1e-5f) << "frame " << k;
  }
  WaitForSnap();
  EXPECT_FLOAT_EQ(X(), 0);
}

TEST_F(SelectStage, AFingerDownWhenTheSnapEndsKeepsTheEasedPositionButSwitchesThePage) {
  Open(100, 1);
  SlowDrag(-1100);
  game.Touch(0, TouchPhase::Began, kEmptySpot);
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), 1);
  EXPECT_GT(std::abs(X() - 1 / 9.0f), 1e-5f) << "no exact placing under a finger";
  EXPECT_LT(std::abs(X() - 1 / 9.0f), 0.01f);
  ExpectRestingOn(1);
}

// ---------------------------------------------------------------------------------------
// The previous and next buttons

struct PageButtonCase {
  const char* label;
  int startPage;
  const char* button;
  bool gliding;
  int page;
};

class PageButtons : public SelectStage, public ::testing::WithParamInterface<PageButtonCase> {};

TEST_P(PageButtons, TurnThePageUnlessBlocked) {
  const PageButtonCase& c = GetParam();
  Open(100, c.startPage * 10 + 1);
  if (c.gliding) View().SetVelocity({300, 0});
  Tap(c.button);
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), c.page);
  EXPECT_FLOAT_EQ(X(), c.page / 9.0f);
  ExpectRestingOn(c.page);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageButtons,
    ::testing::Values(PageButtonCase{"NextAtRest", 3, "Canvas/SelectStage/Btn_Next", false, 4},
                      PageButtonCase{"NextWhileTheViewGlidesDoesNothing", 3, "Canvas/SelectStage/Btn_Next", true, 3},
                      PageButtonCase{"PreviousWhileTheViewGlides", 3, "Canvas/SelectStage/Btn_Prev", true, 2},
                      PageButtonCase{"NextOnTheLastPage", 9, "Canvas/SelectStage/Btn_Next", false, 9},
                      PageButtonCase{"PreviousOnTheFirstPage", 0, "Canvas/SelectStage/Btn_Prev", false, 0}),
    test::ByLabel());

TEST_F(SelectStage, PageButtonsAndReleasesWaitForTheRunningSnap) {
  Open(100, 41);
  Tap("Canvas/SelectStage/Btn_Next");
  ASSERT_TRUE(Select().autoScrolling());
  Tap("Canvas/SelectStage/Btn_Prev");
  Tap("Canvas/SelectStage/Btn_Next");
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), 5);
}

// ---------------------------------------------------------------------------------------
// The backgrounds while the view is between pages. A glide can carry the view past a whole
// page, so the position is set here the way the view would be left by one.

struct FadeStep {
  float P;  // scroll position in pages
  struct Look {
    int bg;
    float alpha, tint, decorationY;
  } looks[3];
};

TEST_F(SelectStage, BackgroundsCrossFadeAndTheirDecorationsSinkAndRise) {
  Open(100, 21);
  ExpectRestingOn(2);
  const FadeStep steps[] = {
      {2.3f, {{2, 1.4f, 0.14f, 128}, {3, -0.4f, 0.3f, -128}, {1, 0, 0, kHidden}}},
      {2.6f, {{2, 0.8f, 0.08f, -64}, {3, 0.2f, 0.3f, 64}, {4, 0, 0, kHidden}}},
      // More than a page from the one left: it is hidden and the approached one takes over.
      {3.2f, {{3, 1.6f, 0.16f, kRestHeight}, {4, -0.6f, 0.3f, -192}, {2, 0, 0, kHidden}}},
      // At a page nothing changes: the last look stays.
      {3.0f, {{3, 1.6f, 0.16f, kRestHeight}, {4, -0.6f, 0.3f, -192}, {2, 0, 0, kHidden}}},
  };
  for (const FadeStep& step : steps) {
    View().SetNormalizedPosition({step.P / 9, 0});
    game.Step();
    for (const auto& look : step.looks) {
      SCOPED_TRACE("P " + std::to_string(step.P) + ", background " + std::to_string(look.bg));
      EXPECT_NEAR(BgAlpha(look.bg), look.alpha, 1e-4f);
      EXPECT_NEAR(TintAlpha(look.bg), look.tint, 1e-4f);
      EXPECT_NEAR(DecorationY(look.bg), look.decorationY, 1e-2f);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Leaving

TEST_F(SelectStage, TheBackButtonAndTheBackKeyReturnToTheTitleWithTheBasicClick) {
  Open(3, 1);
  Tap("Canvas/SelectStage/Btn_Back");
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
  EXPECT_TRUE(Hears("_ui_click_basic"));
  ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 2)) << "the title has risen into place";

  Tap("Canvas/Intro/Btn_SelectStage");
  ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 2));
  game.StepSeconds(1);  // the clicks have died away
  ASSERT_FALSE(Hears("_ui_click_basic"));
  game.BackKey();
  game.Step();
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
  EXPECT_TRUE(Hears("_ui_click_basic"));
}

TEST_F(SelectStage, TheBackKeyStillClicksWhileTheScreenSlidesOutToTheTitle) {
  Open(3, 1);
  auto clicks = [&] {
    auto now = Sounding();
    return std::count(now.begin(), now.end(), std::string("_ui_click_basic"));
  };
  game.BackKey();
  game.Step();
  ASSERT_EQ(main->mSTATE(), UIMain::_INTRO);
  ASSERT_TRUE(main->b_change) << "still sliding, so this screen still reads the key";
  const auto before = clicks();
  game.BackKey();
  game.Step();
  EXPECT_EQ(main->mSTATE(), UIMain::_INTRO);
  EXPECT_EQ(clicks(), before + 1);
}

TEST_F(SelectStage, LeavingDuringASnapLeavesThePagingUsableNextTime) {
  Open(100, 1);
  SlowDrag(-300);
  ASSERT_TRUE(Select().autoScrolling());
  // Back to the title, and a finger that cuts the slide short: the screen goes away while
  // the snap still runs.
  game.BackKey();
  game.Step();
  game.Touch(0, TouchPhase::Began, {1850, 1000});
  game.Step();
  game.Touch(0, TouchPhase::Ended, {1850, 1000});
  game.Step();
  ASSERT_FALSE(Active("Canvas/SelectStage"));

  Tap("Canvas/Intro/Btn_SelectStage");
  ASSERT_TRUE(StepUntil([&] { return !main->b_change; }, 2));
  WaitForSnap();
  SlowDrag(-1100);
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), 1);
  ExpectRestingOn(1);
}

}  // namespace
