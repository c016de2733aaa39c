// The stage select screen of the main scene, driven by touches on the headless screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "platform/draw2d.h"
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
  float dx;    // screen pixels, positive to the right; a page is the panel, 1440 wide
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
                         ::testing::Values(ReleaseCase{"LessThanHalfAPageGoesBack", 0, -650, false, 0},
                                           ReleaseCase{"MoreThanHalfAPageTurnsIt", 0, -800, false, 1},
                                           ReleaseCase{"MoreThanHalfAPageBackTurnsBack", 5, 800, false, 4},
                                           ReleaseCase{"AFlickToTheLeftTurnsForward", 3, -240, true, 4},
                                           ReleaseCase{"AFlickToTheRightTurnsBack", 3, 240, true, 2},
                                           ReleaseCase{"AFlickToTheRightOnTheFirstPageStays", 0, 240, true, 0},
                                           ReleaseCase{"AHardFlickToTheRightOnTheFirstPageStays", 0, 900, true, 0},
                                           ReleaseCase{"AFlickToTheLeftOnTheLastPageStays", 9, -240, true, 9},
                                           ReleaseCase{"AHardFlickToTheLeftOnTheLastPageStays", 9, -900, true, 9}),
                         test::ByLabel());

TEST_F(SelectStage, ASnapBackSetsTheSpringAndEasesOutOverAFifthOfASecond) {
  Open(100, 1);
  SlowDrag(-450);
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
  SlowDrag(-820);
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
  SlowDrag(-820);
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), 1);
  ExpectRestingOn(1);
}

// ---------------------------------------------------------------------------------------
// The layout at every window shape, the arrows, the panel's edge and the locks

// A rectangle's box in world reference pixels.
engine::draw::Rect WorldBox(const ui::RectTransform& rect) {
  const engine::draw::Rect r = rect.rect();
  const engine::Vector3 a = rect.TransformPoint({r.x, r.y, 0}), b = rect.TransformPoint({r.x + r.w, r.y + r.h, 0});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
bool Within(const engine::draw::Rect& inner, const engine::draw::Rect& outer) {
  constexpr float kSlack = 0.01f;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.w <= outer.x + outer.w + kSlack && inner.y + inner.h <= outer.y + outer.h + kSlack;
}
bool Overlap(const engine::draw::Rect& a, const engine::draw::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST_F(SelectStage, TheArrowsShowOnlyWhereThereIsAPageToGoTo) {
  Open(100, 1);
  EXPECT_FALSE(Active("Canvas/SelectStage/Btn_Prev")) << "page 1 has no page before it";
  EXPECT_TRUE(Active("Canvas/SelectStage/Btn_Next"));
  Tap("Canvas/SelectStage/Btn_Next");
  WaitForSnap();
  EXPECT_TRUE(Active("Canvas/SelectStage/Btn_Prev"));
  EXPECT_TRUE(Active("Canvas/SelectStage/Btn_Next"));
  main->nowStage = 100;
  Select().Refresh();
  EXPECT_TRUE(Active("Canvas/SelectStage/Btn_Prev"));
  EXPECT_FALSE(Active("Canvas/SelectStage/Btn_Next")) << "page 10 has no page after it";
}

struct WindowShape {
  const char* label;
  int width, height;
};

class AtWindowShape : public SelectStage, public ::testing::WithParamInterface<WindowShape> {};

// Both arrows on the screen and beside the panel, the page's buttons inside the panel, and
// a touch on an arrow or a button acting on what is drawn there.
TEST_P(AtWindowShape, ArrowsAndButtonsAreOnTheScreenAndTouchedWhereTheyAreDrawn) {
  const WindowShape& shape = GetParam();
  Open(100, 51);
  game.SetScreen(shape.width, shape.height);  // a window resized, a phone turned
  game.Step(2);
  const float scale = engine::draw::CanvasScale(shape.height);
  const engine::draw::Rect screen{0, 0, shape.width / scale, shape.height / scale};
  const engine::draw::Rect panel = WorldBox(Rect("Canvas/SelectStage/Scroll"));
  EXPECT_TRUE(Within(panel, screen));
  EXPECT_TRUE(Within(WorldBox(Rect("Canvas/SelectStage/Backgrounds/BG5/Tint")), screen));
  for (const char* arrow : {"Canvas/SelectStage/Btn_Prev", "Canvas/SelectStage/Btn_Next"}) {
    SCOPED_TRACE(arrow);
    EXPECT_TRUE(Within(WorldBox(Rect(arrow)), screen));
    EXPECT_FALSE(Overlap(WorldBox(Rect(arrow)), panel));
  }
  for (int stage = 51; stage <= 60; ++stage)
    EXPECT_TRUE(Within(WorldBox(Rect(ButtonPath(stage).c_str())), panel)) << "stage " << stage;

  auto touch = [&](const char* path) {
    const engine::Vector3 at = Screen(path).transform().position() * scale;
    game.Touch(0, TouchPhase::Began, {at.x, at.y});
    game.Step();
    game.Touch(0, TouchPhase::Ended, {at.x, at.y});
    game.Step();
  };
  touch("Canvas/SelectStage/Btn_Next");
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), 6);
  touch(ButtonPath(64).c_str());
  EXPECT_EQ(main->mSTATE(), UIMain::_PLAY);
  EXPECT_EQ(main->nowStage, 64);
}

