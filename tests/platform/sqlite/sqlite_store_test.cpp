#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <limits>
#include <thread>

#include "app/log_capture.h"
#include "platform/sqlite/faulty_vfs.h"
#include "platform/sqlite/sqlite_store.h"

namespace {

namespace fs = std::filesystem;
using engine::SqliteStore;

class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("twinorbs-store-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = dir / "prefs.db";
  }
  void TearDown() override { fs::remove_all(dir); }
  // A good store at `path` holding this progress.
  void SaveProgress(int clearStage) const {
    auto s = SqliteStore::Open(path);
    s->SetInt("clearStage", clearStage);
    ASSERT_TRUE(s->Flush());
  }
  // Files in the folder other than the store itself.
  std::vector<std::string> Aside() const {
    std::vector<std::string> out;
    for (auto& f : fs::directory_iterator(dir))
      if (f.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(f.path().filename());
    return out;
  }
  fs::path dir, path;
  app::LogCapture log;
};

TEST_F(Store, FlushedWritesReadBackAfterReopeningAndUnflushedOnesDoNot) {
  {
    // The inner scope destroys the store before the reopening below, so the values checked there
    // come from the file and not from this object's memory.
    auto s = SqliteStore::Open(path);
    s->SetInt("clearStage", 12);
    s->SetString("b_Sound_BGM", "False");
    s->SetInt("gone", 1);
    ASSERT_TRUE(s->Flush());
    // The key is already on disk from the first flush, so this checks that a deletion is written
    // too and not just forgotten in memory.
    s->DeleteKey("gone");
    s->SetInt("stageFail3", 2);
    ASSERT_TRUE(s->Flush());
    s->SetInt("notFlushed", 5);  // never flushed: lost with the process
  }
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(s->GetInt("clearStage", 1), 12);
  EXPECT_EQ(s->GetString("b_Sound_BGM", "true"), "False");
  EXPECT_EQ(s->GetInt("stageFail3"), 2);
  EXPECT_FALSE(s->HasKey("gone"));
  EXPECT_FALSE(s->HasKey("notFlushed"));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(Store, AValueOfTheOtherKindReadsAsTheDefault) {
  auto s = SqliteStore::Open(path);
  s->SetString("clearStage", "seven");
  s->SetInt("b_Sound_EFF", 1);
  s->Flush();
  // The first store is still open here: a second connection sees whatever the first has flushed. A
  // stored "seven" must give the caller's default 1, neither 0 nor an error, and the number 1 must
  // not turn into the text "1".
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 1);
  EXPECT_EQ(again->GetString("b_Sound_EFF", "true"), "true");
  EXPECT_EQ(again->GetInt("missing", -4), -4);
}

TEST_F(Store, KeysAndValuesAreDataNeverSql) {
  // The strings with a NUL inside need their lengths spelled out, 10 and 3 bytes, because building
  // them from the bare literal would stop at the NUL. The long value is 1,048,576 bytes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Tutorial Funnel게임 앱 최초 실행", "1"},
      {"it's \"quoted\"", "'); DROP TABLE prefs; --"},
      {"stage%_*", "100% done"},
      {std::string("nul\0inside", 10), std::string("a\0b", 3)},
      {"long", std::string(1 << 20, 'x')},
  };
  {
    auto s = SqliteStore::Open(path);
    for (auto& [k, v] : cases) s->SetString(k, v);
    ASSERT_TRUE(s->Flush());
  }
  auto s = SqliteStore::Open(path);
  for (auto& [k, v] : cases) EXPECT_EQ(s->GetString(k, "?"), v) << k;
  // The count shows that no key was cut short or merged with another, and that the quoted DROP
  // TABLE stayed plain text.
  EXPECT_EQ(s->entries().size(), cases.size());
}

