#include <gtest/gtest.h>

#include <string>

#include "support/table_rows.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

using Command = engine::draw::DrawList::Command;

// Compares with a small tolerance because layout is done in floats.
void ExpectRect(const engine::draw::Rect& r, float x, float y, float w, float h) {
  EXPECT_NEAR(r.x, x, 1e-3);
  EXPECT_NEAR(r.y, y, 1e-3);
  EXPECT_NEAR(r.w, w, 1e-3);
  EXPECT_NEAR(r.h, h, 1e-3);
}

// A small menu: a panel with a title, a start button with a two-line label, and three
// objects that draw nothing (inactive, disabled and fully transparent), then a tilted tag.
const char* kMenu = R"(
  { "name": "Panel", "components": [ { "type": "RectTransform", "sizeDelta": [800, 600] },
      { "type": "Image", "color": [0.2, 0.2, 0.2, 0.9] } ], "children": [
    { "name": "Title", "components": [ { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1],
        "pivot": [0.5, 1], "sizeDelta": [0, 100], "anchoredPosition": [0, -20] },
        { "type": "Text", "text": "Twin Orbs", "fontSize": 64, "color": [1, 1, 0, 1], "alignment": 0 } ] },
    { "name": "Start", "components": [ { "type": "RectTransform", "sizeDelta": [300, 100], "anchoredPosition": [0, -100] },
        { "type": "Image", "picture": "test/face", "color": [1, 0.5, 0, 1.4] }, { "type": "Button" } ], "children": [
      { "name": "Label", "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
          { "type": "Text", "text": "Start\nnow", "fontSize": 30, "color": [0, 0, 0, 1] } ] } ] },
    { "name": "Hidden", "active": false, "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
    { "name": "Off", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
    { "name": "Ghost", "components": [ { "type": "RectTransform" }, { "type": "Image", "color": [1, 1, 1, -0.2] } ] },
    { "name": "Tilted", "euler": [0, 0, 90], "components": [ { "type": "RectTransform", "sizeDelta": [100, 50],
        "anchoredPosition": [300, 200] }, { "type": "Image" } ] } ] })";

TEST_F(UiFixture, AMenuIsDrawnBackToFrontInReferencePixels) {
  // Registered before the scene is drawn so that the button's picture name resolves to this id and
  // not to 0, which stands for plain colour.
  const engine::draw::PictureId face = engine::draw::RegisterPicture("test/face", 1, 1, {255, 255, 255, 255});
  Load(CanvasScene(kMenu));
  // The scene text leaves this image enabled, so it is switched off here. The other tests using
  // kMenu do draw it.
  Get<ui::Image>("Canvas/Panel/Off").SetEnabled(false);
  Step();
  const auto& c = engine::draw::UiDrawList().commands();
  // Panel, title, button, two label lines and the tilted tag make six. Ghost's alpha of -0.2
  // clamps to 0, so it is left out.
  ASSERT_EQ(c.size(), 6u);

  ASSERT_EQ(c[0].kind, Command::Kind::Quad);
  ExpectRect(c[0].quad.rect, 560, 240, 800, 600);
  EXPECT_EQ(c[0].quad.color, (engine::Color{0.2f, 0.2f, 0.2f, 0.9f}));
  EXPECT_EQ(c[0].quad.picture, 0u);

  ASSERT_EQ(c[1].kind, Command::Kind::Text);
  EXPECT_EQ(c[1].text.text, "Twin Orbs");
  // The title box spans y 720 to 820: its top is 20 below the panel's top edge at 840. A 64-pixel
  // line centred on 770 starts at 738.
  ExpectRect(c[1].text.rect, 560, 738, 800, 64);
  EXPECT_EQ(c[1].text.size, 64);
  EXPECT_EQ(c[1].text.align, engine::draw::Align::Left);

  ASSERT_EQ(c[2].kind, Command::Kind::Quad);
  ExpectRect(c[2].quad.rect, 810, 390, 300, 100);
  EXPECT_EQ(c[2].quad.picture, face);
  // Stored as given, drawn clamped.
  EXPECT_EQ(c[2].quad.color, (engine::Color{1, 0.5f, 0, 1}));
  // Clamping happens on the way to the draw list; the component keeps the 1.4 it was given.
  EXPECT_EQ(Get<ui::Image>("Canvas/Panel/Start").color().a, 1.4f);

  // Two lines, centred as a block in the button.
  ASSERT_EQ(c[3].kind, Command::Kind::Text);
  EXPECT_EQ(c[3].text.text, "Start");
  // Two 30-pixel lines form a 60-pixel block centred on y 440, from 410 to 470. The first line is
  // the upper half, starting at 440, and the second starts at 410.
  ExpectRect(c[3].text.rect, 810, 440, 300, 30);
  EXPECT_EQ(c[4].text.text, "now");
  ExpectRect(c[4].text.rect, 810, 410, 300, 30);
  EXPECT_EQ(c[4].text.align, engine::draw::Align::Center);

  ASSERT_EQ(c[5].kind, Command::Kind::Quad);
  // The rectangle is the box before turning, 100 x 50 around (1260, 740). The rotation travels
  // beside it and is not baked into the corners.
  ExpectRect(c[5].quad.rect, 1210, 715, 100, 50);
  EXPECT_NEAR(c[5].quad.rotationDegrees, 90, 1e-3);
}

