#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ui_demo.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// The demo canvas as the game opens it, driven like a player with a mouse would.
class DemoCanvas : public UiFixture {
 protected:
  void SetUp() override {
    engine::RegisterComponent<ui::UiDemo>("UiDemo");
    std::ifstream in(TWINORBS_UI_DEMO_SCENE);
    std::stringstream text;
    text << in.rdbuf();
    Load(text.str());
    Step();
  }
  const std::string& TextOf(std::string_view path) { return Get<ui::Text>(path).text(); }
  float PagePosition() { return Get<ui::ScrollView>("Canvas/Pages").horizontalNormalizedPosition(); }
};

TEST_F(DemoCanvas, TheButtonsCountClicksAndTheLockedOneDoesNot) {
  Tap({400, 840});
  Tap({400, 840});
  Tap({960, 840});
  EXPECT_EQ(TextOf("Canvas/ClickLabel"), "Clicks: 2");
}

TEST_F(DemoCanvas, TheSwitchShowsItsValue) {
  ASSERT_EQ(TextOf("Canvas/SwitchLabel"), "Switch: off");
  Tap({1340, 840});
  EXPECT_EQ(TextOf("Canvas/SwitchLabel"), "Switch: on");
  EXPECT_TRUE(Get<ui::Image>("Canvas/Switch/Check").enabled());
}

TEST_F(DemoCanvas, PagesTurnWithTheArrowsAndWithAFlick) {
  Tap({1200, 80});
  Step(30);
  EXPECT_NEAR(PagePosition(), 0.5f, 1e-4);
  EXPECT_EQ(TextOf("Canvas/PageLabel"), "Page 2 / 3");

  // Less than half a page, but fast: the next page all the same.
  Drag({1500, 440}, {-60, 0}, 6);
  Step(30);
  EXPECT_NEAR(PagePosition(), 1, 1e-4);
  EXPECT_EQ(TextOf("Canvas/PageLabel"), "Page 3 / 3");

  // A slow drag back by a sixth of a page snaps back.
  Drag({1500, 440}, {5, 0}, 60);
  Step(30);
  EXPECT_NEAR(PagePosition(), 1, 1e-4);

  Tap({720, 80});
  Step(30);
  EXPECT_NEAR(PagePosition(), 0.5f, 1e-4);
}

}  // namespace
}  // namespace uitest
