#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "platform/sqlite/sqlite_store.h"
#include "support/log_capture.h"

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
  // Files in the folder other than the store itself.
  std::vector<std::string> Aside() const {
    std::vector<std::string> out;
    for (auto& f : fs::directory_iterator(dir))
      if (f.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(f.path().filename());
    return out;
  }
  fs::path dir, path;
  test::LogCapture log;
};

TEST_F(Store, FlushedWritesReadBackAfterReopeningAndUnflushedOnesDoNot) {
  {
    auto s = SqliteStore::Open(path);
    s->SetInt("clearStage", 12);
    s->SetString("b_Sound_BGM", "False");
    s->SetInt("gone", 1);
    ASSERT_TRUE(s->Flush());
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
  auto again = SqliteStore::Open(path);
  EXPECT_EQ(again->GetInt("clearStage", 1), 1);
  EXPECT_EQ(again->GetString("b_Sound_EFF", "true"), "true");
  EXPECT_EQ(again->GetInt("missing", -4), -4);
}

TEST_F(Store, KeysAndValuesAreDataNeverSql) {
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
  EXPECT_EQ(s->entries().size(), cases.size());
}

TEST_F(Store, ADamagedFileIsMovedAsideAndTheGameStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
    bool needsNonRoot = false;  // root opens any file, so the damage would not show
  };
  const Case cases[] = {
      {"random bytes", [](const fs::path& p) { std::ofstream(p) << std::string(5000, '\x5a'); }},
      {"truncated", [](const fs::path& p) {
         { auto s = SqliteStore::Open(p); for (int i = 0; i < 300; ++i) s->SetString("k" + std::to_string(i), std::string(400, 'v')); s->Flush(); }
         fs::resize_file(p, 3000);
       }},
      {"a directory", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
      {"a foreign table", [](const fs::path& p) {
         sqlite3* db;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs (a, b, c)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"no permission to read it", [](const fs::path& p) {
         { auto s = SqliteStore::Open(p); s->SetInt("clearStage", 9); s->Flush(); }
         chmod(p.c_str(), 0);
       }, true},
  };
  for (const Case& c : cases) {
    if (c.needsNonRoot && geteuid() == 0) {
      std::cout << "skipping \"" << c.name << "\": root may read any file\n";
      continue;
    }
    SetUp();
    c.damage(path);
    log.Clear();
    auto s = SqliteStore::Open(path);
    EXPECT_EQ(s->GetInt("clearStage", 1), 1) << c.name;
    EXPECT_EQ(Aside().size(), 1u) << c.name;
    EXPECT_EQ(log.Count("moved to"), 1) << c.name;
    s->SetInt("clearStage", 3);
    EXPECT_TRUE(s->Flush()) << c.name;
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 3) << c.name;
  }
}

TEST_F(Store, ALeftoverWalFileIsReplayedNotLost) {
  {
    auto s = SqliteStore::Open(path);
    s->SetInt("clearStage", 40);
    s->Flush();
    // Keep the WAL by copying the files while the store is open, as a crash would leave them.
    fs::copy_file(path, dir / "copy.db");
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
    std::ofstream(path.string() + "-wal", std::ios::binary) << c.wal;
    log.Clear();
    EXPECT_EQ(SqliteStore::Open(path)->GetInt("clearStage", 1), 21) << c.name;
    EXPECT_TRUE(Aside().empty()) << c.name;
    EXPECT_TRUE(log.lines().empty()) << c.name;
  }
}

TEST_F(Store, AnUnusablePlaceLeavesTheGameRunningFromMemory) {
  std::ofstream(dir / "file") << "not a folder";
  auto s = SqliteStore::Open(dir / "file" / "prefs.db");
  s->SetInt("clearStage", 2);
  EXPECT_EQ(s->GetInt("clearStage", 1), 2);
  EXPECT_TRUE(s->Flush());
  EXPECT_EQ(log.Count("memory only"), 1);
}

TEST_F(Store, WithoutPermissionTheGameRunsFromMemory) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere; permissions cannot be tested as root";
  fs::create_directories(dir / "locked");
  chmod((dir / "locked").c_str(), 0500);
  auto s = SqliteStore::Open(dir / "locked" / "prefs.db");
  s->SetInt("clearStage", 2);
  EXPECT_EQ(s->GetInt("clearStage", 1), 2);
  EXPECT_TRUE(log.Contains("memory only"));
  chmod((dir / "locked").c_str(), 0700);
}

TEST(StorePath, FollowsXdgDataHome) {
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(SqliteStore::DefaultPath(), fs::path("/tmp/xdg-test/twinorbs/prefs.db"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(SqliteStore::DefaultPath(), fs::path("/home/player/.local/share/twinorbs/prefs.db"));
}

}  // namespace