INSTANTIATE_TEST_SUITE_P(Shapes, AtWindowShape,
                         ::testing::Values(WindowShape{"Wide16x9", 1920, 1080}, WindowShape{"Old4x3", 1024, 768},
                                           WindowShape{"Square5x4", 1280, 1024}, WindowShape{"Cinema21x9", 2560, 1080},
                                           WindowShape{"PhoneUpright", 1080, 2340}),
                         test::ByLabel());

// While the view is dragged between pages, what is seen of the buttons is inside the panel:
// one that reaches its edge has faded out, and the others show as they do at rest.
TEST_F(SelectStage, ButtonsAreNeverSeenOutsideThePanel) {
  Open(100, 21);
  const engine::draw::Rect panel = WorldBox(Rect("Canvas/SelectStage/Scroll"));
  game.Touch(0, TouchPhase::Began, kEmptySpot);
  game.Step();
  int fadedOnTheWay = 0;
  for (float dx = 0; dx >= -1440; dx -= 40) {
    game.Touch(0, TouchPhase::Moved, {kEmptySpot.x + dx, kEmptySpot.y});
    game.Step();
    for (int stage = 11; stage <= 40; ++stage) {
      const std::string path = ButtonPath(stage);
      const engine::draw::Rect box = WorldBox(Rect(path.c_str()));
      if (!Overlap(box, panel)) continue;  // wholly outside the view is not drawn at all
      if (!Within(box, panel)) {
        SCOPED_TRACE("stage " + std::to_string(stage) + " " + std::to_string(dx) + " px into the drag");
        EXPECT_FLOAT_EQ(Alpha(path), 0);
        EXPECT_FLOAT_EQ(Alpha(path + "/Label"), 0);
        ++fadedOnTheWay;
      } else if (box.x - panel.x > 16 && panel.x + panel.w - (box.x + box.w) > 16) {
        EXPECT_FLOAT_EQ(Alpha(path), 1) << "stage " << stage << " is whole inside the panel";
      }
    }
  }
  EXPECT_GT(fadedOnTheWay, 0) << "buttons crossed the panel's edge during the drag";
  game.Touch(0, TouchPhase::Ended, {kEmptySpot.x - 1440, kEmptySpot.y});
  game.Step();
  WaitForSnap();
  for (int stage = 31; stage <= 40; ++stage) EXPECT_FLOAT_EQ(Alpha(ButtonPath(stage)), 1) << "stage " << stage;
}

