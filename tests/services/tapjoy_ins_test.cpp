// The funnel tracker over the simulated Tapjoy SDK: each step once per installation,
// waiting for the connection, and nothing at all without one.
#include <gtest/gtest.h>

#include "app/log_capture.h"
#include "platform/sim/tapjoy_sim.h"
#include "services/TapjoyIns.h"
#include "services/service_components.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kFirstLaunch = "게임 앱 최초 실행";

// One run of the app on an installation whose store outlives the run.
class AppRun {
 public:
  // Two runs given the same store act as two launches of one installation; a new store is a new
  // installation.
  AppRun(std::shared_ptr<engine::MemoryStore> store, bool connects, float connectDelay) {
    e.SetPrefs(std::move(store));
    engine::sim::TapjoySim::Settings settings;
    settings.connects = connects;
    settings.connectDelay = connectDelay;
    sdk = engine::sim::TapjoySim::Install(e, settings);
  }
  void Seconds(float s) {
    // Advances game time by frames of 1/60 s without waiting in real time, so Seconds(3) costs
    // about 180 frames.
    for (float t = 0; t < s; t += kFrame) e.Frame(kFrame);
  }
  std::vector<std::string> SentNames() const {
    std::vector<std::string> names;
    for (const auto& ev : sdk->trackedEvents()) {
      // Every event read is checked here as well, so a test that asks only for names also verifies
      // the category and the value 0.
      EXPECT_EQ(ev.category, "Tutorial Funnel");
      EXPECT_EQ(ev.value, 0);
      names.push_back(ev.name);
    }
    return names;
  }

  engine::Engine e;
  std::shared_ptr<engine::sim::TapjoySim> sdk;
};

class TapjoyInsTest : public ::testing::Test {
 protected:
  std::vector<std::string> FunnelKeys() const {
    std::vector<std::string> keys;
    // A funnel mark is stored under the category directly followed by the step's name, so the
    // prefix finds the marks and skips other preferences.
    for (const auto& [key, value] : store->entries())
      if (key.starts_with("Tutorial Funnel")) keys.push_back(key);
    return keys;
  }

  app::LogCapture log;
  std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
};

TEST_F(TapjoyInsTest, TheFirstLaunchIsSentOnceAndRemembered) {
  {
    // The inner scope ends the first engine before the second run starts; only the store carries
    // over.
    AppRun first(store, true, 0);
    first.Seconds(0.1f);
    // Taken after the connection frames, so that only a flush caused by the tracking call can
    // raise the count.
    const int flushesBefore = store->flushCount();
    TapjoyIns::Instance()->TrackNewUserFunnelEvent(kFirstLaunch);
    EXPECT_EQ(first.SentNames(), std::vector<std::string>{kFirstLaunch});
    EXPECT_EQ(store->GetInt("Tutorial Funnel" + kFirstLaunch, 0), 1);
    EXPECT_GT(store->flushCount(), flushesBefore) << "the mark must be on storage at once";
    EXPECT_TRUE(log.Contains("Tutorial Funnel" + kFirstLaunch));
    EXPECT_TRUE(log.Contains("Tutorial Funnel End" + kFirstLaunch));
  }
  log.Clear();
  AppRun later(store, true, 0);
  later.Seconds(0.1f);
  TapjoyIns::Instance()->TrackNewUserFunnelEvent(kFirstLaunch);
  later.Seconds(0.1f);
  EXPECT_TRUE(later.SentNames().empty());
  EXPECT_FALSE(log.Contains("Tutorial Funnel End"));
}

TEST_F(TapjoyInsTest, EachStageClearIsSentOnlyTheFirstTime) {
  AppRun run(store, true, 0);
  run.Seconds(0.1f);
  // Four requests for two distinct stages: the repeats of 3 are dropped, even after 4 has come
  // between them.
  for (int stage : {3, 3, 4, 3})
    TapjoyIns::Instance()->TrackNewUserFunnelEvent("스테이지" + std::to_string(stage) + "클리어");
  EXPECT_EQ(run.SentNames(), (std::vector<std::string>{"스테이지3클리어", "스테이지4클리어"}));
  EXPECT_EQ(FunnelKeys(),
            (std::vector<std::string>{"Tutorial Funnel스테이지3클리어", "Tutorial Funnel스테이지4클리어"}));
}

