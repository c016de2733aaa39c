// The simulated Tapjoy SDK: when it connects, what its events say, and where tracked
// events go.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "app/log_capture.h"
#include "platform/sim/tapjoy_sim.h"
#include "platform/tapjoy.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Settings for the attempt that starts with Install; later attempts go through StartConnecting
// with their own result and delay.
engine::sim::TapjoySim::Settings FirstAttempt(float delay, bool connects, std::filesystem::path analyticsFile = {}) {
  engine::sim::TapjoySim::Settings s;
  s.connectDelay = delay;
  s.connects = connects;
  s.analyticsFile = std::move(analyticsFile);
  return s;
}

class TapjoySimTest : public ::testing::Test {
 protected:
  // The events are static and outlive the fixture, while the handlers capture this. The destructor
  // must therefore unsubscribe both, or a later test would call into a destroyed object.
  TapjoySimTest() {
    success_ = engine::Tapjoy::OnConnectSuccess().Subscribe([this] { ++successes_; });
    failure_ = engine::Tapjoy::OnConnectFailure().Subscribe([this] { ++failures_; });
  }
  ~TapjoySimTest() override {
    engine::Tapjoy::OnConnectSuccess().Unsubscribe(success_);
    engine::Tapjoy::OnConnectFailure().Unsubscribe(failure_);
  }
  void RunSeconds(float seconds) {
    // Adds up whole frames, so the time run is the given one or slightly more.
    for (float t = 0; t < seconds; t += kFrame) e.Frame(kFrame);
  }

  app::LogCapture log;
  engine::Engine e;
  int successes_ = 0, failures_ = 0;

 private:
  std::uint64_t success_, failure_;
};

TEST_F(TapjoySimTest, ConnectsOnceTheDelayHasPassed) {
  auto sdk = engine::sim::TapjoySim::Install(e, FirstAttempt(0.5f, true));
  // About 27 frames, still short of the 0.5 s delay; the next 0.1 s crosses it. The last second
  // shows that the success event is not raised again.
  RunSeconds(0.45f);
  EXPECT_FALSE(engine::Tapjoy::IsConnected());
  EXPECT_EQ(successes_, 0);
  RunSeconds(0.1f);
  EXPECT_TRUE(engine::Tapjoy::IsConnected());
  RunSeconds(1.0f);
  EXPECT_EQ(successes_, 1);
  EXPECT_EQ(failures_, 0);
}

TEST_F(TapjoySimTest, ConnectionTimeIgnoresTheGameTimeScale) {
  // A full-screen ad freezes game time; the SDK keeps connecting underneath.
  e.SetTimeScale(0);
  // With the time scale at 0, scaled time would never reach 0.2 s, so connecting at all proves
  // that the delay counts unscaled frame time.
  auto sdk = engine::sim::TapjoySim::Install(e, FirstAttempt(0.2f, true));
  RunSeconds(0.3f);
  EXPECT_TRUE(engine::Tapjoy::IsConnected());
}

TEST_F(TapjoySimTest, AFailedAttemptCanBeFollowedByALaterSuccess) {
  auto sdk = engine::sim::TapjoySim::Install(e, FirstAttempt(0.1f, false));
  RunSeconds(0.5f);
  EXPECT_FALSE(engine::Tapjoy::IsConnected());
  EXPECT_EQ(failures_, 1);
  // A failure is not retried unasked: the 0.5 s above cover several delays of 0.1 s and still give
  // one failure. The new attempt brings its own outcome and delay.
  sdk->StartConnecting(true, 0.2f);
  RunSeconds(0.3f);
  EXPECT_TRUE(engine::Tapjoy::IsConnected());
  EXPECT_EQ(successes_, 1);
  sdk->StartConnecting(false, 0);  // a connected SDK stays connected
  RunSeconds(0.1f);
  EXPECT_TRUE(engine::Tapjoy::IsConnected());
  // Still 1, so the failing attempt on a connected SDK raises no event either.
  EXPECT_EQ(failures_, 1);
}

TEST_F(TapjoySimTest, TrackedEventsAreAppendedAsJsonLinesOnlyWhileConnected) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "tapjoy_sim_events";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path file = dir / "analytics.jsonl";

  auto sdk = engine::sim::TapjoySim::Install(e, FirstAttempt(0.1f, true, file));
  engine::Tapjoy::TrackEvent("Tutorial Funnel", "too early", 0);
  EXPECT_TRUE(log.Contains("Tapjoy: not connected; event too early dropped"));
  RunSeconds(0.2f);
  engine::Tapjoy::TrackEvent("Tutorial Funnel", "게임 앱 최초 실행", 0);
  engine::Tapjoy::TrackEvent("Other", "스테이지7클리어", 42);

  ASSERT_EQ(sdk->trackedEvents().size(), 2u);
  EXPECT_EQ(sdk->trackedEvents()[1].value, 42);
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["category"], "Tutorial Funnel");
  EXPECT_EQ(lines[0]["name"], "게임 앱 최초 실행");
  EXPECT_EQ(lines[0]["value"], 0);
  EXPECT_EQ(lines[1]["name"], "스테이지7클리어");
  EXPECT_EQ(lines[1]["value"], 42);
  EXPECT_EQ(lines[1]["time"].get<std::string>().size(), std::string("2026-01-31T12:00:00Z").size());
}

TEST_F(TapjoySimTest, AnUnwritableAnalyticsFileIsReportedOnceAndEventsStillCount) {
  auto sdk = engine::sim::TapjoySim::Install(e, FirstAttempt(0, true, "/nonexistent-folder/analytics.jsonl"));
  e.Frame(kFrame);
  engine::Tapjoy::TrackEvent("Tutorial Funnel", "a", 0);
  engine::Tapjoy::TrackEvent("Tutorial Funnel", "b", 0);
  EXPECT_EQ(sdk->trackedEvents().size(), 2u);
  // Both events fail to reach the file, but the message comes once; the tracked list does not
  // depend on the file.
  EXPECT_EQ(log.Count("Tapjoy: cannot append to /nonexistent-folder/analytics.jsonl"), 1);
}

// The inner block ends the SDK and its engine, and the connected state must go with them.
TEST_F(TapjoySimTest, WithoutAnSdkNothingConnectsAndEventsAreDropped) {
  {
    engine::Engine other;
    auto sdk = engine::sim::TapjoySim::Install(other, FirstAttempt(0, true));
    other.Frame(kFrame);
    EXPECT_TRUE(engine::Tapjoy::IsConnected());
  }
  EXPECT_FALSE(engine::Tapjoy::IsConnected());
  engine::Tapjoy::TrackEvent("Tutorial Funnel", "x", 0);
  EXPECT_TRUE(log.Contains("Tapjoy: no SDK in this run; event x dropped"));
}

TEST(TapjoyEventTest, AHandlerUnsubscribedDuringTheEventIsNotCalled) {
  // The first handler captures the id by reference, so it sees the value assigned after its own
  // subscription. Raising 7 must skip the second handler, removed midway, and still reach the
  // third.
  engine::TapjoyEvent<int> event;
  std::vector<std::string> calls;
  std::uint64_t second = 0;
  event.Subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    event.Unsubscribe(second);
  });
  second = event.Subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.Subscribe([&](int v) { calls.push_back("third " + std::to_string(v)); });
  // No handler has the id 0, so this must remove nothing; the final count of two depends on it.
  event.Unsubscribe(0);
  event.Raise(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "third 7"}));
  EXPECT_EQ(event.handlerCount(), 2u);
}

}  // namespace
