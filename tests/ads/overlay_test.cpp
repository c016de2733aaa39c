// The desktop overlay of full-screen ads and the banner strip, over the simulated networks.
#include <gtest/gtest.h>

#include "ad_fixture.h"
#include "gameplay/InGameManager.h"
#include "gameplay/PlayerFire.h"
#include "platform/camera.h"
#include "platform/sim/ad_overlay.h"
#include "shell/EndUI.h"
#include "shell/UIMain.h"
#include "support/table_rows.h"

namespace {

struct OverlayCase {
  const char* label;
  Networks networks;
  const char* title;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.label; }

class Overlay : public ::testing::TestWithParam<OverlayCase> {};

// Shows a rewarded ad, reads what the overlay draws while the ad is up, then closes it early and
// checks that the close pays nothing further and leaves game time running.
TEST_P(Overlay, ShowsTheNetworkAndItsCountdownAndClosesEarly) {
  const OverlayCase& c = GetParam();
  AdFixture f(c.networks);
  engine::sim::AdOverlay& overlay = engine::sim::AdOverlay::Install();
  f.LetAdsLoad();
  int rewards = 0;
  f.ads().RewardBasedVideoShow([&rewards] { ++rewards; });
  f.Frames(3);
  EXPECT_EQ(overlay.title(), c.title);
  EXPECT_EQ(overlay.countdown(), "Ends in 5 s");
  engine::Transform* mark = overlay.transform().Find("Screen/Close/Mark");
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->gameObject().GetComponent<ui::Text>()->text(), "X") << "the close box shows its mark";
  // Comparing against this snapshot, and not against zero, lets one test body serve a network that
  // pays on showing as well as those that have not paid yet.
  const int rewardsBeforeClose = rewards;  // Tapjoy pays as soon as its content is shown

  overlay.Close();
  f.Frames(3);
  EXPECT_EQ(overlay.title(), "");
  EXPECT_EQ(rewards, rewardsBeforeClose);  // closed before the end: nothing more
  // A time scale of 1 means play runs at normal speed again once the ad is gone.
  EXPECT_EQ(f.timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overlay,
    ::testing::Values(OverlayCase{"AdMob", {.admob = true, .tapjoy = false, .videoNet = false}, "AdMob ad"},
                      OverlayCase{"Tapjoy", {.admob = false, .tapjoy = true, .videoNet = false}, "Tapjoy ad"},
                      OverlayCase{"VideoNet", {.admob = false, .tapjoy = false, .videoNet = true}, "VideoNet ad"}),
    test::ByLabel());

// Nothing is asked of the ad controller here. The ad is handed straight to the overlay along with
// its own close callback, and closing the overlay must run that callback once.
TEST(Overlay, PresentedAdsCloseThroughTheirOwnNetwork) {
  AdFixture f(Networks{.admob = false, .tapjoy = false, .videoNet = false});
  engine::sim::AdOverlay& overlay = engine::sim::AdOverlay::Install();
  int closes = 0;
  // Present is called from a second thread, as an SDK with its own thread would do. Joining before
  // the frames run guarantees that the call has returned by the time the overlay is read.
  std::thread sdk([&closes] { engine::sim::AdOverlay::Present("Vexa", 5, [&closes] { ++closes; }); });
  sdk.join();
  f.Seconds(2.0f);
  EXPECT_EQ(overlay.title(), "Vexa ad");
  // The ad was presented with 5 s and 2 s of game time have passed, which leaves 3.
  EXPECT_EQ(overlay.countdown(), "Ends in 3 s");
  overlay.Close();
  f.Frames();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(overlay.title(), "");
}

// The strip's text appears once the AdMob banner has loaded and is empty again after BannerHide.
// In between, its rectangle is measured.
TEST(Overlay, TheBannerStripFollowsTheAdMobBanner) {
  AdFixture f;
  engine::sim::AdOverlay& overlay = engine::sim::AdOverlay::Install();
  f.ads().BannerLoad();
  f.LetAdsLoad();
  EXPECT_EQ(overlay.banner(), "AdMob banner");
  // Where the player sees it: along the bottom edge, as wide as the screen.
  auto* strip = overlay.transform().Find("Banner");
  // Fatal on purpose, because the next line dereferences the pointer.
  ASSERT_NE(strip, nullptr);
  // Casting to a reference throws std::bad_cast if the strip has some other kind of transform, so
  // the test fails here instead of measuring the wrong thing.
  auto& rect = dynamic_cast<ui::RectTransform&>(*strip);
  EXPECT_NEAR(rect.position().y, 0, 0.5f);
  // 960 is half of the 1920 width expected below, so the strip is placed at the middle of the
  // screen.
  EXPECT_NEAR(rect.position().x, 960, 0.5f);
  EXPECT_NEAR(rect.size().x, 1920, 0.5f);
  f.ads().BannerHide();
  f.Frames();
  EXPECT_EQ(overlay.banner(), "");
}

// A full-screen ad over play and over the title, as the player meets it.
class ScreenOfItsOwn : public ::testing::Test {
 protected:
  // Members are built in the order they are declared. The fixture has to stay first, since it
  // loads the main scene before UIMain::Instance() is read below.
  AdFixture f{Networks{.admob = true, .tapjoy = false, .videoNet = false}, /*withMainScene=*/true};
  engine::sim::AdOverlay& overlay = engine::sim::AdOverlay::Install();
  UIMain* main = UIMain::Instance();

