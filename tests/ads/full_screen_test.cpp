// What each source does while its full-screen ad is up: muting and freezing, the reward,
// un-muting, and the next ad.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ad_fixture.h"
#include "sound/SoundManager.h"
#include "support/table_rows.h"

namespace {

// Only one source ready, so that the rotation picks it whatever the index.
Networks Only(const std::string& source, int skipPercent = 0) {
  // Vexa has no switch here: its fake starts with no product ready and stays so until a test calls
  // SetReady. A name that matches none of the three turns them all off.
  return Networks{.admob = source == "admob",
                  .tapjoy = source == "tapjoy",
                  .videoNet = source == "videonet",
                  .skipPercent = skipPercent};
}

// All videos are skipped here, yet one reward is expected: for this source the payout hangs on the
// content being shown, not on how it ends.
TEST(TapjoyVideo, PaysOnTheFrameAfterTheContentIsShownEvenWhenSkipped) {
  AdFixture f(Only("tapjoy", 100));
  f.LetAdsLoad();
  int rewards = 0;
  f.ads().RewardBasedVideoShow([&rewards] { ++rewards; });
  f.Frames();  // content shown in this frame's input phase, reward in its Update
  EXPECT_EQ(rewards, 1);
  // The freeze is looked for one frame after the payout, so the two need not fall in the same
  // frame.
  f.Frames();
  EXPECT_EQ(f.timeScale(), 0.0f);
  EXPECT_EQ(f.Logged("HandlePlacementContentShowRewarded Video"), 1);

  // The skip comes at 2.5 s, so 3 s of frames take in the dismissal and the return to normal time.
  f.Seconds(3.0f);  // skipped after half of the 5 s
  EXPECT_EQ(f.Logged("HandlePlacementContentDismissRewarded Video"), 1);
  EXPECT_EQ(f.timeScale(), 1.0f);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(f.Logged("mRewardedVideoPlacementLoad"), 2);  // a new placement after dismissal
}

struct VideoNetCase {
  const char* label;
  int skipPercent;
  const char* resultLine;
  int rewards;
  // Whether the controller still holds the reward action once the ad is over: a finished video
  // uses it up, a skipped one leaves it in place.
  bool actionKept;
};

void PrintTo(const VideoNetCase& c, std::ostream* os) { *os << c.label; }

class VideoNetVideo : public ::testing::TestWithParam<VideoNetCase> {};

TEST_P(VideoNetVideo, PaysOnlyWhenFinished) {
  const VideoNetCase& c = GetParam();
  AdFixture f(Only("videonet", c.skipPercent));
  f.LetAdsLoad();
  int rewards = 0;
  f.ads().RewardBasedVideoShow([&rewards] { ++rewards; });
  f.Frames();
  EXPECT_EQ(f.timeScale(), 0.0f);  // the show routine mutes by itself

  // Long enough for the ad to end in both cases. The time scale must be back at 1 whether or not a
  // reward was paid.
  f.Seconds(6.0f);
  EXPECT_EQ(f.Logged(c.resultLine), 1);
  EXPECT_EQ(rewards, c.rewards);
  EXPECT_EQ(f.ads().hasRewardAction(), c.actionKept);
  EXPECT_EQ(f.timeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoNetVideo,
                         ::testing::Values(VideoNetCase{"Finished", 0, "OnAdsShowResultCallBack Finished", 1, false},
                                           VideoNetCase{"Skipped", 100, "OnAdsShowResultCallBack Skipped", 0, true}),
                         test::ByLabel());

struct AdMobCase {
  const char* label;
  int skipPercent;
  int rewards;
};

void PrintTo(const AdMobCase& c, std::ostream* os) { *os << c.label; }

class AdMobVideo : public ::testing::TestWithParam<AdMobCase> {};

// Unlike the VideoNet case, the stored action survives both outcomes, so the reward count alone
// tells a watched video from a skipped one.
TEST_P(AdMobVideo, FreezesWhileUpPaysWhenWatchedAndLoadsAgain) {
  const AdMobCase& c = GetParam();
  AdFixture f(Only("admob", c.skipPercent));
  f.LetAdsLoad();
  int rewards = 0;
  f.ads().RewardBasedVideoShow([&rewards] { ++rewards; });
  f.Frames(3);
  EXPECT_EQ(f.timeScale(), 0.0f);
  // Set-up has already sent a readyAd for the video. Clearing the list here means that the one
  // found below was sent after the ad came up.
  f.vexa->ClearCalls();

  f.Seconds(6.0f);
  EXPECT_EQ(rewards, c.rewards);
  EXPECT_EQ(f.timeScale(), 1.0f);
  EXPECT_TRUE(f.ads().hasRewardAction());                                         // a flagged payout keeps the action
  EXPECT_TRUE(f.vexa->Called("readyAd 2 c41f7d95-6e2b-4a83-b0d4-9e5a2c7f1b03"));  // the next video
  EXPECT_TRUE(f.ads().IsRewardBasedVide());                                       // AdMob loaded the next one
}

INSTANTIATE_TEST_SUITE_P(Cases, AdMobVideo, ::testing::Values(AdMobCase{"Watched", 0, 1}, AdMobCase{"Skipped", 100, 0}),
                         test::ByLabel());

TEST(AdMobInterstitial, IsReplacedByANewObjectAfterItCloses) {
  AdFixture f(Only("admob"));
  f.LetAdsLoad();
  auto first = f.ads().interstitialAd();
  f.ads().InterstitialShow();
  f.Seconds(6.0f);
  EXPECT_TRUE(first->destroyed());
  ASSERT_NE(f.ads().interstitialAd(), nullptr);
  EXPECT_NE(f.ads().interstitialAd(), first);
  f.LetAdsLoad();
  // A new object is not enough: a true result shows that the replacement has also loaded and can
  // be shown.
  EXPECT_TRUE(f.ads().InterstitialShowAdMob());
}

struct VexaRewardCase {
  const char* label;
  // With nullopt the key is never written, so a test that expects 0 afterwards is reading the
  // default of GetInt.
  std::optional<int> viewVexaBefore;
  // The product number as the SDK reports it: 2 is the video, 1 the interstitial.
  int product;
  int viewVexaAfter;
  int rewards;
};

void PrintTo(const VexaRewardCase& c, std::ostream* os) { *os << c.label; }

class VexaReward : public ::testing::TestWithParam<VexaRewardCase> {};

TEST_P(VexaReward, FirstVideoPayoutMarksViewVexa) {
  const VexaRewardCase& c = GetParam();
  AdFixture f;
  if (c.viewVexaBefore) f.game.store().SetInt("viewVexa", *c.viewVexaBefore);
  int rewards = 0;
  f.ads().RewardBasedVideoShow([&rewards] { ++rewards; });  // another source may show; only the report counts
  // Drops any payout made during the show call itself, so that the count starts from the Vexa
  // report.
  rewards = 0;
  f.vexa->ReportFromThread([p = c.product](Client& client) { client.callbackReward(p, "Vexa Point", 10); });
  // The report may land before, during or after these two frames. Join makes sure it has been
  // sent, and the frame after it gives the controller a chance to act on a late one.
  f.Frames(2);
  f.vexa->Join();
  f.Frames();
  EXPECT_EQ(f.game.store().GetInt("viewVexa", 0), c.viewVexaAfter);
  EXPECT_EQ(rewards, c.rewards);
  EXPECT_EQ(f.Logged("OnReward : " + std::to_string(c.product) + " : Vexa Point : 10"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, VexaReward,
                         ::testing::Values(VexaRewardCase{"FreshInstall", std::nullopt, 2, 1, 1},
                                           VexaRewardCase{"AlreadyOne", 1, 2, 1, 1},
                                           VexaRewardCase{"SettingsOpened", 2, 2, 2, 1},
                                           VexaRewardCase{"NotAVideo", std::nullopt, 1, 0, 0}),
                         test::ByLabel());

struct SoundCase {
  const char* label;
  std::vector<std::function<void(Client&)>> reports;  // all sent before one frame
  float timeScale;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.label; }

class SoundFlags : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundFlags, TheNextFrameActsOnThem) {
  const SoundCase& c = GetParam();
  AdFixture f(Networks{}, /*withMainScene=*/true);
  // A value that neither muting nor un-muting produces. Starting from 1, a report that is ignored
  // would look the same as one that un-mutes.
  f.game.engine().SetTimeScale(0.5f);
  // The reports run on the test's own thread, so their order is fixed and all of them precede the
  // frame.
  for (const auto& report : c.reports) report(*f.vexa);
  f.Frames();
  EXPECT_EQ(f.timeScale(), c.timeScale);
}

// The first argument is the product: 0 banner, 1 interstitial, 2 video, 3 point window. The second
// argument of a create report says whether the ad came up.
const auto kCreated = [](Client& v) { v.callbackCreate(1, true, "Ad shown"); };
const auto kBannerCreated = [](Client& v) { v.callbackCreate(0, true, "Banner shown"); };
const auto kFailedCreate = [](Client& v) { v.callbackCreate(2, false, "No ad"); };
const auto kClosed = [](Client& v) { v.callbackClose(1, "vexa-1-1"); };
const auto kPointClosed = [](Client& v) { v.callbackClose(3, "vexa-3-1"); };
const auto kBannerClosed = [](Client& v) { v.callbackClose(0, "vexa-0-1"); };

INSTANTIATE_TEST_SUITE_P(Cases, SoundFlags,
                         ::testing::Values(SoundCase{"Created", {kCreated}, 0.0f}, SoundCase{"Closed", {kClosed}, 1.0f},
                                           SoundCase{"BothInOneFrame", {kCreated, kClosed}, 1.0f},
                                           SoundCase{"PointWindowClosed", {kPointClosed}, 1.0f},
                                           SoundCase{"BannerLeavesSoundAlone", {kBannerCreated, kBannerClosed}, 0.5f},
                                           SoundCase{"FailedCreateLeavesSoundAlone", {kFailedCreate}, 0.5f}),
                         test::ByLabel());

TEST(SoundFlags, BothInOneFrameEndWithTheMusicPlaying) {
  AdFixture f(Networks{}, /*withMainScene=*/true);
  f.Frames(2);
  kCreated(*f.vexa);
  kClosed(*f.vexa);
  f.Frames();
  SoundManager* sound = SoundManager::Instance();
  ASSERT_NE(sound, nullptr);
  // A playing source that loops is taken for the music; a one-shot sound that happens to be
  // playing does not count.
  bool musicPlaying = false;
  for (auto& source : sound->sources())
    if (source && source->isPlaying() && source->loop) musicPlaying = true;
  EXPECT_TRUE(musicPlaying);
}

// No frame runs between the reports and the check, so the requests must go out from within the
// close callbacks. The banner's close is sent too, but no request may follow it.
TEST(VexaClose, AsksForTheSameProductAgainWithTheReportedId) {
  AdFixture f;
  f.vexa->ClearCalls();
  kClosed(*f.vexa);
  kPointClosed(*f.vexa);
  kBannerClosed(*f.vexa);
  EXPECT_EQ(f.vexa->calls(), (std::vector<std::string>{"readyAd 1 vexa-1-1", "readyAd 3 vexa-3-1"}));
}

// b_Interstitial is a request that stays set until it can be met: three frames without a ready
// source neither clear it nor freeze the game.
TEST(StandingInterstitial, IsServedOnTheFirstFrameASourceIsReadyVexaFirst) {
  AdFixture f(Networks{.admob = false});
  f.ads().b_Interstitial = true;
  f.Frames(3);
  EXPECT_TRUE(f.ads().b_Interstitial);
  EXPECT_EQ(f.timeScale(), 1.0f);
  f.vexa->SetReady(Product::INTERSTITIAL, true);
  f.Frames();
  EXPECT_FALSE(f.ads().b_Interstitial);
  EXPECT_TRUE(f.vexa->Called("createAd 1"));
  // The fake only writes createAd down and sends no create report, so the freeze must not depend
  // on one.
  f.Frames();
  EXPECT_EQ(f.timeScale(), 0.0f);
}

TEST(Controller, ASecondCopyDestroysItselfAndIReturnsTheSurvivor) {
  AdFixture f;
  AdControll* first = &f.ads();
  engine::GameObject& other = f.game.engine().CreateObject("AnotherAdControll");
  other.AddComponent<AdControll>();
  // The extra copy removes itself while the frame runs, so the count of one holds only after it.
  f.Frames();
  EXPECT_EQ(AdControll::I(), first);
  EXPECT_EQ(engine::FindObjectsOfType<AdControll>().size(), 1u);
}

}  // namespace

namespace {

// Reports from SDK threads land at random moments of the frames while AdMob's own thread
// loads, shows and closes; the tsan build runs this to find unguarded fields.
TEST(Threads, ReportsAtRandomMomentsWhileFramesRunAreAllHeard) {
  // The counts below are exact, so a report that is lost or handled twice fails the test even when
  // no data race is detected.
  AdFixture f;
  f.ads().BannerLoad();
  const std::function<void(Client&)> reports[] = {kCreated,
                                                  kClosed,
                                                  kPointClosed,
                                                  kBannerClosed,
                                                  [](Client& v) { v.callbackReward(2, "Vexa Point", 10); },
                                                  [](Client& v) { v.callbackReady(1, true, "Ad ready"); },
                                                  [](Client& v) { v.callbackError(2, "readyAd", "No fill"); },
                                                  [](Client& v) { v.callbackInit(true, "Vexa initialized"); }};
  int rewards = 0;
  f.ads().RewardBasedVideoShow([&rewards] { ++rewards; });
  // With eight kinds of report, 80 rounds send each kind ten times, which is where the two counts
  // of 10 come from. An interstitial is asked for at rounds 0, 20, 40 and 60, so AdMob can be
  // showing and closing in between.
  for (int i = 0; i < 80; ++i) {
    f.vexa->ReportFromThread(reports[i % std::size(reports)]);
    if (i % 20 == 0) f.ads().InterstitialShow();
    f.Frames();
  }
  // Join first, so that no report is still on its way; the frames after it act on the last flags
  // and let an open ad finish.
  f.vexa->Join();
  f.Seconds(6.0f);
  EXPECT_EQ(f.Logged("OnClose : 1 : vexa-1-1"), 10);
  EXPECT_EQ(f.Logged("OnReward : 2 : Vexa Point : 10"), 10);
  // Ten video payouts still leave 1, because only the first one changes an unset value.
  EXPECT_EQ(f.game.store().GetInt("viewVexa", 0), 1);
  EXPECT_GE(rewards, 1);  // payouts between two frames run the action once: it is a flag
}

// Purchase and reward requests from a Tapjoy placement are written to the log and completed.
TEST(TapjoyRequests, PurchaseAndRewardRequestsAreLoggedAndCompleted) {
  // The test raises the events itself and runs no frame, so logging and completing must both
  // happen inside the Raise calls. The requests are completed in place, which is why the test can
  // ask its own objects afterwards.
  AdFixture f;
  auto placement = engine::TJPlacement::Create("video_unit");
  engine::TJActionRequest purchase("req-1"), reward("req-2");
  engine::Tapjoy::OnPurchaseRequest().Raise(*placement, purchase, "gems_10");
  engine::Tapjoy::OnRewardRequest().Raise(*placement, reward, "coin", 5);
  EXPECT_EQ(f.Logged("HandleOnPurchaseRequestvideo_unitreq-1productId gems_10"), 1);
  EXPECT_EQ(f.Logged("HandleOnRewardRequestvideo_unitreq-2itemId coin  quantity"), 1);
  EXPECT_TRUE(purchase.completed());
  EXPECT_TRUE(reward.completed());
}

}  // namespace