TEST_F(Store, ADamagedFileIsMovedAsideAndTheGameStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  const Case cases[] = {
      {"random bytes", [](const fs::path& p) { std::ofstream(p) << std::string(5000, '\x5a'); }},
      {"truncated",
       [](const fs::path& p) {
         {
           // Writes 300 values of 400 bytes, at least 120,000 bytes, then cuts the file to 3000.
           // The store must be closed before the cut, so that its rows are in the main file and
           // not in a WAL beside it.
           auto s = SqliteStore::Open(p);
           for (int i = 0; i < 300; ++i) s->SetString("k" + std::to_string(i), std::string(400, 'v'));
           s->Flush();
         }
         fs::resize_file(p, 3000);
       }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.damage(path);
    // The truncated case opens a store of its own while doing the damage; clearing here makes the
    // count below cover just the opening under test.
    log.Clear();
    auto s = SqliteStore::Open(path);
    EXPECT_EQ(s->GetInt("clearStage", 1), 1) << c.name;
    EXPECT_EQ(Aside().size(), 1u) << c.name;
    EXPECT_EQ(log.Count("moved to"), 1) << c.name;
    // The replacement has to be a working store on disk, not a memory fallback: the new value must
    // survive another opening.
    s->SetInt("clearStage", 3);
    EXPECT_TRUE(s->Flush()) << c.name;
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 3) << c.name;
  }
}

