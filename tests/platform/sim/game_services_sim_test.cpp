// The simulated game-services platform: activation, sign-in answers, progress reports, its
// own table in the store file, and its achievements screen.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "app/log_capture.h"
#include "platform/gameservices.h"
#include "platform/sim/game_services_sim.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui.h"

namespace {

// The step given to Engine::Frame, so all waiting here is in simulated seconds and no test sleeps.
constexpr float kFrame = 1.0f / 60.0f;
// How long the simulated platform holds back an answer. Tests wait twice this, 0.2 s or about
// twelve frames, so rounding in the summed frame times cannot leave an answer pending.
constexpr float kDelay = 0.1f;

// The order of the list matters: the screen test expects Row0 to Row2 to show 10, 20 and 30 Star
// in turn.
engine::sim::GameServicesSim::Settings ThreeAchievements(bool signInSucceeds = true) {
  return {.signInSucceeds = signInSucceeds,
          .answerDelay = kDelay,
          .achievements = {
              {"CgkIaaaaaaaaEAIQAQ", "10 Star"}, {"CgkIaaaaaaaaEAIQAg", "20 Star"}, {"CgkIaaaaaaaaEAIQAw", "30 Star"}}};
}

// What a callback was given, and whether it has run.
struct Answer {
  // Empty means not answered yet, which a plain bool could not tell from an answer of false.
  std::optional<bool> value;
  // The callback holds a pointer to this Answer, so the Answer must stay in place and alive until
  // the callback has run.
  engine::GamesPlatform::Done Catch() {
    return [this](bool v) { value = v; };
  }
};

class GameServicesSimTest : public ::testing::Test {
 protected:
  void Install(engine::sim::GameServicesSim::Settings settings,
               std::shared_ptr<engine::KeyValueStore> store = nullptr) {
    // The same store serves as the game's preferences and as the platform's storage, which lets a
    // test check that the two keep apart.
    if (!store) store = std::make_shared<engine::MemoryStore>();
    e.SetPrefs(store);
    sim_ = engine::sim::GameServicesSim::Install(e, store, std::move(settings));
  }
  // Initialize has to come first; Activate alone leaves the platform inactive.
  void Activate() {
    engine::GamesPlatform::Initialize();
    engine::GamesPlatform::Activate();
  }
  // Needs an active platform whose settings let the sign-in succeed. A failed ASSERT leaves only
  // this helper, not the test that called it.
  void SignIn() {
    Answer a;
    engine::GamesPlatform::Authenticate(a.Catch());
    // Also keeps the local Answer alive past the delay, so the callback never writes to a dead
    // object.
    RunSeconds(kDelay * 2);
    ASSERT_EQ(a.value, true);
  }
  void RunSeconds(float seconds) {
    // Runs whole frames until at least the given time has been stepped, so it can overshoot by up
    // to about a frame.
    for (float t = 0; t < seconds; t += kFrame) e.Frame(kFrame);
  }

