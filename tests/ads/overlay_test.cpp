// The desktop overlay of full-screen ads and the banner strip, over the simulated networks.
#include <gtest/gtest.h>

#include "ad_fixture.h"
#include "platform/sim/ad_overlay.h"

namespace {

struct OverlayCase {
  const char* name;
  Networks networks;
  const char* title;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

class Overlay : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(Overlay, ShowsTheNetworkAndItsCountdownAndClosesEarly) {
  const OverlayCase& c = GetParam();
  AdFixture f(c.networks);
  sim::AdOverlay& overlay = sim::AdOverlay::Install();
  f.LetAdsLoad();
  int rewards = 0;
  f.ads().RewardBasedVideoShow([&rewards] { ++rewards; });
  f.Frames(3);
  EXPECT_EQ(overlay.title(), c.title);
  EXPECT_EQ(overlay.countdown(), "Ends in 5 s");
  const int rewardsBeforeClose = rewards;  // Tapjoy pays as soon as its content is shown

  overlay.Close();
  f.Frames(3);
  EXPECT_EQ(overlay.title(), "");
  EXPECT_EQ(rewards, rewardsBeforeClose);  // closed before the end: nothing more
  EXPECT_EQ(f.timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Overlay,
    ::testing::Values(OverlayCase{"AdMob", {.admob = true, .tapjoy = false, .videoNet = false}, "AdMob ad"},
                      OverlayCase{"Tapjoy", {.admob = false, .tapjoy = true, .videoNet = false}, "Tapjoy ad"},
                      OverlayCase{"VideoNet", {.admob = false, .tapjoy = false, .videoNet = true}, "VideoNet ad"}),
    [](const auto& info) { return info.param.name; });

TEST(Overlay, PresentedAdsCloseThroughTheirOwnNetwork) {
  AdFixture f(Networks{.admob = false, .tapjoy = false, .videoNet = false});
  sim::AdOverlay& overlay = sim::AdOverlay::Install();
  int closes = 0;
  std::thread sdk([&closes] { sim::AdOverlay::Present("Vexa", 5, [&closes] { ++closes; }); });
  sdk.join();
  f.Seconds(2.0f);
  EXPECT_EQ(overlay.title(), "Vexa ad");
  EXPECT_EQ(overlay.countdown(), "Ends in 3 s");
  overlay.Close();
  f.Frames();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(overlay.title(), "");
}

TEST(Overlay, TheBannerStripFollowsTheAdMobBanner) {
  AdFixture f;
  sim::AdOverlay& overlay = sim::AdOverlay::Install();
  f.ads().BannerLoad();
  f.LetAdsLoad();
  EXPECT_EQ(overlay.banner(), "AdMob banner");
  // Where the player sees it: along the bottom edge, as wide as the screen.
  auto* strip = overlay.transform().Find("Banner");
  ASSERT_NE(strip, nullptr);
  auto& rect = dynamic_cast<ui::RectTransform&>(*strip);
  EXPECT_NEAR(rect.position().y, 0, 0.5f);
  EXPECT_NEAR(rect.position().x, 960, 0.5f);
  EXPECT_NEAR(rect.size().x, 1920, 0.5f);
  f.ads().BannerHide();
  f.Frames();
  EXPECT_EQ(overlay.banner(), "");
}

}  // namespace