// What is not a damaged store of ours is never renamed, replaced or written.
TEST_F(Store, WhatIsNotOurDamagedStoreIsLeftAloneAndTheRunKeepsItsProgressInMemory) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  };
  // `why` is the text the single log line must contain. An entry without a `make` function selects
  // the locked-file branch in the loop.
  const Case cases[] = {
      {"a directory", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "not a regular file"},
      {"a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "not a regular file"},
      {"a pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
      {"another program's table",
       [](const fs::path& p) {
         sqlite3* db;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs (a, b, c)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "not the game's"},
      {"locked by another program", nullptr, "locked by another program"},
  };
  for (const Case& c : cases) {
    SetUp();
    sqlite3* holder = nullptr;
    if (c.make) {
      c.make(path);
    } else {
      SaveProgress(37);
      // A program that keeps a rollback journal and holds the file locked for writing.
      sqlite3_open(path.c_str(), &holder);
      // Leaving WAL mode matters: with a rollback journal an exclusive transaction shuts out
      // readers as well, while in WAL mode the store could still read past it. The inserted row is
      // never committed.
      sqlite3_exec(holder, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('x', 1)", nullptr,
                   nullptr, nullptr);
    }
    // symlink_status does not follow links, so for the device case this records the link itself
    // and would notice it being replaced by a regular file.
    const auto before = fs::symlink_status(path).type();
    log.Clear();
    auto s = SqliteStore::Open(path);
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_TRUE(log.Contains(c.why)) << c.name << ": " << (log.lines().empty() ? "" : log.lines().front());
    EXPECT_TRUE(Aside().empty()) << c.name;
    EXPECT_EQ(fs::symlink_status(path).type(), before) << c.name;
    s->SetInt("clearStage", 2);
    s->Flush();
    EXPECT_EQ(s->GetInt("clearStage", 1), 2) << c.name;
    if (holder) {
      // Once the holder lets go, the file must still say 37: the 2 set above lived in memory and
      // must not have reached the disk.
      sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(holder);
      EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 37) << c.name;
    }
  }
  // This call does follow links. It checks that the target of the device case was not renamed or
  // replaced, which a run as root would have the rights to do.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_F(Store, AnEmptyPathIsRefused) {
  auto s = SqliteStore::Open("");
  EXPECT_EQ(log.Count("memory only"), 1);
  // With the memory fallback Flush reports success, since there is no file to fail on. A store
  // opened on a file it cannot write returns false instead.
  EXPECT_TRUE(s->Flush());
}

// Another program's table of our name: the reason is said once, what it holds is read.
TEST_F(Store, ATableOfOurNameWithoutAUniqueKeySaysWhyItCannotBeWrittenOnce) {
  sqlite3* db;
  sqlite3_open(path.c_str(), &db);
  // Without a primary key or unique index on `key`, SQLite rejects an upsert with an error that
  // names ON CONFLICT, while plain reads still work.
  sqlite3_exec(db, "CREATE TABLE prefs (key, value); INSERT INTO prefs VALUES ('clearStage', 9)", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(s->GetInt("clearStage", 1), 9);
  // Every flush must report failure to its caller, yet the three together may add just one line to
  // the log.
  for (int i = 0; i < 3; ++i) {
    s->SetInt("clearStage", 10 + i);
    EXPECT_FALSE(s->Flush());
  }
  // ASSERT rather than EXPECT, because front() below needs at least one line.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("not the game's")) << log.lines().front();
  EXPECT_TRUE(log.Contains("ON CONFLICT")) << log.lines().front();
}

// A full disk, then room again: nothing is renamed, the failed changes stay pending and
// the next flush writes them.
TEST_F(Store, AFailedFlushKeepsItsChangesForTheNextAndLogsOnce) {
  SaveProgress(37);
  // Declared before the store so that it outlives it: connections opened while it is installed
  // keep using it until they close. The progress is saved beforehand, through the real layer.
  test::FaultyVfs disk;
  disk.failWrites = true;
  log.Clear();
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(s->GetInt("clearStage", 1), 37);
  s->SetInt("clearStage", 38);
  s->SetString("b_Sound_BGM", "False");
  EXPECT_FALSE(s->Flush());
  s->SetInt("stageFail38", 1);
  // This flush carries the two changes left from the first one as well as the new key.
  EXPECT_FALSE(s->Flush());
  EXPECT_EQ(log.Count("flush failed"), 1);
  EXPECT_TRUE(Aside().empty());
  // The open store sees the change at its next write, so recovery is tested on the same
  // connection, without reopening.
  disk.failWrites = false;
  EXPECT_TRUE(s->Flush());
  s.reset();
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 38);
  EXPECT_EQ(again->GetString("b_Sound_BGM"), "False");
  EXPECT_EQ(again->GetInt("stageFail38"), 1);
}

// Until the store's thread has stored something or failed to; false after ten seconds.
bool WithinTenSeconds(const std::function<bool()>& done) {
  for (int ms = 0; ms < 10000 && !done(); ++ms) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

// The frame hands its flushes to the store's thread: it goes on while the disk syncs, and
// what it handed lands whole and in order.
TEST_F(Store, ABackgroundFlushNeverWaitsForTheDiskAndLandsWholeAndInOrder) {
  SaveProgress(4);
  test::FaultyVfs disk;
  auto s = SqliteStore::Open(path);
  disk.holdSyncs = true;
  auto frames = std::async(std::launch::async, [&] {
    s->SetInt("clearStage", 5);
    s->SetString("b_Sound_EFF", "False");
    s->SetString("b_Sound_BGM", "False");
    s->FlushInBackground();
    s->SetInt("clearStage", 6);
    s->FlushInBackground();
    s->SetInt("clearStage", 7);
    s->SetString("b_Sound_EFF", "True");
    s->FlushInBackground();
  });
  const bool wentOn = frames.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  EXPECT_TRUE(WithinTenSeconds([&] { return disk.syncsHeld == 1; })) << "nothing was being written";
  disk.holdSyncs = false;
  frames.wait();
  EXPECT_TRUE(wentOn) << "a background flush waited for the disk";
  EXPECT_TRUE(s->Flush());
  s.reset();
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 7);
  EXPECT_EQ(again->GetString("b_Sound_EFF"), "True");
  EXPECT_EQ(again->GetString("b_Sound_BGM"), "False");
  EXPECT_TRUE(log.lines().empty());
}

// A write that fails on the store's thread keeps its changes, under the newer ones handed
// while it failed: the next flush stores the newest values, never the older.
TEST_F(Store, ABackgroundWriteThatFailsIsTriedAgainUnderWhatCameMeanwhile) {
  SaveProgress(37);
  test::FaultyVfs disk;
  auto s = SqliteStore::Open(path);
  log.Clear();
  disk.holdSyncs = true;
  disk.failSyncs = true;
  s->SetInt("clearStage", 38);
  s->SetInt("stageFail37", 2);
  s->FlushInBackground();
  ASSERT_TRUE(WithinTenSeconds([&] { return disk.syncsHeld == 1; }));
  s->SetInt("clearStage", 39);  // handed while the write of 38 is on its way to failing
  s->FlushInBackground();
  disk.holdSyncs = false;
  EXPECT_FALSE(s->Flush());
  EXPECT_FALSE(s->Flush());
  EXPECT_EQ(log.Count("flush failed"), 1);
  disk.failSyncs = false;
  EXPECT_TRUE(s->Flush());
  s.reset();
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 39);
  EXPECT_EQ(again->GetInt("stageFail37"), 2);
}

