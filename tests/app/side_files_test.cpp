// Where the side files of a store go: the game's own folder, or names of the store's own.
#include <gtest/gtest.h>

#include "app/side_files.h"

namespace {

namespace fs = std::filesystem;

TEST(SideFiles, GoInTheGamesFolderOrUnderTheStoresNameAndNeverBesideARefusedStore) {
  struct Case {
    const char* name;
    fs::path store;
    bool refused;
    fs::path window, analytics;
  };
  const fs::path data = "/home/p/.local/share/twinorbs";
  const Case cases[] = {
      {"the default store", data / "prefs.db", false, data / "window.json", data / "analytics.jsonl"},
      {"another name in the game's folder", data / "other.db", false, data / "window.json", data / "analytics.jsonl"},
      {"the same folder, spelled otherwise", "/home/p/.local/share/./twinorbs/prefs.db", false, data / "window.json",
       data / "analytics.jsonl"},
      {"a store elsewhere", "/srv/saves/x.db", false, "/srv/saves/x.db-window.json", "/srv/saves/x.db-analytics.jsonl"},
      {"a refused store in the game's folder", data / "prefs.db", true, "", ""},
      {"a refused store elsewhere", "/dev/zero", true, "", ""},
  };
  for (const Case& c : cases) {
    const app::SideFiles files = app::SideFilesFor(c.store, data, c.refused);
    EXPECT_EQ(files.windowMemory, c.window) << c.name;
    EXPECT_EQ(files.analytics, c.analytics) << c.name;
  }
}

}  // namespace
