#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/table_rows.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// A scroll view over `pages` pages with a button in the middle of each; the view is
// `width` x `height` in the middle of the canvas (0 x 0: the whole canvas).
std::string PagedView(int pages, float width = 0, float height = 0, const std::string& viewFields = "") {
  // The width alone decides; with a width of 0 the height is ignored.
  const bool full = width == 0;
  std::string children;
  for (int i = 0; i < pages; ++i) {
    if (i) children += ", ";
    children +=
        R"({ "name": "P)" + std::to_string(i) + R"(", "components": [ { "type": "RectTransform" } ], "children": [
        { "name": "Btn", "components": [ { "type": "RectTransform", "sizeDelta": [200, 200] }, { "type": "Image" },
          { "type": "Button" } ] } ] })";
  }
  const std::string rect = full ? R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])"
                                : R"("sizeDelta": [)" + std::to_string(width) + ", " + std::to_string(height) + "]";
  // `viewFields` is pasted in after the last field of the ScrollView and must begin with a comma
  // unless empty. With "pageLayout" each page takes the size of the view, so page i starts i view
  // widths to the right of the first.
  return CanvasScene(
      R"({ "name": "View", "components": [ { "type": "RectTransform", )" + rect +
      R"( }, { "type": "ScrollView", "content": "@Canvas/View/Content", "pageLayout": true )" + viewFields +
      R"( } ], "children": [ { "name": "Content", "components": [ { "type": "RectTransform" } ], "children": [ )" +
      children + " ] } ] }");
}

// ContentX is 0 on the first page and falls as the view moves right, by one view width per page.
class ScrollViews : public UiFixture {
 protected:
  ui::ScrollView& View() { return Get<ui::ScrollView>("Canvas/View"); }
  float ContentX() { return Rect("Canvas/View/Content").anchoredPosition().x; }
};

// A normalised position and the content x it should give on a 1920 wide view.
struct Stop {
  float normalized;
  float contentX;
};

class NormalisedPositions : public ScrollViews, public ::testing::WithParamInterface<Stop> {};

TEST_P(NormalisedPositions, MapToTheContentPositionOfTenPages) {
  Load(PagedView(10));
  View().SetNormalizedPosition({GetParam().normalized, 0});
  EXPECT_NEAR(ContentX(), GetParam().contentX, 0.01);
  EXPECT_NEAR(View().normalizedPosition().x, GetParam().normalized, 1e-6);
  // The page that shows is the one under the middle of the window.
  const int page = static_cast<int>(std::lround(GetParam().normalized * 9));
  EXPECT_NEAR(Rect("Canvas/View/Content/P" + std::to_string(page) + "/Btn").position().x, 960, 0.01);
}

// Ten pages leave nine widths to travel, 9 x 1920 = 17280, so position 4/9 is page 4 at -4 x 1920
// = -7680.
INSTANTIATE_TEST_SUITE_P(Pages, NormalisedPositions,
                         ::testing::Values(Stop{0, 0}, Stop{1.0f / 9, -1920}, Stop{4.0f / 9, -7680}, Stop{1, -17280}),
                         [](const auto& info) {
                           return "Page" + std::to_string(std::lround(info.param.normalized * 9));
                         });

TEST_F(ScrollViews, BetweenPagesTheNormalisedPositionIsAFraction) {
  Load(PagedView(10));
  View().SetNormalizedPosition({0.5f, 0});
  // Half of 17280 is 8640, or four and a half pages. The centre of page 4 is then at 4 x 1920 +
  // 960 - 8640 = 0 and that of page 5 at 1920, the two edges of the window.
  EXPECT_NEAR(ContentX(), -8640, 0.01);
  EXPECT_NEAR(Rect("Canvas/View/Content/P4/Btn").position().x, 960 - 960, 0.01);
  EXPECT_NEAR(Rect("Canvas/View/Content/P5/Btn").position().x, 960 + 960, 0.01);
}

// What survives the resize is the normalised position, not the content x. Page 2 starts out at
// -3840 and has to move to -2 x 2560 = -5120, or the view would rest between two pages.
TEST_F(ScrollViews, PagesFollowTheWindowWidthAndKeepTheirPlace) {
  Load(PagedView(10));
  View().SetNormalizedPosition({2.0f / 9, 0});
  SetScreen(2560, 1080);
  Step();
  EXPECT_EQ(Rect("Canvas/View/Content/P0").size(), (Vector2{2560, 1080}));
  EXPECT_NEAR(View().normalizedPosition().x, 2.0f / 9, 1e-6);
  EXPECT_NEAR(ContentX(), -5120, 0.01);
  EXPECT_NEAR(Rect("Canvas/View/Content/P2/Btn").position().x, 1280, 0.01);
}