// A full disk at the start, then room: nothing is left behind meanwhile, and what the
// player did is saved at the next flush.
TEST_F(Store, AFullDiskAtCreationLeavesNoFileBehindAndSavesOnceThereIsRoom) {
  test::FaultyVfs disk;
  disk.failWrites = true;
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(log.Count("cannot be created"), 1);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(dir));
  s->SetInt("clearStage", 8);
  EXPECT_FALSE(s->Flush());
  EXPECT_TRUE(fs::is_empty(dir));
  disk.failWrites = false;
  s->SetString("b_Sound_BGM", "False");
  EXPECT_TRUE(s->Flush());
  EXPECT_EQ(log.Count("is saved again"), 1);
  EXPECT_EQ(log.lines().size(), 2u);
  s.reset();
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 8);
  EXPECT_EQ(again->GetString("b_Sound_BGM"), "False");
}

// A store that cannot be written at the start (a read-only file or -wal) is read, and
// saves once it can; the player's changes are all kept meanwhile.
TEST_F(Store, AStoreThatCannotBeWrittenAtTheStartSavesOnceItCan) {
  SaveProgress(37);
  test::FaultyVfs folder;
  folder.readOnly = true;
  log.Clear();
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(s->GetInt("clearStage", 1), 37);
  EXPECT_TRUE(log.Contains("the file is read-only")) << log.lines().front();
  s->SetInt("clearStage", 38);
  EXPECT_FALSE(s->Flush());
  s->SetInt("stageFail38", 2);
  EXPECT_FALSE(s->Flush());
  folder.readOnly = false;
  EXPECT_TRUE(s->Flush());
  EXPECT_EQ(log.lines().size(), 2u);
  s.reset();
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 38);
  EXPECT_EQ(again->GetInt("stageFail38"), 2);
}

// While it waits, a store is due to try again on a delay that grows with every failed try.
TEST_F(Store, AWaitingStoreTriesAgainOnAGrowingDelay) {
  test::FaultyVfs disk;
  disk.failWrites = true;
  auto opened = SqliteStore::Open(path);
  auto* s = dynamic_cast<SqliteStore*>(opened.get());
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->RetryDue());
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_TRUE(s->RetryDue());
  s->SetInt("clearStage", 2);
  EXPECT_FALSE(s->Flush());
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_FALSE(s->RetryDue()) << "the second delay is longer than the first";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_TRUE(s->RetryDue());
  disk.failWrites = false;
  // The game's retry system flushes a due store at the end of a frame.
  engine::Engine e;
  e.AddSystem(std::make_shared<engine::SqliteStoreRetry>(std::static_pointer_cast<SqliteStore>(opened)));
  e.Frame(0.02f);
  EXPECT_FALSE(s->RetryDue());
  opened.reset();
  EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 2);
}

// Another program holds the file locked past the start's wait: the store reads nothing,
// keeps the player's changes, and once the lock is gone writes them without putting the
// saved progress back.
TEST_F(Store, AStoreLockedByAnotherProgramAtTheStartSavesOnceItIsFree) {
  SaveProgress(37);
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t other = fork();
  if (other == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // A program that keeps a rollback journal: its write lock keeps readers out.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES ('x', 1)", nullptr, nullptr,
                 nullptr);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  log.Clear();
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(log.Count("is locked by another program"), 1);
  EXPECT_EQ(s->GetInt("clearStage", 1), 1) << "nothing could be read";
  s->SetInt("clearStage", 3);  // what the player reached from the first stage
  s->SetString("b_Sound_BGM", "False");
  waitpid(other, nullptr, 0);
  EXPECT_TRUE(s->Flush());
  EXPECT_EQ(s->GetInt("clearStage", 1), 37);
  s.reset();
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 37) << "the saved progress was put back";
  EXPECT_EQ(again->GetString("b_Sound_BGM"), "False");
  close(ready[0]);
  close(ready[1]);
}