  app::LogCapture log;
  engine::Engine e;
  std::shared_ptr<engine::sim::GameServicesSim> sim_;
};

// No frame runs in this test, so a value in either Answer proves that the refusal came inside the
// call itself.
TEST_F(GameServicesSimTest, CallsFailAtOnceUntilThePlatformIsInitialisedAndActive) {
  struct Case {
    const char* name;
    bool initialize, activate;
  };
  for (const Case& c : {Case{"nothing", false, false}, Case{"initialised only", true, false},
                        Case{"activated without initialise", false, true}}) {
    SCOPED_TRACE(c.name);
    // A new engine and platform for each case, so that the Initialize of one case does not count
    // for the next.
    engine::Engine fresh;
    auto platform =
        engine::sim::GameServicesSim::Install(fresh, std::make_shared<engine::MemoryStore>(), ThreeAchievements());
    if (c.initialize) engine::GamesPlatform::Initialize();
    if (c.activate) engine::GamesPlatform::Activate();
    Answer signIn, report;
    engine::GamesPlatform::Authenticate(signIn.Catch());
    engine::GamesPlatform::ReportProgress("CgkIaaaaaaaaEAIQAQ", 100.0, report.Catch());
    EXPECT_EQ(signIn.value, false);
    EXPECT_EQ(report.value, false);
    EXPECT_FALSE(engine::GamesPlatform::IsSignedIn());
    // A refused call does not count as an attempt to sign in.
    EXPECT_EQ(platform->signInAttempts(), 0);
  }
  // The log belongs to the fixture and spans all cases; the line comes from the third, which
  // activates without initialising.
  EXPECT_TRUE(log.Contains("game services: Activate before Initialize; the platform stays inactive"));
}

// Install is left out on purpose: the static calls then have no platform behind them, yet must
// still answer their callbacks.
TEST_F(GameServicesSimTest, WithoutAPlatformEveryCallFailsAtOnce) {
  Activate();
  EXPECT_TRUE(log.Contains("game services: no platform in this run"));
  Answer signIn;
  engine::GamesPlatform::Authenticate(signIn.Catch());
  EXPECT_EQ(signIn.value, false);
  engine::GamesPlatform::ShowAchievements();
  // ShowAchievements takes no callback, so the missing screen object is the only sign that it did
  // nothing.
  EXPECT_EQ(e.Find("AchievementsScreen"), nullptr);
}

TEST_F(GameServicesSimTest, SignInIsAnsweredInALaterFrameWithTheSetResult) {
  for (bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds);
    engine::Engine fresh;
    auto platform = engine::sim::GameServicesSim::Install(fresh, std::make_shared<engine::MemoryStore>(),
                                                          ThreeAchievements(succeeds));
    Activate();
    Answer a;
    engine::GamesPlatform::Authenticate(a.Catch());
    EXPECT_FALSE(a.value.has_value()) << "answered inside the call";
    // The first frame brings the clock to 0.05 s, short of the 0.1 s delay; the second brings it
    // to 0.15 s and so past it.
    fresh.Frame(kDelay / 2);
    EXPECT_FALSE(a.value.has_value()) << "answered before its delay";
    fresh.Frame(kDelay);
    EXPECT_EQ(a.value, succeeds);
    EXPECT_EQ(engine::GamesPlatform::IsSignedIn(), succeeds);
    EXPECT_EQ(platform->signInAttempts(), 1);
  }
}

TEST_F(GameServicesSimTest, SetUpAsTheGameDoesItLogsNothingOfItsOwn) {
  Install(ThreeAchievements());
  engine::GamesPlatform::Initialize();
  engine::GamesPlatform::SetDebugLogging(false);
  engine::GamesPlatform::Activate();
  SignIn();
  EXPECT_TRUE(sim_->initialized());
  EXPECT_TRUE(sim_->active());
  EXPECT_FALSE(sim_->debugLogging());
  // Counts by the common prefix, so one line of the platform's during setup or sign-in would fail
  // the test. With debug logging on, the sign-out below does write one.
  EXPECT_EQ(log.Count("game services:"), 0);
  engine::GamesPlatform::SetDebugLogging(true);
  engine::GamesPlatform::SignOut();
  EXPECT_TRUE(log.Contains("game services: signed out"));
  EXPECT_FALSE(engine::GamesPlatform::IsSignedIn());
}

TEST_F(GameServicesSimTest, ProgressIsTakenOnlyFromASignedInPlayerForAKnownAchievement) {
  Install(ThreeAchievements());
  Activate();
  Answer signedOut;
  engine::GamesPlatform::ReportProgress("CgkIaaaaaaaaEAIQAQ", 100.0, signedOut.Catch());
  RunSeconds(kDelay * 2);
  EXPECT_EQ(signedOut.value, false);
  EXPECT_FALSE(sim_->Unlocked("CgkIaaaaaaaaEAIQAQ"));

  SignIn();
  struct Case {
    const char* id;
    double percent;
    bool taken;
    double progressAfter;
  };
  // The cases share one platform, so their order matters. The second achievement goes to 40, stays
  // at 40 when 20 is reported, and still has 40 after the refused NaN. A report of 250 is taken
  // but held at 100.
  for (const Case& c :
       {Case{"CgkIaaaaaaaaEAIQAg", 40.0, true, 40.0}, Case{"CgkIaaaaaaaaEAIQAg", 20.0, true, 40.0},
        Case{"CgkIaaaaaaaaEAIQAQ", 100.0, true, 100.0}, Case{"CgkIaaaaaaaaEAIQAw", 250.0, true, 100.0},
        Case{"CgkIaaaaaaaaEAIQBA", 100.0, false, 0.0}, Case{"CgkIaaaaaaaaEAIQAg", std::nan(""), false, 40.0}}) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.percent));
    Answer a;
    engine::GamesPlatform::ReportProgress(c.id, c.percent, a.Catch());
    RunSeconds(kDelay * 2);
    EXPECT_EQ(a.value, c.taken);
    EXPECT_DOUBLE_EQ(sim_->Progress(c.id), c.progressAfter);
  }
  EXPECT_TRUE(log.Contains("game services: no achievement CgkIaaaaaaaaEAIQBA in this game"));
}