TEST_F(ScrollViews, PagesUnderAnInactiveScreenAreLaidOutWhenTheSceneLoads) {
  std::string scene = PagedView(3);
  // 14 is the length of the text searched for, which is put back with the inactive flag behind it.
  // No Step follows the Load, so the layout can't depend on the view having been active for a
  // frame.
  scene.replace(scene.find(R"("name": "View")"), 14, R"("name": "View", "active": false)");
  Load(scene);
  EXPECT_NEAR(Rect("Canvas/View/Content/P2/Btn").position().x, 2 * 1920 + 960, 0.01);
}

struct Fling {
  const char* label;
  int moves;       // frames of -30 px each
  int holdFrames;  // frames held still before lifting
  float velocity;  // at the release, units per second
};

class Flings : public ScrollViews, public ::testing::WithParamInterface<Fling> {};

TEST_P(Flings, LeaveTheViewWithTheVelocityOfTheDrag) {
  const Fling& f = GetParam();
  Load(PagedView(10));
  Touch(engine::TouchPhase::Began, {1500, 540});
  Step();
  Vector2 at{1500, 540};
  for (int i = 0; i < f.moves; ++i) {
    at.x -= 30;
    Touch(engine::TouchPhase::Moved, at);
    Step();
  }
  // While the finger rests, the speed of the earlier moves has to die away; twelve still frames
  // must bring it within 0.5 of zero.
  Step(f.holdFrames);
  Touch(engine::TouchPhase::Ended, at);
  Step();
  EXPECT_FALSE(View().dragging());
  EXPECT_NEAR(View().velocity().x, f.velocity, 0.5);
  // The content has followed the finger for the whole way, first move included: twelve moves give
  // -360. The release frame itself adds nothing.
  EXPECT_NEAR(ContentX(), -30.0f * f.moves, 0.01);
  // From the next frame on, the view glides on and slows down.
  const float releasedAt = ContentX();
  // The first gliding frame still covers the full release speed, -1800 / 60 = -30.
  Step();
  EXPECT_NEAR(ContentX(), releasedAt + f.velocity * kFrame, 0.05);
  Step(300);
  // Exactly zero, not just small: five seconds of slowing at a rate of 0.135 would still leave
  // about 0.08 of 1800, so the view has to cut off a very slow glide.
  EXPECT_EQ(View().velocity().x, 0);
}

INSTANTIATE_TEST_SUITE_P(Drags, Flings,
                         ::testing::Values(Fling{"Flicked", 12, 0, -1800}, Fling{"HeldStillFirst", 12, 12, 0},
                                           Fling{"ShortFlick", 3, 0, -1800}),
                         test::ByLabel());

TEST_F(ScrollViews, AGlideSlowsByTheDecelerationRateAndStops) {
  Load(PagedView(10));
  // Starting in the middle leaves 8640 units on either side, so the glide can't reach an end and
  // be stopped by it.
  View().SetNormalizedPosition({0.5f, 0});
  View().SetVelocity({-2000, 0});
  Step(60);
  // One second keeps decelerationRate (0.135) of the speed.
  EXPECT_NEAR(View().velocity().x, -2000 * 0.135f, 1);
  const float travelled = ContentX() + 8640;
  // The speed falls from 2000 to 270 within the second, so the distance must lie between what
  // those two speeds would cover. The signs are negative because the content moves left.
  EXPECT_LT(travelled, -2000 * 0.135f);
  EXPECT_GT(travelled, -2000.0f);
}

struct PressOnButton {
  const char* label;
  int moves;
  float perMove;  // screen pixels to the left
  bool clicks;
  float contentX;
  int finger = 0;
};

class PressesInTheView : public ScrollViews, public ::testing::WithParamInterface<PressOnButton> {};

