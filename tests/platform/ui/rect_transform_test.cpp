#include <gtest/gtest.h>

#include <string>

#include "support/table_rows.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// std::to_string writes six decimals, so 0.25 goes out as 0.250000. Finer fractions would be
// rounded before the scene is read.
std::string Json(Vector2 v) { return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + "]"; }

// A rectangle's layout as a scene-file component.
std::string RectJson(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 sizeDelta, Vector2 anchored) {
  // Returns one complete component object with no comma after it, so the caller can close the
  // component list or add to it.
  return R"({ "type": "RectTransform", "anchorMin": )" + Json(anchorMin) + R"(, "anchorMax": )" + Json(anchorMax) +
         R"(, "pivot": )" + Json(pivot) + R"(, "sizeDelta": )" + Json(sizeDelta) + R"(, "anchoredPosition": )" +
         Json(anchored) + " }";
}

// Two parents on the 1920 x 1080 canvas:
//   Panel  800 x 600 in the middle: x 560..1360, y 240..840, pivot at (960, 540);
//   Corner 400 x 300, pivot at its bottom-right corner, 100 in from the right and bottom
//          edges: x 1420..1820, y 100..400.
const std::string kParents = R"({ "name": "Panel", "components": [ )" +
                             RectJson({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 600}, {0, 0}) +
                             R"( ] }, { "name": "Corner", "components": [ )" +
                             RectJson({1, 0}, {1, 0}, {1, 0}, {400, 300}, {-100, 100}) + " ] }";

struct Placement {
  const char* label;
  const char* parent;
  // On an axis where the two anchors coincide, sizeDelta is the size itself. Where they differ, it
  // is added to the stretch between them, so -40 leaves a margin of 20 on both sides.
  Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchored;
  Vector3 world;  // where the pivot lands, worked out by hand
  Vector2 size;
};

// Each Placement runs as a test of its own, with a freshly loaded scene.
class Placements : public UiFixture, public ::testing::WithParamInterface<Placement> {};

