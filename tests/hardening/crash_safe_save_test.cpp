// Kills a process that is saving progress, hundreds of times, at random moments, and
// checks after each kill that the store is sound and lost nothing it had confirmed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <thread>

#include "app/log_capture.h"
#include "hardening/save_rounds.h"
#include "platform/sqlite/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKills = 500;
// How long the writer may save before its kill, beyond its start-up: many saves, yet
// short enough that kills still land while it opens or recovers the last kill's store.
constexpr auto kSavingWindow = std::chrono::milliseconds(20);

struct Writer {
  pid_t pid = -1;
  int output = -1;  // read end of the writer's standard output
};

// `every`: the writer waits for every save (1) or hands the saves between every `every`-th
// to the store's thread.
Writer Start(const fs::path& store, int every = 1) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    const std::string everyText = std::to_string(every);
    execl(TWINORBS_SAVE_WRITER, TWINORBS_SAVE_WRITER, store.c_str(), everyText.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeEnds[1]);
  return {pid, pipeEnds[0]};
}

// The highest save the writer confirmed before it died, or `known` when it confirmed none.
int LastConfirmedSave(int output, int known) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(output);
  std::size_t end = text.rfind('\n');
  if (end == std::string::npos) return known;
  std::size_t begin = text.rfind('\n', end - 1);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return std::stoi(text.substr(begin, end - begin));
}

// How long the writer takes from start to its first confirmed save on this machine and
// build (a sanitizer build starts many times slower), measured on a store of its own.
// The quickest of a few starts: the first one also creates the file and warms the caches.
std::chrono::microseconds StartUpTime(const fs::path& dir) {
  std::chrono::microseconds quickest = std::chrono::microseconds::max();
  for (int run = 0; run < 3; ++run) {
    const auto started = std::chrono::steady_clock::now();
    Writer writer = Start(dir / "start-up.db");
    char first;
    const bool saved = read(writer.output, &first, 1) == 1;
    const auto took = std::chrono::steady_clock::now() - started;
    ::kill(writer.pid, SIGKILL);
    waitpid(writer.pid, nullptr, 0);
    close(writer.output);
    if (!saved) return std::chrono::microseconds(0);
    quickest = std::min(quickest, std::chrono::duration_cast<std::chrono::microseconds>(took));
  }
  return quickest;
}

std::string IntegrityCheck(const fs::path& store) {
  sqlite3* db = nullptr;
  std::string result = "cannot open";
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* check = nullptr;
    result = "cannot run";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK &&
        sqlite3_step(check) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
  }
  sqlite3_close(db);
  return result;
}

// Kills the writer `kills` times and checks each store it left: sound, holding the last
// save the writer confirmed or one of those it made after it (up to `every` of them:
// handed to the store's thread or waited for), whole.
void KillTheWriter(int every, int kills) {
  const fs::path dir =
      fs::temp_directory_path() / ("twinorbs-kill-" + std::to_string(getpid()) + "-" + std::to_string(every));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path store = dir / "prefs.db";
  app::LogCapture log;

  const auto seed = static_cast<unsigned>(std::random_device{}());
  std::mt19937 random(seed);
  const auto startUp = StartUpTime(dir);
  ASSERT_GT(startUp.count(), 0) << "the writer never confirmed a save";
  // Kills fall evenly over twice the start-up and the saving window, so about as many
  // land while the store opens and recovers as while it saves.
  std::uniform_int_distribution<long> runFor(0, (2 * startUp + kSavingWindow).count());
  int known = 0;          // the last save the store held, over all runs
  int unconfirmed = 0;    // kills after a save reached the file, before the writer heard back
  int beforeAnySave = 0;  // kills before the run confirmed a save (starting, opening, recovering)
  for (int kill = 1; kill <= kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", seed " + std::to_string(seed));
    Writer writer = Start(store, every);
    ASSERT_GT(writer.pid, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(runFor(random)));
    ::kill(writer.pid, SIGKILL);
    int status = 0;
    waitpid(writer.pid, &status, 0);
    // A writer that stopped by itself failed to save: that is a fault, not a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer exited with " << WEXITSTATUS(status);
    const int confirmed = LastConfirmedSave(writer.output, known);
    if (confirmed == known) ++beforeAnySave;

    // Only a writer killed before its very first save may leave no file behind.
    if (known == 0 && !fs::exists(store)) continue;
    ASSERT_EQ(IntegrityCheck(store), "ok");
    log.Clear();
    auto reopened = engine::SqliteStore::Open(store);
    ASSERT_TRUE(log.lines().empty()) << log.lines().front();
    const int saved = reopened->GetInt("clearStage", 0);
    ASSERT_TRUE(saved >= confirmed && saved <= confirmed + every)
        << "store holds save " << saved << " but the writer had confirmed save " << confirmed;
    ASSERT_EQ(reopened->entries(), hardening::StateAfter(saved)) << "save " << saved << " landed only in part";
    if (saved != confirmed) ++unconfirmed;
    known = saved;
  }
  std::cout << kills << " kills survived (seed " << seed << ", start-up " << startUp.count() << " us, every " << every
            << "): " << known << " saves, " << beforeAnySave << " kills before the run confirmed a save, "
            << unconfirmed << " after a save landed but before its confirmation\n";
  fs::remove_all(dir);
}