TEST_P(PressesInTheView, ADragThatStartsOnAButtonScrollsInsteadOfClicking) {
  const PressOnButton& p = GetParam();
  Load(PagedView(10));
  int clicks = 0;
  Get<ui::Button>("Canvas/View/Content/P0/Btn").onClick.AddListener([&] { ++clicks; });
  Drag({960, 540}, {-p.perMove, 0}, p.moves, p.finger);
  EXPECT_EQ(clicks, p.clicks ? 1 : 0);
  EXPECT_NEAR(ContentX(), p.contentX, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Moves, PressesInTheView,
                         ::testing::Values(PressOnButton{"Still", 0, 0, true, 0},
                                           PressOnButton{"WithinTheThreshold", 2, 4, true, 0},
                                           PressOnButton{"PastTheThreshold", 1, 11, false, -11},
                                           // The button is dragged along, so the finger is still on it at the end.
                                           PressOnButton{"Drag", 5, 30, false, -150},
                                           // Only the primary pointer scrolls; this one just slides off.
                                           PressOnButton{"SecondFinger", 5, 30, false, 0, 1}),
                         test::ByLabel());

TEST_F(ScrollViews, ADisabledViewIgnoresDragsAndStopsOneInProgress) {
  Load(PagedView(10));
  View().SetEnabled(false);
  Drag({1500, 540}, {-30, 0}, 5);
  EXPECT_EQ(ContentX(), 0);
  EXPECT_EQ(View().velocity().x, 0);

  View().SetEnabled(true);
  Touch(engine::TouchPhase::Began, {1500, 540});
  Step();
  Touch(engine::TouchPhase::Moved, {1400, 540});
  Step();
  ASSERT_TRUE(View().dragging());
  // Disabling ends the drag at once, without waiting for a frame. The finger is still down and
  // moves another 400 pixels, but the content stays at the -100 it had reached.
  View().SetEnabled(false);
  EXPECT_FALSE(View().dragging());
  Touch(engine::TouchPhase::Moved, {1000, 540});
  Step();
  EXPECT_NEAR(ContentX(), -100, 0.01);
}

TEST_F(ScrollViews, SettingThePositionStopsAGlideUnlessItLandsWhereTheViewIs) {
  Load(PagedView(10));
  View().SetVelocity({-4000, 0});
  // The view is already at 0, so this changes nothing and the glide goes on. The next call really
  // moves the view, and the speed must go, or the Step after it would carry the content past
  // -1920.
  View().SetNormalizedPosition({0, 0});
  EXPECT_EQ(View().velocity().x, -4000);
  View().SetNormalizedPosition({1.0f / 9, 0});
  EXPECT_EQ(View().velocity().x, 0);
  Step();
  EXPECT_NEAR(ContentX(), -1920, 0.01);
}

struct Pull {
  const char* label;
  std::string fields;
  bool passesTheEnd;
};

class Pulls : public ScrollViews, public ::testing::WithParamInterface<Pull> {};

TEST_P(Pulls, PastTheFirstPage) {
  Load(PagedView(3, 0, 0, GetParam().fields));
  // Pulling right on the first page asks for a positive content x, which lies beyond the range.
  Touch(engine::TouchPhase::Began, {500, 540});
  Step();
  Touch(engine::TouchPhase::Moved, {800, 540});
  Step();
  if (GetParam().passesTheEnd) {
    // Resisted: less than half of the 300 pixels pulled.
    EXPECT_GT(ContentX(), 0);
    EXPECT_LT(ContentX(), 150);
  } else {
    EXPECT_EQ(ContentX(), 0);
  }
  Touch(engine::TouchPhase::Ended, {800, 540});
  // Four seconds are enough for the slower elasticity as well; by then the content must be back at
  // the first page and at rest.
  Step(240);
  EXPECT_NEAR(ContentX(), 0, 0.01);
  EXPECT_EQ(View().velocity().x, 0);
}

INSTANTIATE_TEST_SUITE_P(MovementTypes, Pulls,
                         ::testing::Values(Pull{"Elastic", R"(, "movementType": 1, "elasticity": 0.1)", true},
                                           Pull{"SlowElastic", R"(, "movementType": 1, "elasticity": 0.5)", true},
                                           Pull{"Clamped", R"(, "movementType": 2)", false}),
                         test::ByLabel());

TEST_F(ScrollViews, WhatLiesOutsideTheViewportIsNeitherTouchedNorDrawn) {
  // A 600 x 400 view in the middle: x 660..1260. Page 1's button sits at x 1560.
  Load(PagedView(3, 600, 400));
  int clicks = 0;
  Get<ui::Button>("Canvas/View/Content/P1/Btn").onClick.AddListener([&] { ++clicks; });
  ASSERT_NEAR(Rect("Canvas/View/Content/P1/Btn").position().x, 1560, 0.01);
  Tap({1560, 540});
  EXPECT_EQ(clicks, 0);
  // Only page 0's button is left in the draw list: its centre at 960 less half its width gives
  // 860. The buttons of pages 1 and 2, at 1560 and 2160, lie outside the viewport.
  const auto& commands = engine::draw::UiDrawList().commands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].quad.rect.x, 860);

  // With three pages, 0.5 is page 1. The same button now clicks in the middle, which shows that
  // the earlier tap failed because of where the button was.
  View().SetNormalizedPosition({0.5f, 0});
  Step();
  Tap({960, 540});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViews, AViewWithoutContentSaysSoOnceAndDoesNothing) {
  Load(CanvasScene(R"({ "name": "View", "components": [ { "type": "RectTransform" }, { "type": "ScrollView" },
      { "type": "Image" } ] })"));
  Drag({960, 540}, {-30, 0}, 3);
  EXPECT_EQ(View().normalizedPosition(), (Vector2{0, 0}));
  int lines = 0;
  // Adds one for each log line naming this view, so a message repeated on every frame or drag
  // would fail the check.
  for (const std::string& l : logLines()) lines += l.find("ScrollView \"Canvas/View\"") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

}  // namespace
}  // namespace uitest