// Values of a kind the game does not write: the nearest whole number where there is one,
// else left in place; a write over a value of another kind first keeps the old row aside.
TEST_F(Store, AValueOfAnOddKindIsReadAsTheNearestNumberOrKeptAsideBeforeItIsReplaced) {
  struct Case {
    const char* name;
    const char* stored;  // SQL for the value
    std::int32_t read;   // GetInt("clearStage", 1)
    const char* kept;    // typeof the row kept aside once 1 is written over it
  };
  const Case cases[] = {
      {"a real", "5.5", 5, "real"},
      {"a negative real", "-2.7", -2, "real"},
      {"a huge real", "1e300", std::numeric_limits<std::int32_t>::max(), "real"},
      {"infinity", "9e999", 1, "real"},
      {"a text", "'abc'", 1, "text"},
      {"a blob", "x'0102'", 1, "blob"},
  };
  for (const Case& c : cases) {
    SetUp();
    SaveProgress(9);
    sqlite3* db;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, (std::string("UPDATE prefs SET value = ") + c.stored + " WHERE key = 'clearStage'").c_str(),
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    log.Clear();
    {
      auto s = SqliteStore::Open(path);
      EXPECT_EQ(s->GetInt("clearStage", 1), c.read) << c.name;
      EXPECT_EQ(log.lines().size(), std::string(c.kept) == "text" ? 0u : 1u) << c.name;
      s->SetInt("clearStage", 1);
      EXPECT_TRUE(s->Flush()) << c.name;
    }
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* kept = nullptr;
    sqlite3_prepare_v2(db, "SELECT typeof(value), quote(value) FROM prefs_aside WHERE key = 'clearStage'", -1, &kept,
                       nullptr);
    ASSERT_EQ(sqlite3_step(kept), SQLITE_ROW) << c.name;
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(kept, 0)), c.kept) << c.name;
    sqlite3_finalize(kept);
    sqlite3_close(db);
  }
}

// A game killed while it built the store leaves its build behind; the next start removes
// the builds of processes that are gone and leaves a live one's alone.
TEST_F(Store, BuildsOfGamesThatAreGoneAreTidied) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string stale = path.string() + ".new-" + std::to_string(gone);
  const std::string live = path.string() + ".new-1";
  for (const std::string& f : {stale, stale + "-journal", stale + "-wal", live, live + "-journal"})
    std::ofstream(f) << "half-built";
  std::ofstream(dir / "notes.new-12") << "not a build";
  SqliteStore::Open(path);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(stale + "-journal"));
  EXPECT_FALSE(fs::exists(stale + "-wal"));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(live + "-journal"));
  EXPECT_TRUE(fs::exists(dir / "notes.new-12"));
}

// Another program's database given as the store, directly or through a link, is not
// changed by a single byte, and no file is made beside it.
TEST_F(Store, AnotherProgramsDatabaseIsNeverWritten) {
  const fs::path theirs = dir / "theirs.sqlite";
  {
    sqlite3* db;
    sqlite3_open(theirs.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE contacts (name TEXT); INSERT INTO contacts VALUES ('ann')", nullptr, nullptr,
                 nullptr);
    sqlite3_close(db);
  }
  const auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes(theirs);
  struct Case {
    const char* name;
    std::function<fs::path()> given;
  };
  const Case cases[] = {
      {"the file", [&] { return theirs; }},
      {"a symbolic link",
       [&] {
         fs::create_symlink(theirs, dir / "link.db");
         return dir / "link.db";
       }},
      {"a hard link",
       [&] {
         fs::create_hard_link(theirs, dir / "hard.db");
         return dir / "hard.db";
       }},
  };
  for (const Case& c : cases) {
    log.Clear();
    auto s = SqliteStore::Open(c.given());
    EXPECT_EQ(log.lines().size(), 1u) << c.name;
    EXPECT_TRUE(log.Contains("holds tables that are not the game's (contacts)"))
        << c.name << ": " << log.lines().front();
    s->SetInt("clearStage", 4);
    s->Flush();
    EXPECT_EQ(bytes(theirs), before) << c.name;
    for (const char* side : {"-wal", "-shm", "-journal"})
      EXPECT_FALSE(fs::exists(theirs.string() + side)) << c.name << side;
  }
}

