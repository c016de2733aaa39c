// Achievements and sign-in over the simulated game-services platform: what a stage count
// reports, the sign-in at start, and the options screen's sign-in switch.
#include <gtest/gtest.h>

#include "app/log_capture.h"
#include "platform/sim/game_services_sim.h"
#include "platform/ui.h"
#include "services/GPGSIds.h"
#include "services/game_services.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Six frames or so at kFrame, long enough for a test to act between a sign-in request and its
// answer.
constexpr float kAnswerDelay = 0.1f;

// Stands in for the options screen: its switch counts a click, then runs the sign-in switch.
class OptionScreen : public engine::Behaviour {
 public:
  engine::Ref<ui::Toggle> toggle_Login;
  bool b_logining = false;
  int clicks = 0;

  void Attach(ui::Toggle& toggle) {
    toggle_Login = &toggle;
    // The switch is inverted: on means signed out. It is set before the listener is added and
    // without notifying, so clicks starts at 0 and no sign-in begins here.
    toggle.SetIsOnWithoutNotify(!game_services::SignedIn());
    toggle.onValueChanged.AddListener(*this, [this](bool on) {
      ++clicks;
      game_services::LoginSwitch(*this, on);
    });
  }
};

class GameServicesTest : public ::testing::Test {
 protected:
  // Each test picks the sign-in result before the platform exists, so this is a call of its own
  // and not part of the fixture's construction.
  void Install(bool signInSucceeds) {
    engine::sim::GameServicesSim::Settings settings;
    settings.signInSucceeds = signInSucceeds;
    settings.answerDelay = kAnswerDelay;
    const auto ids = game_services::AchievementTable();
    for (std::size_t i = 0; i < ids.size(); ++i)
      settings.achievements.push_back({std::string(ids[i]), std::to_string(10 * (i + 1)) + " Star"});
    platform = engine::sim::GameServicesSim::Install(e, store, settings);
  }
  void Answers() {
    // Runs about 0.2 s of frames, twice the answer delay, so a request made just before the call
    // has been answered when it returns.
    for (float t = 0; t < kAnswerDelay * 2; t += kFrame) e.Frame(kFrame);
  }
  // Lines of the log that are about achievements.
  std::vector<std::string> AchievementLines() const {
    std::vector<std::string> out;
    // Searching for "report" catches both the success and the failure lines. The bare stage count
    // that ReportClearedStages logs first matches neither test and is left out.
    for (const std::string& line : log.lines())
      if (line.starts_with("achievement_perfect_play_") || line.find("report") != std::string::npos)
        out.push_back(line);
    return out;
  }
  OptionScreen& Screen() {
    engine::GameObject& go = e.CreateObject("Options");
    auto& toggle = go.AddComponent<ui::Toggle>();
    auto& screen = go.AddComponent<OptionScreen>();
    // Attach reads the sign-in state once, so call Screen only after the answer to the sign-in at
    // start has arrived, or the switch begins in the wrong position.
    screen.Attach(toggle);
    return screen;
  }

  app::LogCapture log;
  engine::Engine e;
  std::shared_ptr<engine::MemoryStore> store = std::make_shared<engine::MemoryStore>();
  std::shared_ptr<engine::sim::GameServicesSim> platform;
};

TEST_F(GameServicesTest, TheIdentifiersAreEighteenCharactersAndDistinct) {
  const auto ids = game_services::AchievementTable();
  EXPECT_EQ(ids[0], GPGSIds::achievement_10_star);
  EXPECT_EQ(ids[9], GPGSIds::achievement_100_star);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(ids[i].size(), 18u) << i;
    // Comparing each identifier with the earlier ones covers every pair once.
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]) << i << " " << j;
  }
}

