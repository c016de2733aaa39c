// The interstitial and rewarded rotations: which source shows, where the index ends, and
// what an empty rotation reports.
#include <gtest/gtest.h>

#include "ad_fixture.h"
#include "support/table_rows.h"

namespace {

struct InterstitialCase {
  const char* label;
  bool vexaReady;
  bool admobLoaded;
  int startIndex;
  const char* shownBy;  // "vexa", "admob" or "" for none
  int endIndex;
};

void PrintTo(const InterstitialCase& c, std::ostream* os) { *os << c.label; }

class InterstitialRotation : public ::testing::TestWithParam<InterstitialCase> {};

// Runs one show from a chosen index and checks the outcome from several sides: which network was
// called, where the index ended and what was logged.
TEST_P(InterstitialRotation, ShowsTheFirstReadySourceFromTheIndex) {
  const InterstitialCase& c = GetParam();
  AdFixture f(Networks{.admob = c.admobLoaded});
  f.LetAdsLoad();
  f.vexa->SetReady(Product::INTERSTITIAL, c.vexaReady);
  // Loading has already left calls in the record. Clearing them means the createAd looked for
  // below can only come from this show.
  f.vexa->ClearCalls();
  // The first argument is the interstitial index and the second the rewarded one, which this test
  // leaves at 0.
  f.ads().SetRotationIndexes(c.startIndex, 0);

  f.ads().InterstitialShow();
  f.Frames();

  // Both sources are checked in every case, so a show that wrongly used two networks at once would
  // fail too.
  EXPECT_EQ(f.vexa->Called("createAd 1"), std::string(c.shownBy) == "vexa");
  EXPECT_EQ(f.admob->fullScreenUp(), std::string(c.shownBy) == "admob");
  EXPECT_EQ(f.ads().adIndexNow(), c.endIndex);
  // The logged text means "no ad". It must appear once when neither source could show, and not at
  // all otherwise.
  EXPECT_EQ(f.Logged("광고 없음"), std::string(c.shownBy).empty() ? 1 : 0);
  EXPECT_EQ(f.Logged(std::string("InterstitialShow ") + (c.admobLoaded ? "True" : "False") + " True"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterstitialRotation,
                         ::testing::Values(InterstitialCase{"BothFromZero", true, true, 0, "vexa", 1},
                                           InterstitialCase{"BothFromOne", true, true, 1, "admob", 0},
                                           InterstitialCase{"OnlyAdMobFromZero", false, true, 0, "admob", 0},
                                           InterstitialCase{"OnlyVexaFromOne", true, false, 1, "vexa", 1},
                                           InterstitialCase{"NothingFromZero", false, false, 0, "", 0},
                                           InterstitialCase{"NothingFromOne", false, false, 1, "", 1}),
                         test::ByLabel());

// Two shows in a row, with both sources ready at the start, take the index from 0 to 1 and back to
// 0. The second ad therefore comes from AdMob and not from Vexa again.
TEST(InterstitialRotationSequence, AlternatesBetweenTwoReadySources) {
  AdFixture f;
  f.LetAdsLoad();
  f.vexa->SetReady(Product::INTERSTITIAL, true);
  f.ads().InterstitialShow();
  EXPECT_TRUE(f.vexa->Called("createAd 1"));
  EXPECT_EQ(f.ads().adIndexNow(), 1);
  f.ads().InterstitialShow();
  f.Frames();
  EXPECT_TRUE(f.admob->fullScreenUp());
  EXPECT_EQ(f.ads().adIndexNow(), 0);
}

struct RewardedCase {
  const char* label;
  bool vexa, admob, tapjoy, videoNet;
  int startIndex;
  std::vector<int> triedIndexes;  // the "videoIndex " lines, in order
  int endIndex;
};

void PrintTo(const RewardedCase& c, std::ostream* os) { *os << c.label; }

class RewardedRotation : public ::testing::TestWithParam<RewardedCase> {};

// Rebuilds the path of the rotation from its log lines, so the order of the attempts is checked as
// well as the result.
TEST_P(RewardedRotation, TriesFromTheIndexAndStopsAtTheFirstShow) {
  const RewardedCase& c = GetParam();
  AdFixture f(Networks{.admob = c.admob, .tapjoy = c.tapjoy, .videoNet = c.videoNet});
  f.LetAdsLoad();
  f.vexa->SetReady(Product::VIDEO, c.vexa);
  f.ads().SetRotationIndexes(0, c.startIndex);
  // Drops what start-up and loading logged, so the lines read below belong to this attempt.
  f.game.log().Clear();
  const bool anything = c.vexa || c.admob || c.tapjoy || c.videoNet;
  EXPECT_EQ(f.ads().IsRewardBasedVide(), anything);

  f.ads().RewardBasedVideoShow([] {});

  std::vector<int> tried;
  // The prefix is 11 characters long, so substr(11) leaves just the number: "videoIndex 2" gives
  // 2.
  for (const std::string& line : f.game.log().lines())
    if (line.rfind("videoIndex ", 0) == 0) tried.push_back(std::stoi(line.substr(11)));
  EXPECT_EQ(tried, c.triedIndexes);
  EXPECT_EQ(f.ads().videoIndexNow(), c.endIndex);
  EXPECT_EQ(f.Logged("광고 없음"), anything ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RewardedRotation,
    ::testing::Values(RewardedCase{"AllFromZero", true, true, true, true, 0, {0}, 1},
                      RewardedCase{"OnlyVideoNetFromTwo", false, false, false, true, 2, {2, 3}, 0},
                      RewardedCase{"OnlyAdMobFromTwo", false, true, false, false, 2, {2, 3, 0, 1}, 2},
                      RewardedCase{"OnlyTapjoyFromThree", false, false, true, false, 3, {3, 0, 1, 2}, 3},
                      RewardedCase{"VexaAndTapjoyFromOne", true, false, true, false, 1, {1, 2}, 3},
                      RewardedCase{"NothingFromOne", false, false, false, false, 1, {1, 2, 3, 0}, 1}),
    test::ByLabel());

// Two requests find nothing to show, one rewarded and one interstitial. Both log the shortage, but
// the tracked event goes out for the first alone.
TEST(Shortage, TheFunnelEventGoesOutOncePerInstall) {
  AdFixture f(Networks{.admob = false, .tapjoy = false, .videoNet = false});
  f.LetAdsLoad();
  bool rewarded = false;
  f.ads().RewardBasedVideoShow([&rewarded] { rewarded = true; });
  f.ads().InterstitialShow();
  f.Frames(3);
  EXPECT_EQ(f.Logged("광고 없음"), 2);
  int sent = 0;
  // The comparison adds 1 for each event of this name, which means "when ads are short".
  for (const auto& e : f.tapjoy->trackedEvents()) sent += e.name == "광고가 부족할 때";
  EXPECT_EQ(sent, 1);
  EXPECT_FALSE(rewarded);
  // The reward callback is still held after the failed show, though it has not been run.
  EXPECT_TRUE(f.ads().hasRewardAction());
}

}  // namespace
