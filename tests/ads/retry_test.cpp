// Failed AdMob loads wait 30 s of game time after the last failure, then retry the oldest.
#include <gtest/gtest.h>

#include "ad_fixture.h"

namespace {

constexpr const char* kInterstitialAgain = "readyAd 1 8b3e1a72-4c9d-4f06-a2e5-3d7c9b1f4e02";
constexpr const char* kVideoAgain = "readyAd 2 c41f7d95-6e2b-4a83-b0d4-9e5a2c7f1b03";

TEST(Retry, OldestFirstThirtySecondsAfterTheLastFailure) {
  AdFixture f;  // every load fills: only the failures below are retried
  f.LetAdsLoad();
  engine::admob::AdEventArgs failed{.message = "No fill", .rewardType = {}, .rewardAmount = 0};
  f.ads().HandleOnAdFailedToLoad(*f.ads().interstitialAd(), failed);
  f.Seconds(10.0f);
  f.ads().HandleOnAdFailedToLoad(*engine::admob::RewardBasedVideoAd::Instance(), failed);
  f.vexa->ClearCalls();

  f.Seconds(29.0f);  // 39 s after the first failure, 29 s after the second
  EXPECT_TRUE(f.vexa->calls().empty());
  f.Seconds(1.5f);
  EXPECT_EQ(f.vexa->calls(), std::vector<std::string>{kInterstitialAgain});
  f.vexa->ClearCalls();
  f.Seconds(28.0f);
  EXPECT_TRUE(f.vexa->calls().empty());
  f.Seconds(2.5f);
  EXPECT_EQ(f.vexa->calls(), std::vector<std::string>{kVideoAgain});
  EXPECT_EQ(f.ads().retriesWaiting(), 0u);
}

TEST(Retry, TheClockStandsStillWhileTimeIsFrozen) {
  AdFixture f;
  f.LetAdsLoad();
  f.ads().HandleOnAdFailedToLoad(*f.ads().interstitialAd(), {});
  f.game.engine().SetTimeScale(0);
  f.vexa->ClearCalls();
  f.Seconds(40.0f);
  EXPECT_TRUE(f.vexa->calls().empty());
  f.game.engine().SetTimeScale(1);
  f.Seconds(31.0f);
  EXPECT_EQ(f.vexa->calls(), std::vector<std::string>{kInterstitialAgain});
}

TEST(Retry, AReplacedObjectTakesItsTurnAndIsSkipped) {
  AdFixture f(Networks{.admob = true});
  f.LetAdsLoad();
  auto old = f.ads().interstitialAd();
  f.ads().InterstitialShow();  // AdMob shows; closing replaces the object
  f.Seconds(6.0f);
  ASSERT_NE(f.ads().interstitialAd(), old);
  f.ads().HandleOnAdFailedToLoad(*old, {});
  f.vexa->ClearCalls();
  f.Seconds(31.0f);
  EXPECT_EQ(f.ads().retriesWaiting(), 0u);
  EXPECT_TRUE(f.vexa->calls().empty());
}

TEST(Retry, LoadsThatKeepFailingAreRetriedWithoutEnd) {
  AdFixture f(Networks{.admob = false});
  f.Seconds(100.0f);
  // Two objects fail at start; each retry fails again and queues behind the other.
  EXPECT_GE(f.Logged("HandleFailedToReceiveAd event received with message: No fill"), 4);
  EXPECT_GE(f.Logged("InterstitialLoad"), 2);
}

TEST(Retry, FailedPlacementRequestsAreAskedAgainAfterAGrowingWait) {
  AdFixture f(Networks{.tapjoy = false});
  // Waits of 1, 2, 4, 8, 16 and 32 s (plus the network's answer each time): about seven
  // requests in the first minute, where asking again at once made one every frame.
  f.Seconds(64.0f);
  for (const char* placement : {"mInterstitialPlacementLoad", "mRewardedVideoPlacementLoad"}) {
    EXPECT_GE(f.Logged(placement), 5) << placement << ": still asked again";
    EXPECT_LE(f.Logged(placement), 8) << placement;
  }
  const int before = f.Logged("mInterstitialPlacementLoad");
  f.Seconds(180.0f);
  EXPECT_NEAR(f.Logged("mInterstitialPlacementLoad") - before, 3, 1) << "the wait stops growing at a minute";
}

TEST(Retry, AFailedBannerLoadIsAskedForAgainOnTheMenus) {
  AdFixture f(Networks{.admob = false, .tapjoy = false, .videoNet = false});
  auto bannerFailures = [&f] {
    int n = 0;
    for (const std::string& line : f.game.log().lines())
      n += line.find("Banner") != std::string::npos && line.find("HandleFailedToReceiveAd") != std::string::npos;
    return n;
  };
  f.ads().BannerLoad();
  f.Seconds(1.0f);
  ASSERT_EQ(bannerFailures(), 1);
  f.Seconds(100.0f);  // its turn comes after the interstitial's and the video's, 30 s apart
  EXPECT_GE(bannerFailures(), 2) << "the retry asked the network for a banner again";
}

}  // namespace