// A button's lock and its cleared check stay clear of its number's line, on every button.
TEST_F(SelectStage, LocksAndChecksLieClearOfTheNumbers) {
  Open(37, 37);
  for (int stage = 1; stage <= 100; ++stage) {
    const std::string path = ButtonPath(stage);
    const ui::Text& label = *Screen((path + "/Label").c_str()).GetComponent<ui::Text>();
    const engine::Vector3 centre = Screen((path + "/Label").c_str()).transform().position();
    const float halfWidth = engine::draw::MeasureText(label.text(), label.fontSize()) / 2;
    const engine::draw::Rect line{centre.x - halfWidth, centre.y - label.fontSize() / 2, 2 * halfWidth,
                                  label.fontSize()};
    const engine::draw::Rect button = WorldBox(Rect(path.c_str()));
    EXPECT_TRUE(Within(line, button)) << "stage " << stage;
    for (const char* mark : {"/Lock", "/Cleared", "/Stars"}) {
      if (stage == 100 && std::string(mark) == "/Lock") continue;  // no stage after it to lock it
      const engine::draw::Rect box = WorldBox(Rect((path + mark).c_str()));
      EXPECT_FALSE(Overlap(box, line)) << "stage " << stage << mark;
      EXPECT_TRUE(Within(box, button)) << "stage " << stage << mark;
    }
  }
}

// A cleared stage shows the stars of its best clear under its number; one cleared before
// stars were kept shows its check alone, and a stage not cleared shows none.
TEST_F(SelectStage, ClearedStagesShowTheirStars) {
  game.store().SetInt("stageStars1", 3);
  game.store().SetInt("stageStars2", 1);
  game.store().SetInt("stageStars12", 2);  // not cleared yet: a damaged or foreign value
  Open(12, 1);
  struct Case {
    int stage;
    int lit;  // -1: no stars shown
  };
  for (Case c : {Case{1, 3}, Case{2, 1}, Case{3, -1}, Case{12, -1}}) {
    SCOPED_TRACE("stage " + std::to_string(c.stage));
    const std::string row = ButtonPath(c.stage) + "/Stars";
    ASSERT_EQ(Active(row.c_str()), c.lit >= 0);
    if (c.lit < 0) continue;
    for (int k = 0; k < 3; ++k) {
      const engine::Color colour =
          Screen((row + "/Star" + std::to_string(k)).c_str()).GetComponent<ui::Image>()->color();
      EXPECT_EQ(colour.b < 0.5f, k < c.lit) << "star " << k << " is gold when earned";
    }
  }
}

// A tap on a locked stage is answered: the button shakes, a click sounds and a line names
// the stage to clear first; nothing starts. A drag that begins on it only turns the page.
TEST_F(SelectStage, ATapOnALockedStageSaysWhichStageOpensIt) {
  Open(12, 12);
  const std::string locked = ButtonPath(17);
  const engine::Vector2 rest = At(locked.c_str());
  EXPECT_EQ(Select().lockedNotice(), "");
  game.StepSeconds(1);  // the opening click has ended
  Tap(locked.c_str());
  game.Step();
  EXPECT_EQ(Select().lockedNotice(), "Locked: clear stage 12 first");
  EXPECT_TRUE(Hears("_ui_click_basic"));
  EXPECT_NE(At(locked.c_str()).x, rest.x) << "it shakes";
  EXPECT_EQ(main->mSTATE(), UIMain::_SELECTSTAGE);
  game.StepSeconds(2);
  EXPECT_EQ(Select().lockedNotice(), "") << "the line goes after a moment";
  EXPECT_EQ(At(locked.c_str()).x, rest.x) << "and the button is back in its place";

  const engine::Vector3 from = Screen(locked.c_str()).transform().position();
  game.Touch(0, TouchPhase::Began, {from.x, from.y});
  game.Step();
  for (int f = 1; f <= 20; ++f) {
    game.Touch(0, TouchPhase::Moved, {from.x - 40 * f, from.y});
    game.Step();
  }
  game.Touch(0, TouchPhase::Ended, {from.x - 800, from.y});
  game.Step();
  EXPECT_EQ(Select().lockedNotice(), "");
  WaitForSnap();
  EXPECT_EQ(Select().currentPage(), 2);
}

}  // namespace
