// The key-value store on an SQLite file: one table, one transaction per flush, so a crash
// leaves either the state before the flush or the state after it. Background flushes are
// written on a thread of the store's own (kvstore.h); the game services' table shares the
// connection, which each transaction holds to itself.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>
#include <string>

#include "platform/engine/system.h"
#include "platform/kvstore.h"

struct sqlite3;

namespace engine {

class SqliteStore final : public KeyValueStore {
 public:
  // Opens (or creates) the store at `path`. Only a file that SQLite reports as not a
  // database or damaged is moved aside to "<name>.corrupt-<time>" (one log line) and an
  // empty store starts in its place. What is not the game's (not a regular file, a
  // database with tables of another program, a file that cannot be read) is left alone,
  // with one log line, and gives a store that lives in memory only. A passing trouble (a
  // full disk, a file that cannot be written now, a lock another program or another game
  // holds) gives a store that keeps what it could read, keeps every change, and tries
  // again at each flush and on a growing delay (RetryDue): one line when it gives up for
  // now, one when it saves again.
  static std::shared_ptr<KeyValueStore> Open(const std::filesystem::path& path);
  ~SqliteStore() override;

  // $XDG_DATA_HOME/twinorbs/prefs.db, else ~/.local/share/twinorbs/prefs.db.
  static std::filesystem::path DefaultPath();
  const std::filesystem::path& path() const { return path_; }
  // The open database, for services that keep a table of their own in the same file;
  // none while this run does not save.
  sqlite3* database() const { return saving_ ? db_ : nullptr; }
  // True when the store is waiting to save again and its delay has run out: a flush now
  // tries the file again.
  bool RetryDue() const;

 protected:
  bool Persist(const Changes& changes) override;
  // While the store saves, a flush is only a transaction on its own connection; while it
  // waits to save, a flush re-reads the file into the game's values and stays on the
  // main thread.
  bool PersistsInBackground() const override { return saving_; }

 private:
  // How an attempt to open the file ended.
  enum class Outcome { Open, Damaged, Busy, CannotWrite, NotOurs, CannotRead };
  using Values = std::map<std::string, Value, std::less<>>;

  SqliteStore() = default;
  Outcome OpenAt(const std::filesystem::path& path, bool readOnly);
  Outcome ReadValues();
  Outcome CheckTablesAreOurs();
  static Outcome Classify(int sqliteResult);
  // Saving stops for now, for a reason that may pass: the run keeps what was read and
  // every change, and tries the file again later.
  void WaitToSave(const std::string& why);
  // Saving stops for the rest of the run (a table of our name that another program made).
  void StopSaving(const std::string& why);
  // Makes, opens and locks the file for writing; true when the store saves from now on.
  bool TryToSave();
  // What the waiting changes become over what the file holds now.
  Changes Merge(const Changes& changes, const Values& onFile) const;
  bool Write(const Changes& changes);
  void CloseDatabase();
  std::string ErrorText() const;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  bool saving_ = true;
  bool retrying_ = false;      // saving stopped for a passing reason
  std::string tablesNotOurs_;  // the other program's tables, for the log
  std::string upsertError_;    // why a table "prefs" of another program cannot be written
  bool readOnlyFile_ = false;  // the file opened read-only although writing was asked
  // What the file held when this run read it; none when it never could.
  std::optional<Values> read_;
  std::chrono::steady_clock::time_point nextTry_{};
  std::chrono::milliseconds retryDelay_{0};
  // One game per store: false when another process holds the file's lock.
  bool Lock(const std::filesystem::path& path);
  void Unlock();
  std::optional<std::pair<dev_t, ino_t>> lockKey_;
};

// Flushes a store that waits to save whenever its delay runs out, so what is pending is
// saved without waiting for the game's next flush.
class SqliteStoreRetry final : public System {
 public:
  explicit SqliteStoreRetry(std::shared_ptr<SqliteStore> store) : store_(std::move(store)) {}
  void EndFrame(Engine&) override;

 private:
  std::shared_ptr<SqliteStore> store_;
};

}  // namespace engine