  // A fatal assertion leaves only this helper and not the test that called it. Callers therefore
  // wrap it, like Play, in ASSERT_NO_FATAL_FAILURE.
  void ShowAd() {
    f.LetAdsLoad();
    f.ads().InterstitialShow();
    f.Frames(3);
    ASSERT_EQ(overlay.title(), "AdMob ad");
  }
  void Play() {
    // The stage is chosen before the state change that starts play.
    main->nowStage = 1;
    main->mSTATE(UIMain::_PLAY);
    // The game manager does not have to exist right after the state change, so this polls for up
    // to 120 frames. The assertion below reports a stage that never came up.
    for (int i = 0; i < 120 && !InGameManager::Instance(); ++i) f.Frames();
    f.Frames(2);
    ASSERT_NE(InGameManager::Instance(), nullptr);
  }
  void Back() {
    f.game.BackKey();
    f.Frames();
  }
};

// One finger goes down and drags while the ad is up, keeps dragging after the ad closes, and then
// lifts. Neither half of the gesture may move the ball out of _NONE.
TEST_F(ScreenOfItsOwn, ADragMadeDuringTheAdNeverLaunchesABall) {
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_NO_FATAL_FAILURE(ShowAd());
  PlayerFire& ball = *InGameManager::Instance()->mPlayerFire[0];
  // The touch has to land exactly on the ball. If it landed elsewhere, the ball would stay still
  // for the wrong reason and the test would prove nothing.
  engine::Vector3 at = engine::Camera::FindByObjectName("Main Camera")->WorldToScreenPoint(ball.transform().position());
  f.game.Touch(0, engine::TouchPhase::Began, {at.x, at.y});
  f.Frames();
  f.game.Touch(0, engine::TouchPhase::Moved, {at.x + 200, at.y + 40});
  f.Frames();
  EXPECT_EQ(ball.mSTATE(), PlayerFire::_NONE) << "the ball is not grabbed through the ad";
  overlay.Close();
  f.Frames(3);
  // The rest is about a touch left over from the ad, so the ad must really be gone first.
  ASSERT_EQ(overlay.title(), "");
  // Still finger 0, with no new Began: the game sees a drag whose start belonged to the ad.
  f.game.Touch(0, engine::TouchPhase::Moved, {at.x + 220, at.y + 40});
  f.Frames();
  f.game.Touch(0, engine::TouchPhase::Ended, {at.x + 220, at.y + 40});
  f.Frames(5);
  EXPECT_EQ(ball.mSTATE(), PlayerFire::_NONE) << "the finger that went down on the ad stays the ad's";
}

TEST_F(ScreenOfItsOwn, TheBackKeyClosesTheAdAndNothingElse) {
  struct Case {
    const char* where;
    bool play;
  };
  // Both cases run in the same game, so the title has to come first; after Play the game is no
  // longer on the title.
  for (Case c : {Case{"title", false}, Case{"play", true}}) {
    SCOPED_TRACE(c.where);
    if (c.play) {
      ASSERT_NO_FATAL_FAILURE(Play());
    }
    ASSERT_NO_FATAL_FAILURE(ShowAd());
    // Read while the ad is up and before the key press, so any difference afterwards comes from
    // the press.
    const UIMain::STATE before = main->mSTATE();
    Back();
    f.Frames(3);
    EXPECT_EQ(overlay.title(), "") << "one press closes the ad";
    EXPECT_EQ(main->mSTATE(), before);
    EXPECT_FALSE(main->mEnd->gameObject().activeInHierarchy()) << "no \"Leave the game?\" under the ad";
    EXPECT_EQ(f.timeScale(), 1.0f);
  }
}

// Siblings are drawn in child order, so a lower index lies underneath.
TEST_F(ScreenOfItsOwn, TheBannerLiesUnderTheAd) {
  engine::Transform& root = overlay.transform();
  // -1 stands for not found. The two assertions after the loop stop the test before a missing
  // child could satisfy the comparison.
  int banner = -1, screen = -1;
  for (int i = 0; i < static_cast<int>(root.childCount()); ++i) {
    const std::string& name = root.GetChild(i).gameObject().name();
    if (name == "Banner") banner = i;
    if (name == "Screen") screen = i;
  }
  ASSERT_GE(banner, 0);
  ASSERT_GE(screen, 0);
  EXPECT_LT(banner, screen) << "drawn first, so the ad covers it";
}

}  // namespace

// The exit confirmation dims the title; the banner, which a dim layer cannot cover, is
// taken down while it is up and comes back when it closes, from either network.
TEST(ExitConfirmation, TakesTheBannerDownWhileItIsUp) {
  struct Case {
    const char* name;
    bool vexa;
  };
  for (Case c : {Case{"AdMob", false}, Case{"Vexa", true}}) {
    SCOPED_TRACE(c.name);
    AdFixture f{Networks{}, /*withMainScene=*/true};
    engine::sim::AdOverlay& overlay = engine::sim::AdOverlay::Install();
    f.vexa->SetReady(Product::BANNER, c.vexa);
    f.ads().BannerHide();  // whatever the start-up asked for
    f.game.store().SetInt("bannerRandom", 0);
    f.ads().BannerLoad();
    f.LetAdsLoad();
    auto up = [&] { return c.vexa ? f.ads().vexaBannerShowing() : overlay.banner() == "AdMob banner"; };
    ASSERT_TRUE(up());
    f.game.BackKey();  // on the title: the exit confirmation opens
    f.Frames();
    ASSERT_TRUE(UIMain::Instance()->mEnd->gameObject().activeInHierarchy());
    EXPECT_FALSE(up()) << "no banner over the dimmed title";
    EXPECT_EQ(overlay.banner(), "");
    f.Seconds(0.6f);
    f.game.BackKey();  // closes it
    f.Seconds(0.6f);
    ASSERT_FALSE(UIMain::Instance()->mEnd->gameObject().activeInHierarchy());
    EXPECT_TRUE(up()) << "the banner is back on the title";
  }
}