// Writes progress with one engine, reads it back through a second one on the same file, then looks
// at the table with plain SQLite.
TEST_F(GameServicesSimTest, ProgressLivesInItsOwnTableOfTheStoreFile) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "game_services_table";
  std::filesystem::remove_all(dir);
  const std::filesystem::path file = dir / "prefs.db";
  {
    auto store = engine::SqliteStore::Open(file);
    Install(ThreeAchievements(), store);
    Activate();
    SignIn();
    Answer a;
    engine::GamesPlatform::ReportProgress("CgkIaaaaaaaaEAIQAg", 100.0, a.Catch());
    RunSeconds(kDelay * 2);
    ASSERT_EQ(a.value, true);
    // Reported progress must not turn up among the key-value entries, though both go to the same
    // file.
    EXPECT_TRUE(store->entries().empty()) << "the platform wrote among the game's keys";
  }
  engine::Engine next;
  auto store = engine::SqliteStore::Open(file);
  auto platform = engine::sim::GameServicesSim::Install(next, store, ThreeAchievements());
  // Asked without Initialize or a sign-in: saved progress can be read before either.
  EXPECT_TRUE(platform->Unlocked("CgkIaaaaaaaaEAIQAg"));
  EXPECT_FALSE(platform->Unlocked("CgkIaaaaaaaaEAIQAQ"));

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT id, progress FROM game_services_achievements", -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "CgkIaaaaaaaaEAIQAg");
  EXPECT_DOUBLE_EQ(sqlite3_column_double(stmt, 1), 100.0);
  // One row in all: an achievement without reported progress has no row.
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(GameServicesSimTest, TheAchievementsScreenListsLockedAndUnlockedAndClosesWithItsButton) {
  Install(ThreeAchievements());
  Activate();
  engine::GamesPlatform::ShowAchievements();
  EXPECT_TRUE(log.Contains("game services: the achievements screen needs a signed-in player"));
  EXPECT_FALSE(sim_->achievementsScreenOpen());

  SignIn();
  Answer a;
  engine::GamesPlatform::ReportProgress("CgkIaaaaaaaaEAIQAg", 100.0, a.Catch());
  RunSeconds(kDelay * 2);
  engine::GamesPlatform::ShowAchievements();
  // The canvas count below would be 2 if the second call built another screen.
  engine::GamesPlatform::ShowAchievements();  // already open: still one screen
  ASSERT_TRUE(sim_->achievementsScreenOpen());
  ASSERT_EQ(e.FindObjectsOfType<ui::Canvas>().size(), 1u);
  EXPECT_EQ(e.FindObjectOfType<ui::Canvas>()->sortingOrder(), 32000);

  const std::vector<std::pair<std::string, std::string>> expected = {
      {"10 Star", "Locked"}, {"20 Star", "Unlocked"}, {"30 Star", "Locked"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::string row = "AchievementsScreen/Panel/Row" + std::to_string(i);
    engine::GameObject* name = e.Find(row + "/Name");
    engine::GameObject* state = e.Find(row + "/State");
    ASSERT_TRUE(name && state) << row;
    EXPECT_EQ(name->GetComponent<ui::Text>()->text(), expected[i].first);
    EXPECT_EQ(state->GetComponent<ui::Text>()->text(), expected[i].second);
  }

  engine::GameObject* close = e.Find("AchievementsScreen/Panel/Close");
  ASSERT_NE(close, nullptr);
  close->GetComponent<ui::Button>()->OnPointerClick({});
  // The click is made directly on the button; the frame lets the closing take effect before the
  // object is looked up.
  e.Frame(kFrame);
  EXPECT_FALSE(sim_->achievementsScreenOpen());
  EXPECT_EQ(e.Find("AchievementsScreen"), nullptr);
}

}  // namespace
