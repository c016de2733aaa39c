// Kills the real headless game at random moments while it clears stages, restarts one, fails
// it and retries it, and flips both sound switches, hundreds of times, and checks after each kill that the store
// is sound, that progress never went backwards and that the two switches, which the
// options screen saves in one flush, changed together.
//
// TWINORBS_GAME_KILLS sets the number of kills (200 by default; scripts/soak runs more).
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Games killed side by side, each on a store of its own: the kills are many, the runs short.
constexpr int kLanes = 4;
constexpr const char* kFrames = "2870";  // the whole replay and a few frames after it

pid_t StartGame(const fs::path& store) {
  pid_t pid = fork();
  if (pid == 0) {
    const std::string game = std::string(TWINORBS_BINARY_DIR) + "/src/app/twinorbs";
    const std::string replay = std::string(TWINORBS_SOURCE_DIR) + "/tests/hardening/kill_flow.replay";
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execl(game.c_str(), game.c_str(), "--headless", "--no-java", "--ads", "never", "--frames", kFrames, "--replay",
          replay.c_str(), "--store", store.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// What a kill left in the store, read the way a fresh run would see it.
struct Saved {
  std::string integrity = "cannot open";
  int clearStage = 1;
  int lastStageRestarts = 0;  // "stageFail11": the stage the replay restarts and fails
  std::optional<std::string> effects, music;
};

Saved Read(const fs::path& store) {
  Saved saved;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      saved.integrity = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &s, nullptr) == SQLITE_OK) {
      while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (key == "clearStage") saved.clearStage = sqlite3_column_int(s, 1);
        if (key == "stageFail11") saved.lastStageRestarts = sqlite3_column_int(s, 1);
        if (key == "b_Sound_EFF") saved.effects = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        if (key == "b_Sound_BGM") saved.music = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      }
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return saved;
}

// What is wrong with the store a kill left, after `progress` was seen saved; empty when
// nothing is.
std::string FaultAfterKill(const Saved& saved, int progress) {
  if (saved.integrity != "ok") return "integrity_check says " + saved.integrity;
  if (saved.clearStage < progress)
    return "progress went back from " + std::to_string(progress) + " to " + std::to_string(saved.clearStage);
  if (saved.effects != saved.music)
    return "the sound switches changed apart: effects " + saved.effects.value_or("none") + ", music " +
           saved.music.value_or("none");
  return {};
}

// One lane: kills its game `kills` times and says what went wrong, if anything.
std::string KillLane(const fs::path& dir, int kills, unsigned seed, std::chrono::microseconds runTime, int& cleared) {
  const fs::path store = dir / "prefs.db";
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> runFor(0, runTime.count());
  int progress = 1;
  for (int kill = 1; kill <= kills; ++kill) {
    const std::string where =
        "kill " + std::to_string(kill) + " in " + dir.string() + " (seed " + std::to_string(seed) + "): ";
    const pid_t pid = StartGame(store);
    if (pid <= 0) return where + "the game could not be started";
    std::this_thread::sleep_for(std::chrono::microseconds(runFor(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      return where + "the game failed with " + std::to_string(WEXITSTATUS(status));
    if (!fs::exists(store)) continue;
    const Saved saved = Read(store);
    if (std::string fault = FaultAfterKill(saved, progress); !fault.empty()) return where + fault;
    progress = saved.clearStage;
  }
  cleared = progress;
  return {};
}

// The checks made after each kill, on stores made to show each fault: a game that never
// breaks its store would not notice checks that no longer look.
TEST(GameKills, TheChecksAfterAKillFindEachFault) {
  const fs::path dir = fs::temp_directory_path() / ("twinorbs-kill-checks-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  struct Case {
    const char* label;
    std::string rows;  // SQL values of prefs, or the bytes of a file that is no store
    int progress;
    const char* fault;  // part of the fault, or "" for none
  };
  const Case cases[] = {
      {"sound", "('clearStage', 5), ('b_Sound_EFF', 'False'), ('b_Sound_BGM', 'False')", 5, ""},
      {"not a database", "these bytes were never a store", 1, "integrity_check"},
      {"progress back", "('clearStage', 4), ('b_Sound_EFF', 'True'), ('b_Sound_BGM', 'True')", 5, "progress went back"},
      {"switches apart", "('clearStage', 5), ('b_Sound_EFF', 'False'), ('b_Sound_BGM', 'True')", 5, "changed apart"},
      {"one switch saved", "('clearStage', 5), ('b_Sound_EFF', 'False')", 5, "changed apart"},
  };
  for (const Case& c : cases) {
    const fs::path store = dir / (std::string(c.label) + ".db");
    if (c.rows.starts_with("(")) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
      const std::string sql = "CREATE TABLE prefs (key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES " + c.rows;
      ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << c.label;
      sqlite3_close(db);
    } else {
      std::ofstream(store) << c.rows;
    }
    const std::string fault = FaultAfterKill(Read(store), c.progress);
    if (*c.fault)
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.label << ": " << fault;
    else
      EXPECT_EQ(fault, "") << c.label;
  }
  fs::remove_all(dir);
}

TEST(GameKills, EveryKillOfTheRealGameLeavesASoundStoreThatNeverLostProgress) {
  const char* asked = std::getenv("TWINORBS_GAME_KILLS");
  const int kills = asked ? std::atoi(asked) : 200;
  const fs::path root = fs::temp_directory_path() / ("twinorbs-game-kills-" + std::to_string(getpid()));
  fs::remove_all(root);

  // A whole run, once, so kills fall anywhere from start-up to the last save.
  fs::create_directories(root / "timing");
  const auto started = std::chrono::steady_clock::now();
  const pid_t timing = StartGame(root / "timing" / "prefs.db");
  int status = 0;
  waitpid(timing, &status, 0);
  const auto runTime =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the game did not finish the replay";
  const Saved whole = Read(root / "timing" / "prefs.db");
  ASSERT_EQ(whole.clearStage, 11) << "the replay no longer clears ten stages";
  ASSERT_EQ(whole.lastStageRestarts, 2) << "the replay no longer restarts stage 11, fails it and retries it";
  ASSERT_EQ(whole.effects, "False") << "the replay no longer flips the switches";

  const auto seed = static_cast<unsigned>(std::random_device{}());
  std::vector<std::string> faults(kLanes);
  std::vector<int> cleared(kLanes, 0);
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane) {
    const fs::path dir = root / ("lane" + std::to_string(lane));
    fs::create_directories(dir);
    const int share = kills / kLanes + (lane < kills % kLanes ? 1 : 0);
    lanes.emplace_back(
        [&, dir, share, lane] { faults[lane] = KillLane(dir, share, seed + lane, runTime, cleared[lane]); });
  }
  for (auto& t : lanes) t.join();
  for (const std::string& fault : faults) EXPECT_TRUE(fault.empty()) << fault;
  std::cout << kills << " kills of the game survived (seed " << seed << ", a run takes " << runTime.count() / 1000
            << " ms); progress reached by the lanes:";
  for (int c : cleared) std::cout << ' ' << c;
  std::cout << '\n';
  fs::remove_all(root);
}

}  // namespace
