// The key-value store on an SQLite file: one table, one transaction per flush, so a crash
// leaves either the state before the flush or the state after it.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>
#include <string>

#include "platform/kvstore.h"

struct sqlite3;

namespace engine {

class SqliteStore final : public KeyValueStore {
 public:
  // Opens (or creates) the store at `path`. Only a file that SQLite reports as not a
  // database or damaged is moved aside to "<name>.corrupt-<time>" (one log line) and an
  // empty store starts in its place. Every other trouble leaves the file alone, with one
  // log line: a store that can be read but not written (read-only, full disk, another
  // game has it open, a table that is not ours) keeps what it read and saves nothing;
  // one that cannot be read at all (locked by another program, not a regular file, no
  // permission) gives a store that lives in memory only.
  static std::shared_ptr<KeyValueStore> Open(const std::filesystem::path& path);
  ~SqliteStore() override;

  // $XDG_DATA_HOME/twinorbs/prefs.db, else ~/.local/share/twinorbs/prefs.db.
  static std::filesystem::path DefaultPath();
  const std::filesystem::path& path() const { return path_; }
  // The open database, for services that keep a table of their own in the same file;
  // none while this run does not save.
  sqlite3* database() const { return saving_ ? db_ : nullptr; }

 protected:
  bool Persist(const Changes& changes) override;

 private:
  // How an attempt to open the file ended.
  enum class Outcome { Open, Damaged, Busy, CannotWrite, NotOurs, CannotRead };

  SqliteStore() = default;
  Outcome OpenAt(const std::filesystem::path& path, bool readOnly);
  Outcome ReadValues();
  static Outcome Classify(int sqliteResult);
  // Done with the file: the run keeps what was read and saves nothing.
  void StopSaving(const std::string& why);
  void CloseDatabase();
  std::string ErrorText() const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  bool saving_ = true;
  // One game per store: false when another process holds the file's lock.
  bool Lock(const std::filesystem::path& path);
  void Unlock();
  std::optional<std::pair<dev_t, ino_t>> lockKey_;
};

}  // namespace engine