TEST(CrashSafeSave, EveryKillLeavesASoundStoreHoldingTheLastConfirmedSaveOrTheOneAfter) { KillTheWriter(1, kKills); }

// As the game saves: three of every four saves handed to the store's thread, whose
// transactions a kill may cut at any point.
TEST(CrashSafeSave, EveryKillOfBackgroundSavesLeavesASoundStoreInOrderAndWhole) { KillTheWriter(4, kKills); }

// Two games on one store: the second reads the progress but never writes over the first
// one's (a lost update would put the store back to what the second read).
TEST(OneGamePerStore, ASecondGameReadsTheStoreAndSavesNothing) {
  const fs::path dir = fs::temp_directory_path() / ("twinorbs-two-games-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path store = dir / "prefs.db";
  Writer first = Start(store);
  std::string firstSave;
  for (char c = 0; c != '\n' && read(first.output, &c, 1) == 1;) firstSave += c;
  ASSERT_FALSE(firstSave.empty()) << "the first game never saved";
  app::LogCapture log;
  {
    auto second = engine::SqliteStore::Open(store);
    EXPECT_GE(second->GetInt("clearStage", 0), 1);
    EXPECT_EQ(log.Count("in use by another game"), 1);
    second->SetInt("clearStage", 0);
    EXPECT_FALSE(second->Flush());
  }
  ::kill(first.pid, SIGKILL);
  waitpid(first.pid, nullptr, 0);
  const int last = LastConfirmedSave(first.output, std::stoi(firstSave));
  EXPECT_GE(engine::SqliteStore::Open(store)->GetInt("clearStage", 0), last);
  fs::remove_all(dir);
}

// A second game saves what its player did once the first has gone, over what the first
// saved: a number kept by both is the larger of the two, never the older.
TEST(OneGamePerStore, ASecondGameSavesOnceTheFirstHasGone) {
  const fs::path dir = fs::temp_directory_path() / ("twinorbs-second-game-" + std::to_string(getpid()));
  struct Case {
    const char* name;
    int secondsOwn;  // clearStage the second game reaches; 0: below anything the first saved
  };
  for (const Case& c : {Case{"the second got further", 1 << 30}, Case{"the first got further", 0}}) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path store = dir / "prefs.db";
    Writer first = Start(store);
    std::string firstSave;
    for (char ch = 0; ch != '\n' && read(first.output, &ch, 1) == 1;) firstSave += ch;
    ASSERT_FALSE(firstSave.empty()) << "the first game never saved";
    app::LogCapture log;
    auto second = engine::SqliteStore::Open(store);
    const int secondRead = second->GetInt("clearStage", 0);
    second->SetInt("clearStage", c.secondsOwn);
    second->SetString("b_Sound_BGM", "False");
    EXPECT_FALSE(second->Flush()) << c.name;
    // The first game saves past what the second read, so the file has moved on.
    for (int saved = 0; saved <= secondRead;) {
      std::string line;
      for (char ch = 0; ch != '\n' && read(first.output, &ch, 1) == 1;) line += ch;
      ASSERT_FALSE(line.empty()) << c.name << ": the first game stopped saving";
      saved = std::stoi(line);
    }
    ::kill(first.pid, SIGKILL);
    waitpid(first.pid, nullptr, 0);
    const int last = LastConfirmedSave(first.output, std::stoi(firstSave));
    EXPECT_TRUE(second->Flush()) << c.name;
    EXPECT_EQ(log.Count("is saved again"), 1) << c.name;
    second.reset();
    auto after = engine::SqliteStore::Open(store);
    EXPECT_GE(after->GetInt("clearStage", 0), std::max(last, c.secondsOwn)) << c.name;
    EXPECT_EQ(after->GetString("b_Sound_BGM"), "False") << c.name;
  }
  fs::remove_all(dir);
}

}  // namespace
