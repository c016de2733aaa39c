// The Vexa test screen on its own scene, over a Vexa client driven by the test.
#include <gtest/gtest.h>

#include "ads/vexa/GuideMain.h"
#include "ads/vexa/VexaClient.h"
#include "app/headless_game.h"
#include "fake_vexa.h"

namespace {

class GuideMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RegisterComponent<GuideMain>("GuideMain");
    // The fake must be in place before the scene loads and steps: the init call is expected on it
    // after the very first frame.
    VexaClient::Use(vexa);
    game.LoadScene("vexa-test");
    game.Step();
    guide = engine::FindObjectOfType<GuideMain>();
    ASSERT_NE(guide, nullptr);
  }
  void TearDown() override {
    // Report threads call into the client, so they have to end before it is released.
    vexa->Join();
    VexaClient::Release();
  }
  std::string Label() { return guide->text->text(); }

  app::HeadlessGame game;
  std::shared_ptr<FakeVexa> vexa = std::make_shared<FakeVexa>();
  // Belongs to the scene; looked up again for each test, since every test loads its own game.
  GuideMain* guide = nullptr;
};

TEST_F(GuideMainTest, InitialisesTheClientWithItsOwnIdsOnItsFirstFrame) {
  EXPECT_EQ(vexa->calls(), std::vector<std::string>{"init   "});
}

struct ButtonCase {
  const char* button;
  bool bannerReady;
  std::vector<std::string> calls;
};

// CreateAd is pressed twice because its result depends on readiness: the gravity is set both
// times, but createAd follows only when the banner is ready.
TEST_F(GuideMainTest, EachButtonSendsItsOperation) {
  const ButtonCase cases[] = {
      {"ReadyAd", false, {"readyAd 0 "}},
      {"CreateAd", false, {"setBannerGravity 0"}},  // not ready: gravity only, nothing shown
      {"CreateAd", true, {"setBannerGravity 0", "createAd 0"}},
      {"RemoveBanner", false, {"removeBanner"}},
      {"CreatePoint", false, {"createPointWindow"}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + (c.bannerReady ? " ready" : ""));
    vexa->SetReady(Product::BANNER, c.bannerReady);
    // One client serves all the cases, so its list is emptied before each press.
    vexa->ClearCalls();
    engine::GameObject* button = game.engine().Find(std::string("Canvas/") + c.button);
    ASSERT_NE(button, nullptr);
    // Raises the click event directly, without a pointer or a frame; the operation must reach the
    // client before Invoke returns.
    button->GetComponent<ui::Button>()->onClick.Invoke();
    EXPECT_EQ(vexa->calls(), c.calls);
  }
}

struct ReportCase {
  std::function<void(Client&)> report;
  const char* line;
};

TEST_F(GuideMainTest, ReportsReachTheLogAtOnceAndTheLabelOnTheNextFrame) {
  const ReportCase cases[] = {
      {[](Client& c) { c.callbackInit(true, "Vexa initialized"); }, "OnInit : True : Vexa initialized"},
      {[](Client& c) { c.callbackError(1, "readyAd", "No fill"); }, "OnError : 1 : readyAd : No fill"},
      {[](Client& c) { c.callbackReady(0, true, "Ad ready"); }, "OnReady : 0 : True : Ad ready"},
      {[](Client& c) { c.callbackCreate(2, false, "No ad"); }, "OnCreate : 2 : False : No ad"},
      {[](Client& c) { c.callbackReward(2, "Vexa Point", 10); }, "OnReward : 2 : Vexa Point : 10"},
      {[](Client& c) { c.callbackClick(0); }, "OnClick : 0"},
      {[](Client& c) { c.callbackClose(3, "vexa-3-1"); }, "OnClose : 3 : vexa-3-1"},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.line);
    vexa->ReportFromThread(c.report);
    // Once the thread has ended the line must be in the log although no frame has run, so it is
    // written by the callback itself.
    vexa->Join();
    EXPECT_EQ(game.log().Count(c.line), 1);
    // The label still holds older text here. Every case has a line of its own, so what the case
    // before left cannot match by accident.
    EXPECT_NE(Label(), c.line);
    game.Step();
    EXPECT_EQ(Label(), c.line);
  }
}

// The screen takes the seven kinds of report above but not this one, and the false result shows
// it.
TEST_F(GuideMainTest, SuccessReportsAreNotHeard) { EXPECT_FALSE(vexa->callbackSuccess(0, "createAd", "Vexa")); }

}  // namespace
