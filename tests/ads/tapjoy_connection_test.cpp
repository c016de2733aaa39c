// Tapjoy placements wait for the SDK's own connection: nothing is asked of a placement
// before the SDK reports itself connected, however long that takes, and then both are
// asked for in the order the controller starts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ad_fixture.h"
#include "support/table_rows.h"

namespace {

struct LateConnectionCase {
  const char* label;
  bool firstAttemptConnects;  // false: the first attempt fails, a later one connects
  float firstAttemptSeconds;
};

void PrintTo(const LateConnectionCase& c, std::ostream* os) { *os << c.label; }

class LateTapjoyConnection : public ::testing::TestWithParam<LateConnectionCase> {};

// Everything Tapjoy tells the game, as the log stood when it came.
struct TapjoyWatch {
  explicit TapjoyWatch(app::LogCapture& log) : log(log) {
    connected = engine::Tapjoy::OnConnectSuccess().Subscribe([this] { linesAtConnect = Lines(); });
    answered =
        engine::Tapjoy::OnRequestSuccess().Subscribe([this](engine::TJPlacement& p) { filled.push_back(p.GetName()); });
  }
  ~TapjoyWatch() {
    engine::Tapjoy::OnConnectSuccess().Unsubscribe(connected);
    engine::Tapjoy::OnRequestSuccess().Unsubscribe(answered);
  }
  int Lines() const { return static_cast<int>(log.lines().size()); }
  // Index of the first log line holding `text`, or -1.
  int FirstLine(const std::string& text) const {
    const std::vector<std::string> lines = log.lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }

  app::LogCapture& log;
  int linesAtConnect = -1;
  std::vector<std::string> filled;  // placements whose request succeeded, in order
  std::uint64_t connected = 0;
  std::uint64_t answered = 0;
};

TEST_P(LateTapjoyConnection, PlacementsAreAskedForOnlyOnceConnectedAndThenInOrder) {
  const LateConnectionCase& c = GetParam();
  // Only Tapjoy fills, so that a ready rewarded video can only be its placement's.
  AdFixture f(Networks{.admob = false,
                       .tapjoy = true,
                       .videoNet = false,
                       .tapjoyConnects = c.firstAttemptConnects,
                       .tapjoyConnectDelay = c.firstAttemptSeconds});
  TapjoyWatch watch(f.game.log());

  f.Seconds(c.firstAttemptSeconds + 3.0f);
  if (c.firstAttemptConnects) {
    ASSERT_TRUE(f.tapjoy->connected());
  } else {
    ASSERT_FALSE(f.tapjoy->connected());
    // Still waiting: no request and no failure, however many frames have passed.
    for (const char* line :
         {"mInterstitialPlacementLoad", "mRewardedVideoPlacementLoad", "HandlePlacementRequest", "Request for "})
      EXPECT_EQ(f.Logged(line), 0) << line;
    EXPECT_FALSE(f.ads().IsRewardBasedVide());
    f.tapjoy->StartConnecting(true, 2.0f);
    f.Seconds(4.0f);
    ASSERT_TRUE(f.tapjoy->connected());
  }

  ASSERT_GE(watch.linesAtConnect, 0) << "the SDK reported its connection";
  const int interstitial = watch.FirstLine("mInterstitialPlacementLoad");
  const int rewarded = watch.FirstLine("mRewardedVideoPlacementLoad");
  EXPECT_GE(interstitial, watch.linesAtConnect) << "asked for after the connection report";
  EXPECT_GT(rewarded, interstitial) << "the interstitial placement first";
  EXPECT_EQ(f.Logged("mInterstitialPlacementLoad"), 1);
  EXPECT_EQ(f.Logged("mRewardedVideoPlacementLoad"), 1);
  EXPECT_EQ(f.Logged("HandlePlacementRequestFailure"), 0) << "no request went out unconnected";
  EXPECT_EQ(watch.filled, (std::vector<std::string>{"Interstitial Video", "Rewarded Video"}));
  EXPECT_EQ(f.Logged("HandlePlacementRequestSuccessRewarded Video"), 1);
  EXPECT_TRUE(f.ads().IsRewardBasedVide()) << "the Tapjoy video is ready to show";
}

INSTANTIATE_TEST_SUITE_P(Cases, LateTapjoyConnection,
                         ::testing::Values(LateConnectionCase{"ConnectsAfterFiveSeconds", true, 5.0f},
                                           LateConnectionCase{"FirstAttemptFailsALaterOneConnects", false, 0.5f}),
                         test::ByLabel());

}  // namespace