TEST_P(Placements, AnchoredAndWorldPositionsAgreeBothWays) {
  const Placement& c = GetParam();
  std::string scene = kParents;
  // Finds the parent's name in the JSON, steps over the name and its closing quote, and inserts a
  // "children" list right there. This relies on the first match being the "name" entry, which
  // holds for both parents in kParents.
  scene.insert(scene.find(c.parent) + std::string(c.parent).size() + 1,
               R"(, "children": [ { "name": "Child", "components": [ )" +
                   RectJson(c.anchorMin, c.anchorMax, c.pivot, c.sizeDelta, c.anchored) + " ] } ]");
  Load(CanvasScene(scene));
  ui::RectTransform& child = Rect("Canvas/" + std::string(c.parent) + "/Child");

  EXPECT_EQ(child.position(), c.world);
  EXPECT_EQ(child.size(), c.size);
  EXPECT_EQ(child.anchoredPosition(), c.anchored);

  // Writing the world position moves the anchored position by the same amount.
  child.SetPosition(c.world + Vector3{7, -3, 0});
  EXPECT_EQ(child.anchoredPosition(), (c.anchored + Vector2{7, -3}));
  // Now the other direction: writing the anchored position must bring the world position back to
  // where it began.
  child.SetAnchoredPosition(c.anchored);
  EXPECT_EQ(child.position(), c.world);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Placements,
    ::testing::Values(
        Placement{"Centred",
                  "Panel",
                  {0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {100, 100},
                  {10, 20},
                  {970, 560, 0},
                  {100, 100}},
        Placement{"BottomLeftCorner", "Panel", {0, 0}, {0, 0}, {0, 0}, {100, 50}, {5, 5}, {565, 245, 0}, {100, 50}},
        Placement{"TopRightCorner", "Panel", {1, 1}, {1, 1}, {1, 1}, {100, 50}, {-20, -30}, {1340, 810, 0}, {100, 50}},
        Placement{"StretchedWithMargin",
                  "Panel",
                  {0, 0},
                  {1, 1},
                  {0.5f, 0.5f},
                  {-40, -40},
                  {0, 0},
                  {960, 540, 0},
                  {760, 560}},
        Placement{"TopBar", "Panel", {0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, -10}, {960, 830, 0}, {800, 80}},
        Placement{"MiddleHalfPivotLeft",
                  "Panel",
                  {0.25f, 0.5f},
                  {0.75f, 0.5f},
                  {0, 0.5f},
                  {0, 100},
                  {0, 0},
                  {760, 540, 0},
                  {400, 100}},
        Placement{"CentreOfOffCentreParent",
                  "Corner",
                  {0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {0.5f, 0.5f},
                  {50, 50},
                  {0, 0},
                  {1620, 250, 0},
                  {50, 50}},
        Placement{"TopLeftOfOffCentreParent",
                  "Corner",
                  {0, 1},
                  {0, 1},
                  {0, 1},
                  {50, 50},
                  {10, -10},
                  {1430, 390, 0},
                  {50, 50}}),
    test::ByLabel());

// The screen transition slides a dialog while its dim layer is put back at its world
// position every frame: the layer must not move on screen, and its anchored position is
// what the slide took away.
TEST_F(UiFixture, AChildHeldAtItsWorldPositionStaysPutWhileItsParentSlides) {
  // Both rectangles stretch over their whole parent, so each starts at the canvas size with its
  // pivot in the middle, (960, 540).
  Load(CanvasScene(R"({ "name": "Dialog", "components": [ )" + RectJson({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}) +
                   R"( ], "children": [ { "name": "Dim", "components": [ )" +
                   RectJson({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}) + " ] } ] }"));
  ui::RectTransform& dialog = Rect("Canvas/Dialog");
  ui::RectTransform& dim = Rect("Canvas/Dialog/Dim");
  const Vector3 held = dim.position();
  ASSERT_EQ(held, (Vector3{960, 540, 0}));
  for (float y : {0.0f, -500.0f, -1000.0f, -2000.0f}) {
    dialog.SetAnchoredPosition({0, y});
    // Has to come after the dialog has moved, since moving the parent takes the child with it. At
    // y = -500 the dialog is at 540 - 500 = 40, and the layer needs an anchored y of +500 to stay
    // at 540.
    dim.SetPosition(held);
    EXPECT_EQ(dim.position(), held);
    EXPECT_EQ(dim.anchoredPosition(), (Vector2{0, -y}));
    EXPECT_EQ(dialog.position(), (Vector3{960, 540 + y, 0}));
  }
  // Dropping the offset puts the layer back on the dialog, by now at y = 540 - 2000 = -1460.
  dim.SetAnchoredPosition({0, 0});
  EXPECT_EQ(dim.position(), dialog.position());
}

TEST_F(UiFixture, ResizingAParentReAnchorsEverythingUnderIt) {
  Load(CanvasScene(R"({ "name": "Panel", "components": [ )" +
                   RectJson({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 600}, {0, 0}) +
                   R"( ], "children": [ { "name": "Fill", "components": [ )" +
                   RectJson({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}) +
                   R"( ], "children": [ { "name": "Close", "components": [ )" +
                   RectJson({1, 1}, {1, 1}, {1, 1}, {40, 40}, {-10, -10}) + " ] } ] } ] }"));
  ui::RectTransform& panel = Rect("Canvas/Panel");
  ui::RectTransform& close = Rect("Canvas/Panel/Fill/Close");
  // The panel's top-right corner is (1360, 840), and 10 in from both edges gives (1350, 830).
  ASSERT_EQ(close.position(), (Vector3{1350, 830, 0}));

  panel.SetSizeDelta({1000, 700});
  // Read without a Step in between: the new size must reach the child and the grandchild as soon
  // as it is set. The corner moves to (1460, 890), so Close goes to (1450, 880) with its own
  // offset unchanged.
  EXPECT_EQ(Rect("Canvas/Panel/Fill").size(), (Vector2{1000, 700}));
  EXPECT_EQ(close.position(), (Vector3{1450, 880, 0}));
  EXPECT_EQ(close.anchoredPosition(), (Vector2{-10, -10}));

  // A new pivot keeps the panel's anchored position: the pivot point stays, the box moves.
  panel.SetPivot({0, 0});
  EXPECT_EQ(panel.position(), (Vector3{960, 540, 0}));
  // With the pivot at the bottom left, the 1000 x 700 box runs from (960, 540) to (1960, 1240),
  // and Close sits 10 in from that far corner.
  EXPECT_EQ(close.position(), (Vector3{1950, 1230, 0}));
}

// The window is in real pixels, while the two expected values are in canvas units.
struct Window {
  int width, height;
  Vector2 canvasSize;
  Vector3 topRight;  // a 100 x 100 corner box, 50 in from the top and right edges
};

class Windows : public UiFixture, public ::testing::WithParamInterface<Window> {};

TEST_P(Windows, TheCanvasMatchesTheWindowHeight) {
  const Window& w = GetParam();
  Load(CanvasScene(R"({ "name": "TopRight", "components": [ )" +
                   RectJson({1, 1}, {1, 1}, {1, 1}, {100, 100}, {-50, -50}) + " ] }"));
  // The scene is loaded before the size changes, so this also covers a window resized while
  // running. The Step is what lets the canvas pick up the new size.
  SetScreen(w.width, w.height);
  Step();
  EXPECT_EQ(Rect("Canvas").size(), w.canvasSize);
  // The canvas sits at the origin, so the expected positions can be counted directly from its
  // bottom-left corner.
  EXPECT_EQ(Rect("Canvas").position(), Vector3::Zero());
  EXPECT_EQ(Rect("Canvas/TopRight").position(), w.topRight);
}

// The canvas is 1080 high at these sizes and its width follows the window's shape. 1280 x 720 is
// scaled by 1080 / 720 = 1.5 to 1920 x 1080 and so lays out just like the full-size window. The
// box's pivot is its top-right corner, hence width - 50 and 1080 - 50 = 1030.
INSTANTIATE_TEST_SUITE_P(Sizes, Windows,
                         ::testing::Values(Window{1280, 720, {1920, 1080}, {1870, 1030, 0}},
                                           Window{1920, 1080, {1920, 1080}, {1870, 1030, 0}},
                                           Window{2560, 1080, {2560, 1080}, {2510, 1030, 0}},
                                           Window{1080, 1080, {1080, 1080}, {1030, 1030, 0}}),
                         [](const auto& info) {
                           // Gives names such as 1280x720, since GoogleTest accepts just letters,
                           // digits and underscores there and wants each name to be unique.
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST_F(UiFixture, AnUnusableWindowSizeIsLoggedOnceAndLaysOutAtTheReferenceSize) {
  Load(CanvasScene(""));
  SetScreen(0, 0);
  // Several frames, to show that the message does not come back with each layout. A height of 0
  // could not be used to work out a scale, so the reference size stands in.
  Step(3);
  EXPECT_EQ(Rect("Canvas").size(), (Vector2{1920, 1080}));
  int lines = 0;
  for (const std::string& l : logLines()) lines += l.find("the screen is 0x0") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(UiFixture, AClonePlacedUnderAnotherParentKeepsItsAnchoredPosition) {
  Load(CanvasScene(kParents + R"(, { "name": "Template", "active": false, "components": [ )" +
                   RectJson({0, 0}, {0, 0}, {0, 0}, {20, 20}, {30, 40}) + " ] }"));
  // The template hangs directly under the canvas and the clone under Corner, so an unchanged
  // anchored position must give a different world position.
  engine::GameObject& clone = e.Instantiate(Object("Canvas/Template"), &Object("Canvas/Corner").transform());
  // The cast holds because the template has a RectTransform component, which serves as its
  // object's transform.
  auto& rect = static_cast<ui::RectTransform&>(clone.transform());
  EXPECT_EQ(rect.anchoredPosition(), (Vector2{30, 40}));
  // Corner's bottom-left corner is (1420, 100), and the offset (30, 40) from there gives (1450,
  // 140). Keeping the world position instead would have left the clone at (30, 40).
  EXPECT_EQ(rect.position(), (Vector3{1450, 140, 0}));
  EXPECT_EQ(rect.size(), (Vector2{20, 20}));
}

}  // namespace
}  // namespace uitest