// A flush whose statements fail part-way lands nothing: the store rolls the whole of it back.
TEST_F(Store, AFlushThatFailsPartWayLandsNothing) {
  SaveProgress(5);
  sqlite3* db;
  sqlite3_open(path.c_str(), &db);
  // RAISE(ABORT) undoes just the statement that fired it and keeps earlier ones in the open
  // transaction. The clearStage row would therefore survive if the store committed after the error
  // instead of rolling back.
  sqlite3_exec(db,
               "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'zzz' BEGIN SELECT RAISE(ABORT, 'no'); END",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  {
    auto s = SqliteStore::Open(path);
    s->SetInt("clearStage", 6);  // written first (keys go in order), then "zzz" fails
    s->SetInt("zzz", 1);
    EXPECT_FALSE(s->Flush());
  }
  EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 5);
}

// A good store that cannot be written (a read-only file or folder) is read, and the run
// saves nothing, with one line.
TEST_F(Store, AGoodStoreThatCannotBeWrittenIsReadAndNotSaved) {
  SaveProgress(37);
  test::FaultyVfs folder;
  // Must be set before Open, because the flag decides how files are opened. Unlike folder
  // permissions, it works for root too.
  folder.readOnly = true;
  log.Clear();
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(s->GetInt("clearStage", 1), 37);
  s->SetInt("clearStage", 38);
  EXPECT_FALSE(s->Flush());
  // One line covers both the opening and the failed flush.
  EXPECT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.Contains("not saved")) << log.lines().front();
  EXPECT_TRUE(Aside().empty());
  folder.readOnly = false;
  EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 37);
}

TEST_F(Store, OutOfRangeNumbersAreClampedWithOneShortLine) {
  SaveProgress(1);
  sqlite3* db;
  sqlite3_open(path.c_str(), &db);
  const std::string longKey(100000, 'k');
  // The UPDATE has no WHERE because SaveProgress left a single row. 4294967333 is 2^32 + 37, so
  // cutting it to 32 bits would give a believable 37; clamping gives 2147483647 instead.
  sqlite3_exec(db,
               ("UPDATE prefs SET value = 4294967333; INSERT INTO prefs VALUES ('" + longKey +
                "', -9999999999); INSERT INTO prefs VALUES ('low', -9999999999)")
                   .c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(s->GetInt("clearStage"), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(s->GetInt("low"), std::numeric_limits<std::int32_t>::min());
  ASSERT_EQ(log.lines().size(), 1u);
  // Three values are out of range but one line is allowed, and the 100,000-character key must not
  // be copied into it in full.
  EXPECT_LT(log.lines().front().size(), 300u);
}

// Several games creating the store at once: every one opens the same good file, none
// takes another's file for a damaged one.
TEST_F(Store, GamesCreatingTheStoreAtOnceAllOpenIt) {
  for (int trial = 0; trial < 5; ++trial) {
    SetUp();
    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
      // Eight processes race to create the same file in each trial. Separate processes are used
      // because SQLite's file locks between them are what is being tested.
      pid_t pid = fork();
      if (pid == 0) {
        auto s = SqliteStore::Open(path);
        // _exit skips the destructors and exit handlers the child inherited from the test program.
        // The cast tells a store on the file from any other kind Open hands back, and the exit
        // status carries that answer to the parent.
        _exit(dynamic_cast<SqliteStore*>(s.get()) ? 0 : 1);
      }
      children.push_back(pid);
    }
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      // A child killed by a signal fails here too, not just one that reported a fallback.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "trial " << trial;
    }
    EXPECT_TRUE(Aside().empty()) << "trial " << trial;
  }
}