TEST_F(TapjoyInsTest, RequestsBeforeTheConnectionWaitAndSendOnce) {
  AppRun run(store, true, 0.5f);
  // No mark is stored until a step is sent, so these three requests all find the step unmarked and
  // wait. Only one of them may send once the connection is there.
  for (int i = 0; i < 3; ++i) TapjoyIns::Instance()->TrackNewUserFunnelEvent("스테이지1 최초 플레이");
  TapjoyIns::Instance()->TrackNewUserFunnelEvent(kFirstLaunch);
  run.Seconds(0.4f);
  EXPECT_TRUE(run.SentNames().empty());
  EXPECT_TRUE(FunnelKeys().empty());
  // Brings the run to about 0.6 s, past the 0.5 s connection. The steps go out in the order they
  // were first requested, and the waiting routines of the duplicates must end too.
  run.Seconds(0.2f);
  EXPECT_EQ(run.SentNames(), (std::vector<std::string>{"스테이지1 최초 플레이", kFirstLaunch}));
  EXPECT_EQ(TapjoyIns::Instance()->RunningRoutines(), 0u);
}

TEST_F(TapjoyInsTest, WithoutAConnectionNothingIsSentAndNothingMarked) {
  AppRun run(store, false, 0.2f);
  TapjoyIns::Instance()->TrackNewUserFunnelEvent(kFirstLaunch);
  TapjoyIns::Instance()->TrackNewUserFunnelEvent("광고가 부족할 때");
  // Far beyond the 0.2 s at which the connection fails, so a late send would show up here.
  run.Seconds(3);
  EXPECT_TRUE(run.SentNames().empty());
  EXPECT_TRUE(FunnelKeys().empty());
  EXPECT_TRUE(log.Contains("HandleConnectFailure"));
  // The steps still wait: a connection later in the run sends them.
  run.sdk->StartConnecting(true, 0.1f);
  run.Seconds(0.2f);
  EXPECT_EQ(run.SentNames(), (std::vector<std::string>{kFirstLaunch, "광고가 부족할 때"}));
  EXPECT_TRUE(log.Contains("HandleConnectSuccess"));
}

TEST_F(TapjoyInsTest, TheTrackerIsCreatedOnceAndOutlivesSceneLoads) {
  AppRun run(store, true, 0);
  run.e.AddSceneSource("next", R"({"objects": []})");
  // Asking for the instance creates the tracker on an object named "TapjoyIns". It has to survive
  // the load of "next", whose scene is empty.
  TapjoyIns* tracker = TapjoyIns::Instance();
  EXPECT_EQ(tracker->gameObject().name(), "TapjoyIns");
  EXPECT_EQ(TapjoyIns::Instance(), tracker);
  run.e.LoadScene("next");
  run.Seconds(0.1f);
  ASSERT_EQ(run.e.FindObjectsOfType<TapjoyIns>().size(), 1u);
  EXPECT_EQ(TapjoyIns::Instance(), tracker);
}

TEST_F(TapjoyInsTest, ATrackerAlreadyInTheSceneIsTheOneUsed) {
  services::RegisterServiceComponents();
  AppRun run(store, true, 0);
  ASSERT_TRUE(run.e.LoadSceneNow(
      "main", R"({"objects": [{"name": "Services", "components": [{"type": "TapjoyIns"}]}]})", "(test scene)"));
  EXPECT_EQ(TapjoyIns::Instance()->gameObject().name(), "Services");
  EXPECT_EQ(run.e.FindObjectsOfType<TapjoyIns>().size(), 1u);
}

TEST_F(TapjoyInsTest, TheConnectionIsHeardOnlyWhileTheTrackerIsActive) {
  AppRun run(store, false, 0.2f);
  // Switched off before the first frame, so the failure at 0.2 s falls within the next 0.3 s while
  // nobody listens.
  TapjoyIns::Instance()->gameObject().SetActive(false);
  run.Seconds(0.3f);
  EXPECT_FALSE(log.Contains("HandleConnectFailure"));
  TapjoyIns::Instance()->gameObject().SetActive(true);
  run.sdk->StartConnecting(true, 0.1f);
  run.Seconds(0.2f);
  EXPECT_EQ(log.Count("TapjoyIns HandleConnectSuccess: Tapjoy connected"), 1);
  // The failure missed while inactive is not delivered later, when the tracker is active again.
  EXPECT_FALSE(log.Contains("HandleConnectFailure"));
}

}  // namespace
