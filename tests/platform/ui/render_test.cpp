#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/offscreen.h"
#include "platform/ui.h"

namespace {

using test::Pixel;

// A small menu on a 1280 x 720 window (two thirds of the reference canvas): a black
// backdrop, a red panel, a blue button with a white label, and a half-transparent white
// strip over the panel.
constexpr const char* kMenu = R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "RectTransform" },
    { "type": "Canvas" } ], "children": [
  { "name": "Backdrop", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
      "sizeDelta": [0, 0] }, { "type": "Image", "color": [0, 0, 0, 1] } ] },
  { "name": "Panel", "components": [ { "type": "RectTransform", "sizeDelta": [900, 600] },
      { "type": "Image", "color": [1, 0, 0, 1] } ] },
  { "name": "Strip", "components": [ { "type": "RectTransform", "sizeDelta": [900, 90], "anchoredPosition": [0, 240] },
      { "type": "Image", "color": [1, 1, 1, 0.5], "raycastTarget": false } ] },
  { "name": "Button", "components": [ { "type": "RectTransform", "sizeDelta": [450, 150], "anchoredPosition": [0, -75] },
      { "type": "Image", "color": [0, 0, 1, 1] }, { "type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1] } ],
    "children": [ { "name": "Label", "components": [ { "type": "RectTransform", "anchorMin": [0, 0],
        "anchorMax": [1, 1], "sizeDelta": [0, 0] }, { "type": "Text", "text": "OK", "fontSize": 120 } ] } ] } ] } ] })";

bool Near(Pixel p, int r, int g, int b) {
  return std::abs(p.r - r) <= 3 && std::abs(p.g - g) <= 3 && std::abs(p.b - b) <= 3;
}

class RenderedMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!scene.ok()) GTEST_SKIP() << "no offscreen renderer here";
    ui::Install(scene.engine());
    ASSERT_TRUE(scene.engine().LoadSceneNow("menu", kMenu, "(menu)"));
  }
  test::OffscreenScene scene{1280, 720};
};

TEST_F(RenderedMenu, ShowsEachWidgetWhereItsRectangleIs) {
  scene.Render();
  // Reference pixels times 2/3: panel x 340..940, y 160..560; button x 490..790, y 260..360;
  // strip y 490..550.
  struct Probe {
    int x, y, r, g, b;
  };
  static constexpr Probe kProbes[] = {{20, 20, 0, 0, 0},     {360, 400, 255, 0, 0}, {920, 180, 255, 0, 0},
                                      {500, 270, 0, 0, 255}, {780, 350, 0, 0, 255}, {640, 530, 255, 128, 128},
                                      {330, 400, 0, 0, 0},   {640, 580, 0, 0, 0}};
  for (const Probe& p : kProbes) {
    const Pixel px = scene.At(p.x, p.y);
    EXPECT_TRUE(Near(px, p.r, p.g, p.b)) << "at " << p.x << "," << p.y << ": " << px.r << " " << px.g << " " << px.b;
  }
  // The label's strokes are white on the blue face.
  int white = 0;
  for (int y = 270; y < 350; ++y)
    for (int x = 560; x < 720; ++x) white += Near(scene.At(x, y), 255, 255, 255) ? 1 : 0;
  EXPECT_GT(white, 200);
}

TEST_F(RenderedMenu, AHeldButtonShowsItsPressedTint) {
  scene.Render();
  ASSERT_TRUE(Near(scene.At(500, 270), 0, 0, 255));
  // A finger put down before the frame and still held when it runs.
  engine::InputEvent down;
  down.touch = {0, {640, 310}, engine::TouchPhase::Began};
  scene.engine().input().Apply(down);
  scene.Render();
  EXPECT_TRUE(Near(scene.At(500, 270), 0, 0, 128));
  EXPECT_TRUE(Near(scene.At(360, 400), 255, 0, 0));
}

}  // namespace
