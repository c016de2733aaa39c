// The key-value store on an SQLite file: one table, one transaction per flush, so a crash
// leaves either the state before the flush or the state after it.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/kvstore.h"

struct sqlite3;

namespace engine {

class SqliteStore final : public KeyValueStore {
 public:
  // Opens (or creates) the store at `path`. A file that is not a readable store is moved
  // aside to "<name>.corrupt-<time>" with one log line and an empty store starts in its
  // place; when even that fails, the game runs on a store that lives in memory only.
  static std::shared_ptr<KeyValueStore> Open(const std::filesystem::path& path);
  ~SqliteStore() override;

  // $XDG_DATA_HOME/twinorbs/prefs.db, else ~/.local/share/twinorbs/prefs.db.
  static std::filesystem::path DefaultPath();
  const std::filesystem::path& path() const { return path_; }
  // The open database, for services that keep a table of their own in the same file.
  sqlite3* database() const { return db_; }

 protected:
  bool Persist(const Changes& changes) override;

 private:
  SqliteStore() = default;
  bool OpenAt(const std::filesystem::path& path);
  void Close();
  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
};

}  // namespace engine