TEST_F(GameServicesTest, SignInAtStartSetsThePlatformUpAndLogsTheAnswer) {
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    // Each round has its own engine and platform, so the first round's signed-in player cannot
    // carry over into the second. The store is shared.
    engine::Engine run;
    engine::sim::GameServicesSim::Settings settings;
    settings.signInSucceeds = succeeds;
    settings.answerDelay = kAnswerDelay;
    auto p = engine::sim::GameServicesSim::Install(run, store, settings);
    // Cleared after the installation, because the check below compares the entire log with the
    // single answer line.
    log.Clear();
    game_services::SignInAtStart();
    EXPECT_TRUE(p->initialized());
    EXPECT_TRUE(p->active());
    EXPECT_FALSE(p->debugLogging());
    for (float t = 0; t < kAnswerDelay * 2; t += kFrame) run.Frame(kFrame);
    EXPECT_EQ(log.lines(), std::vector<std::string>{std::string("google Login ") + (succeeds ? "True" : "False")});
    EXPECT_EQ(game_services::SignedIn(), succeeds);
  }
}

TEST_F(GameServicesTest, EveryReachedThresholdIsReportedAgainEachTime) {
  Install(true);
  game_services::SignInAtStart();
  Answers();
  const auto ids = game_services::AchievementTable();
  for (int clearStage : {9, 37, 100}) {
    SCOPED_TRACE(clearStage);
    log.Clear();
    game_services::ReportClearedStages(clearStage);
    Answers();
    // Whole tens count: 9 reaches none, 37 reaches three (indices 0 to 2) and 100 reaches all ten.
    const int reached = clearStage / 10;
    std::vector<std::string> expected;
    for (int i = 0; i < reached; ++i)
      expected.push_back("achievement_perfect_play_" + std::to_string(i) + " " +
                         std::string(ids[static_cast<std::size_t>(i)]));
    // The success lines form a block of their own after the identifiers: every report is sent
    // before the first delayed answer comes back.
    for (int i = 0; i < reached; ++i) expected.push_back("Successfully reported achievement progress");
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines().front(), std::to_string(clearStage));
    EXPECT_EQ(AchievementLines(), expected);
    // Unlocked achievements stay unlocked from round to round, so this check needs the stage
    // counts above in rising order.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(platform->Unlocked(ids[static_cast<std::size_t>(i)]), i < reached) << i;
  }
}

// A locked achievement shows how far along it is, on the platform and on its screen, as
// the stages cleared grow.
TEST_F(GameServicesTest, EveryLockedAchievementShowsTheShareReached) {
  struct Case {
    int cleared;
    double tenStar, twentyStar, hundredStar;
    const char* tenStarRow;
    const char* twentyStarRow;
  };
  Install(true);
  game_services::SignInAtStart();
  Answers();
  const auto ids = game_services::AchievementTable();
  for (Case c : {Case{0, 0, 0, 0, "Locked", "Locked"}, Case{1, 10, 5, 1, "Locked  10 %", "Locked  5 %"},
                 Case{9, 90, 45, 9, "Locked  90 %", "Locked  45 %"}, Case{25, 100, 100, 25, "Unlocked", "Unlocked"}}) {
    SCOPED_TRACE(c.cleared);
    game_services::ReportClearedStages(c.cleared);
    Answers();
    EXPECT_DOUBLE_EQ(platform->Progress(ids[0]), c.tenStar);
    EXPECT_DOUBLE_EQ(platform->Progress(ids[1]), c.twentyStar);
    EXPECT_DOUBLE_EQ(platform->Progress(ids[9]), c.hundredStar);
    game_services::ShowAchievements();
    ASSERT_NE(e.Find("AchievementsScreen/Panel/Row1/State"), nullptr);
    EXPECT_EQ(e.Find("AchievementsScreen/Panel/Row0/State")->GetComponent<ui::Text>()->text(), c.tenStarRow);
    EXPECT_EQ(e.Find("AchievementsScreen/Panel/Row1/State")->GetComponent<ui::Text>()->text(), c.twentyStarRow);
    engine::Destroy(*e.Find("AchievementsScreen"));
    e.Frame(kFrame);
  }
}

TEST_F(GameServicesTest, ReportsWithoutASignedInPlayerFail) {
  Install(false);
  game_services::SignInAtStart();
  Answers();
  log.Clear();
  game_services::ReportClearedStages(20);
  Answers();
  // 20 cleared stages reach two thresholds, and each report fails separately.
  EXPECT_EQ(log.Count("Failed to report achievement"), 2);
  EXPECT_FALSE(platform->Unlocked(GPGSIds::achievement_10_star));
}