TEST_F(Store, ALeftoverWalFileIsReplayedNotLost) {
  {
    auto s = SqliteStore::Open(path);
    s->SetInt("clearStage", 40);
    s->Flush();
    // Keep the WAL by copying the files while the store is open, as a crash would leave them.
    fs::copy_file(path, dir / "copy.db");
    // Copied while the store is open, since closing the last connection folds the WAL into the
    // main file and deletes it. SQLite finds a WAL by name, database name plus "-wal", so the copy
    // is named to match. The -shm index is not needed: SQLite rebuilds it.
    fs::copy_file(fs::path(path.string() + "-wal"), dir / "copy.db-wal");
  }
  auto s = SqliteStore::Open(dir / "copy.db");
  EXPECT_EQ(s->GetInt("clearStage", 1), 40);
}

// A WAL that does not belong to the store (a crash mid-write of its header, or a copy
// from elsewhere) must cost nothing: SQLite ignores it and the saved progress stays.
TEST_F(Store, AStrayWalFileIsIgnoredAndNothingIsLost) {
  struct Case {
    const char* name;
    std::string wal;
  };
  // The second entry gives its length because it contains a zero byte. Its 8 bytes are fewer than
  // a full WAL header of 32.
  const Case cases[] = {
      {"random bytes", std::string(8000, '\xa5')},
      {"a header only", std::string("\x37\x7f\x06\x82\x00\x2d\xe2\x18", 8)},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SetUp();
    {
      auto s = SqliteStore::Open(path);
      s->SetInt("clearStage", 21);
      ASSERT_TRUE(s->Flush()) << c.name;
    }
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the store opens. The store's own WAL went away when the scope above closed it.
    std::ofstream(path.string() + "-wal", std::ios::binary) << c.wal;
    log.Clear();
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 21) << c.name;
    EXPECT_TRUE(Aside().empty()) << c.name;
    EXPECT_TRUE(log.lines().empty()) << c.name;
  }
}

TEST_F(Store, AnUnusablePlaceLeavesTheGameRunningFromMemory) {
  std::ofstream(dir / "file") << "not a folder";
  // The parent of this path is a regular file, so the folder for the store cannot be created.
  auto s = SqliteStore::Open(dir / "file" / "prefs.db");
  s->SetInt("clearStage", 2);
  EXPECT_EQ(s->GetInt("clearStage", 1), 2);
  EXPECT_TRUE(s->Flush());
  EXPECT_EQ(log.Count("memory only"), 1);
}

TEST_F(Store, WithoutPermissionTheGameRunsFromMemory) {
  if (geteuid() == 0) {
    // Root may write anywhere, and CI runs as root: the case runs again in a process of
    // its own as the unprivileged user "nobody".
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root may write anywhere, and setpriv is missing";
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups '" + self +
                                "' --gtest_filter=Store.WithoutPermissionTheGameRunsFromMemory 2>&1";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_NE(run, nullptr);
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, run)) output += buffer;
    EXPECT_EQ(pclose(run), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
    return;
  }
  fs::create_directories(dir / "locked");
  chmod((dir / "locked").c_str(), 0500);
  auto s = SqliteStore::Open(dir / "locked" / "prefs.db");
  s->SetInt("clearStage", 2);
  EXPECT_EQ(s->GetInt("clearStage", 1), 2);
  EXPECT_TRUE(log.Contains("memory only"));
  chmod((dir / "locked").c_str(), 0700);
}

// Needs no fixture because just the computed path is compared. XDG_DATA_HOME comes first; without
// it the path falls back to .local/share under HOME.
TEST(StorePath, FollowsXdgDataHome) {
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(SqliteStore::DefaultPath(), fs::path("/tmp/xdg-test/twinorbs/prefs.db"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(SqliteStore::DefaultPath(), fs::path("/home/player/.local/share/twinorbs/prefs.db"));
}

}  // namespace