TEST_F(UiFixture, AListIsRebuiltEveryFrame) {
  Load(CanvasScene(kMenu));
  Step();
  // Keeps the number and not a reference, because the next Step rebuilds the list.
  const std::size_t before = engine::draw::UiDrawList().commands().size();
  Object("Canvas/Panel/Start").SetActive(false);
  Step();
  // Switching the button off removes its image and both lines of its child label: 7 commands
  // become 4.
  EXPECT_EQ(engine::draw::UiDrawList().commands().size(), before - 3);
}

TEST_F(UiFixture, AnUnknownPictureIsReportedOnceAndDrawnAsPlainColour) {
  Load(CanvasScene(R"({ "name": "Icon", "components": [ { "type": "RectTransform" },
      { "type": "Image", "picture": "no/such/picture" } ] })"));
  // Three frames draw the missing picture three times, but the log may mention it once. The single
  // command below also shows that frames do not pile up.
  Step(3);
  const auto& c = engine::draw::UiDrawList().commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].quad.picture, 0u);
  int lines = 0;
  for (const std::string& l : logLines()) lines += l.find("no picture named \"no/such/picture\"") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

struct TintCase {
  const char* label;
  enum class State { Idle, Held, HeldOff, Disabled } state;
  engine::Color drawn;
};

class Tints : public UiFixture, public ::testing::WithParamInterface<TintCase> {};

TEST_P(Tints, AButtonTintsItsImageWithoutChangingItsColour) {
  // The button covers x 860 to 1060 and y 490 to 590, so a touch at (960, 540) hits it and one at
  // (100, 100) is well outside.
  Load(CanvasScene(R"({ "name": "B", "components": [ { "type": "RectTransform", "sizeDelta": [200, 100] },
      { "type": "Image", "color": [0.5, 1, 1, 1] },
      { "type": "Button", "pressedColor": [0.5, 0.5, 0.5, 1], "disabledColor": [1, 1, 1, 0.5] } ] })"));
  using S = TintCase::State;
  switch (GetParam().state) {
    case S::Idle:
      break;
    case S::Held:
      Touch(engine::TouchPhase::Began, {960, 540});
      break;
    case S::HeldOff:
      Touch(engine::TouchPhase::Began, {960, 540});
      // Gives the press a frame of its own, so the button is already held when the finger moves
      // away.
      Step();
      Touch(engine::TouchPhase::Moved, {100, 100});
      break;
    case S::Disabled:
      Get<ui::Button>("Canvas/B").SetInteractable(false);
      break;
  }
  Step();
  const auto& c = engine::draw::UiDrawList().commands();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].quad.color, GetParam().drawn);
  // The tint is multiplied in while drawing. If it were written back to the image, a held button
  // would grow darker with every frame.
  EXPECT_EQ(Get<ui::Image>("Canvas/B").color(), (engine::Color{0.5f, 1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(States, Tints,
                         ::testing::Values(TintCase{"Idle", TintCase::State::Idle, {0.5f, 1, 1, 1}},
                                           TintCase{"Held", TintCase::State::Held, {0.25f, 0.5f, 0.5f, 1}},
                                           TintCase{"HeldButSlidOff", TintCase::State::HeldOff, {0.5f, 1, 1, 1}},
                                           TintCase{"NotInteractable", TintCase::State::Disabled, {0.5f, 1, 1, 0.5f}}),
                         test::ByLabel());

}  // namespace
}  // namespace uitest