TEST_F(GameServicesTest, SwitchChangesWhileASignInIsPendingOnlyClick) {
  Install(true);
  game_services::SignInAtStart();
  // Changed after the request but before its answer, which is when the simulation decides the
  // result. The start's sign-in therefore fails and the switch begins in the on position.
  platform->SetSignInSucceeds(false);
  Answers();
  // Lets the sign-in that the switch starts succeed.
  platform->SetSignInSucceeds(true);
  const int attemptsAtStart = platform->signInAttempts();
  OptionScreen& screen = Screen();
  ASSERT_TRUE(screen.toggle_Login->isOn());

  screen.toggle_Login->SetIsOn(false);  // starts the sign-in
  EXPECT_TRUE(screen.b_logining);
  // Both changes fall inside the pending sign-in: they count as clicks 2 and 3 but start no new
  // attempt. The switch ends up off, which is also where a successful sign-in leaves it.
  screen.toggle_Login->SetIsOn(true);
  screen.toggle_Login->SetIsOn(false);
  EXPECT_EQ(platform->signInAttempts(), attemptsAtStart + 1);
  EXPECT_EQ(screen.clicks, 3);

  Answers();
  EXPECT_TRUE(game_services::SignedIn());
  EXPECT_FALSE(screen.toggle_Login->isOn());
  EXPECT_FALSE(screen.b_logining);
  EXPECT_EQ(log.Count("Login True"), 1 + 0) << "one answer from the switch (the start's was False)";
}

TEST_F(GameServicesTest, AFailedSignInTurnsTheSwitchBackOnAndRunsItsActionOnceMore) {
  Install(false);
  game_services::SignInAtStart();
  Answers();
  OptionScreen& screen = Screen();
  const int attemptsBefore = platform->signInAttempts();
  screen.toggle_Login->SetIsOn(false);
  Answers();
  EXPECT_TRUE(screen.toggle_Login->isOn());
  // The failed answer moves the switch with notification, so the listener runs a second time. That
  // second run must not start another sign-in, hence the single extra attempt below.
  EXPECT_EQ(screen.clicks, 2);  // the change, then the answer's own change back
  EXPECT_EQ(platform->signInAttempts(), attemptsBefore + 1);
  EXPECT_FALSE(screen.b_logining);
  EXPECT_TRUE(log.Contains("Login False"));
}

TEST_F(GameServicesTest, ASignedInPlayerIsSignedOutByOneChange) {
  Install(true);
  game_services::SignInAtStart();
  Answers();
  OptionScreen& screen = Screen();
  ASSERT_FALSE(screen.toggle_Login->isOn());
  const int attemptsBefore = platform->signInAttempts();
  // On means signed out, so this change signs the player out. The attempt count below shows that
  // it did not pass through a new sign-in.
  screen.toggle_Login->SetIsOn(true);
  Answers();
  EXPECT_FALSE(game_services::SignedIn());
  EXPECT_TRUE(screen.toggle_Login->isOn());
  EXPECT_FALSE(screen.b_logining);
  EXPECT_EQ(platform->signInAttempts(), attemptsBefore);
}

TEST_F(GameServicesTest, AnAnswerAfterTheScreenIsGoneOnlyLogs) {
  Install(true);
  game_services::SignInAtStart();
  platform->SetSignInSucceeds(false);
  Answers();
  platform->SetSignInSucceeds(true);
  OptionScreen& screen = Screen();
  screen.toggle_Login->SetIsOn(false);
  engine::Destroy(screen.gameObject());
  // One frame carries out the destruction while the 0.1 s answer is still on its way. The screen
  // reference must not be used from here on.
  e.Frame(kFrame);
  log.Clear();
  Answers();
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Login True"});
}

TEST_F(GameServicesTest, TheAchievementsButtonOpensThePlatformsScreen) {
  Install(true);
  game_services::SignInAtStart();
  Answers();
  game_services::ShowAchievements();
  EXPECT_TRUE(platform->achievementsScreenOpen());
  ASSERT_NE(e.Find("AchievementsScreen/Panel/Row9/Name"), nullptr);
  // Row9 is the tenth row, counted from zero, and so holds the last achievement that Install
  // added.
  EXPECT_EQ(e.Find("AchievementsScreen/Panel/Row9/Name")->GetComponent<ui::Text>()->text(), "100 Star");
}

}  // namespace
