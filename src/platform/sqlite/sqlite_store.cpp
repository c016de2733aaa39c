/*
 * Keeps the game's key-value pairs in an SQLite file, read into memory when the store opens and
 * written back in transactions. Open makes the file if needed, takes a per-file lock and calls
 * OpenAt, which prepares the connection, checks the file and loads values_ through ReadValues.
 * Classify turns SQLite's result codes into an Outcome, from which Open picks a saving store, a
 * read-only one, one in memory or a fresh file. The lock table is shared by the whole process, and
 * a store closes its database before it gives up its lock.
 */
#include "platform/sqlite/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "platform/engine.h"

namespace engine {

namespace {

// Runs a statement that returns no rows.
bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Owns one prepared statement. A failed prepare leaves stmt null, which the bool test shows and
// sqlite3_finalize accepts.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

// The length is passed along, so the text needs no terminating zero; SQLITE_TRANSIENT makes SQLite
// take its own copy, so the text may go away after the call.
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// How long a store that another program holds locked is waited for.
constexpr int kBusyWaitMs = 2000;
// The value column has no declared type, so SQLite stores integers and text unconverted and
// ReadValues can tell them apart.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2";

// Makes a new, empty store at `path` in one step: it is built beside it under a name of
// this process's own and linked into place, so a full disk leaves no empty file and of
// several games creating it at once one wins and the others open its file.
bool CreateStoreFile(const std::filesystem::path& path, std::string& why) {
  // For process 4711, prefs.db is built as prefs.db.new-4711. It is in the same directory because
  // a hard link cannot cross file systems.
  std::filesystem::path building = path;
  building += ".new-" + std::to_string(getpid());
  auto tidy = [&] {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::filesystem::remove(building.string() + suffix, ignored);
  };
  // An earlier process with the same id may have left files behind when it died.
  tidy();
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(building.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
            Exec(db, "PRAGMA journal_mode=WAL") && Exec(db, kCreateTable);
  if (!ok) why = db ? sqlite3_errmsg(db) : "out of memory";
  // Closing the last connection moves the WAL content into the main file, so it has to come before
  // the link, which carries over the main file alone.
  if (sqlite3_close(db) != SQLITE_OK && ok) {
    ok = false;
    why = "cannot be closed";
  }
  // link, unlike rename, never replaces an existing file. EEXIST means another process was first,
  // which counts as success because the caller then opens that file.
  if (ok && link(building.c_str(), path.c_str()) != 0 && errno != EEXIST) {
    ok = false;
    why = std::strerror(errno);
  }
  tidy();
  return ok;
}

// Reading a store where nothing may be written: SQLite cannot make the shared-memory file
// a WAL store needs, so a store without pending WAL content is read as a file that does
// not change.
std::string ReadOnlyUri(const std::filesystem::path& path) {
  std::error_code ec;
  const auto walSize = std::filesystem::file_size(path.string() + "-wal", ec);
  std::string uri = "file:";
  for (unsigned char c : path.string()) {
    // These characters have a meaning in a URI or may not stand in one: "a?b" becomes "a%3Fb".
    if (c == '?' || c == '#' || c == '%' || c < 0x20) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    } else {
      uri += static_cast<char>(c);
    }
  }
  // An error from file_size mostly means there is no WAL file. With immutable=1 SQLite would
  // overlook pending WAL content, so a WAL that is not empty needs mode=ro.
  return uri + (ec || walSize == 0 ? "?immutable=1" : "?mode=ro");
}

// The one-game-per-store locks this process holds, by file. Several stores of one process
// on one file are one game (a test, a service beside the game) and share the lock.
struct HeldLock {
  int fd;
  int users;
};
// Keyed by device and inode, so different paths to one file find the same lock.
std::map<std::pair<dev_t, ino_t>, HeldLock>& HeldLocks() {
  static std::map<std::pair<dev_t, ino_t>, HeldLock> held;
  return held;
}

}  // namespace

bool SqliteStore::Lock(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    return true;  // an unreadable file shows itself when SQLite opens it
  }
  lockKey_ = {st.st_dev, st.st_ino};
  // Looked up before flock, because a lock taken through a second descriptor conflicts even within
  // one process.
  if (auto it = HeldLocks().find(*lockKey_); it != HeldLocks().end()) {
    close(fd);
    ++it->second.users;
    return true;
  }
  // LOCK_NB returns at once instead of waiting for the other game to end. Without a lockKey_,
  // Unlock later does nothing.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    lockKey_.reset();
    return false;
  }
  // The descriptor stays open because the lock lasts only as long as it does.
  HeldLocks()[*lockKey_] = {fd, 1};
  return true;
}

void SqliteStore::Unlock() {
  if (!lockKey_) return;
  auto it = HeldLocks().find(*lockKey_);
  lockKey_.reset();
  // With two stores on one file the first Unlock takes users from 2 to 1 and keeps the lock; the
  // second closes the descriptor and so frees it.
  if (it == HeldLocks().end() || --it->second.users > 0) return;
  close(it->second.fd);
  HeldLocks().erase(it);
}

SqliteStore::Outcome SqliteStore::Classify(int rc) {
  // Extended result codes hold the primary code in their low byte: SQLITE_IOERR_READ, 266, gives
  // 10, which is SQLITE_IOERR.
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return Outcome::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return Outcome::Busy;
    case SQLITE_ERROR:  // SQL that does not fit the file's tables
      return Outcome::NotOurs;
    case SQLITE_READONLY:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_PERM:
      return Outcome::CannotWrite;
    default:
      return Outcome::CannotRead;
  }
}

std::filesystem::path SqliteStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  // A variable that is set but empty counts as unset. With neither variable the store lies under
  // the working directory.
  if (xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = ".";
  }
  return base / "twinorbs" / "prefs.db";
}

SqliteStore::~SqliteStore() {
  CloseDatabase();
  // After the database: closing any descriptor of the file would drop SQLite's own locks.
  Unlock();
}

void SqliteStore::CloseDatabase() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// The text describes the latest failure on this connection, so read it before CloseDatabase or
// another OpenAt.
std::string SqliteStore::ErrorText() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

SqliteStore::Outcome SqliteStore::OpenAt(const std::filesystem::path& path, bool readOnly) {
  // Open may call this twice on one store, so each attempt drops the connection and values of the
  // one before.
  CloseDatabase();
  path_ = path;
  values_.clear();
  // SQLITE_OPEN_CREATE is left out: a missing file is an error here, as only CreateStoreFile makes
  // new ones.
  const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
  const std::string name = readOnly ? ReadOnlyUri(path) : path.string();
  if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Outcome::CannotRead;
  sqlite3_busy_timeout(db_, kBusyWaitMs);
  int rc = readOnly ? SQLITE_OK : sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && !readOnly) rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && !readOnly) rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Classify(rc);
  // quick_check reads every page: a damaged file fails here, not halfway through a game.
  Statement check(db_, "PRAGMA quick_check");
  if (!check) return Classify(sqlite3_errcode(db_));
  rc = sqlite3_step(check.stmt);
  if (rc != SQLITE_ROW) return Classify(rc);
  // A sound file gives the single row "ok"; otherwise the rows describe the problems.
  if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0))) != "ok")
    return Outcome::Damaged;
  return ReadValues();
}

SqliteStore::Outcome SqliteStore::ReadValues() {
  Statement read(db_, "SELECT key, value FROM prefs");
  // A prefs table without these columns fails to prepare with SQLITE_ERROR, which becomes NotOurs.
  if (!read) return Classify(sqlite3_errcode(db_));
  bool clamped = false;
  int rc;
  while ((rc = sqlite3_step(read.stmt)) == SQLITE_ROW) {
    if (sqlite3_column_type(read.stmt, 0) != SQLITE_TEXT) continue;
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read.stmt, 0)),
                    sqlite3_column_bytes(read.stmt, 0));
    switch (sqlite3_column_type(read.stmt, 1)) {
      case SQLITE_INTEGER: {
        const std::int64_t stored = sqlite3_column_int64(read.stmt, 1);
        // A stored 3000000000 is read as 2147483647. The file keeps its number, and only the first
        // such key is logged.
        const auto value = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            stored, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        if (value != stored && !clamped) {
          Log("store: " + ShortenForLog(key) + " holds " + std::to_string(stored) +
              ", outside the 32-bit range; read as " + std::to_string(value));
          clamped = true;
        }
        values_.insert_or_assign(key, value);
        break;
      }
      case SQLITE_TEXT:
        values_.insert_or_assign(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(read.stmt, 1)),
                                                  sqlite3_column_bytes(read.stmt, 1)));
        break;
      default:
        break;  // a value of another kind reads as missing
    }
  }
  // The loop also ends on an error, so only SQLITE_DONE proves that every row was read.
  if (rc != SQLITE_DONE) return Classify(rc);
  return Outcome::Open;
}

// With saving_ off, Persist refuses every change and database() hands out nothing, while the
// values already read stay usable.
void SqliteStore::StopSaving(const std::string& why) {
  Log("store: " + path_.string() + " " + why + "; progress is read but not saved this run");
  saving_ = false;
  failureLogged_ = true;
}

std::shared_ptr<KeyValueStore> SqliteStore::Open(const std::filesystem::path& path) {
  auto inMemory = [&](const std::string& why) {
    Log("store: " + path.string() + " " + why + "; progress is kept in memory only this run");
    return std::make_shared<MemoryStore>();
  };
  if (path.empty()) return inMemory("(an empty path) names no file");
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return inMemory("is not a regular file; it is left alone");
  // The error is not looked at: if the directory is missing, CreateStoreFile fails and gives the
  // reason.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (!std::filesystem::exists(status)) {
    std::string why;
    if (!CreateStoreFile(path, why)) return inMemory("cannot be created (" + why + ")");
  }

  std::shared_ptr<SqliteStore> store(new SqliteStore());
  // One game per store: a second one would write over the first one's progress.
  const bool otherGame = !store->Lock(path);
  const Outcome outcome = store->OpenAt(path, false);
  switch (outcome) {
    case Outcome::Open:
      if (otherGame) {
        store->StopSaving("is in use by another game");
      } else if (Statement upsert(store->db_, kUpsert); !upsert) {
        store->StopSaving("has a table \"prefs\" that is not the game's (" + store->ErrorText() + ")");
      }
      return store;
    case Outcome::Busy:
      return inMemory("is locked by another program; it is left alone");
    case Outcome::NotOurs:
      return inMemory("holds data that is not the game's (" + store->ErrorText() + "); it is left alone");
    case Outcome::CannotWrite:
    case Outcome::CannotRead: {
      // Copied now, because the read-only attempt closes the connection that holds the message.
      const std::string why = store->ErrorText();
      if (store->OpenAt(path, true) == Outcome::Open) {
        store->StopSaving("cannot be written (" + why + ")");
        return store;
      }
      return inMemory("cannot be read (" + why + "); it is left alone");
    }
    case Outcome::Damaged:
      break;
  }
  // The lock belongs to the damaged file's inode, not to the path, so it is released here and
  // taken anew on the replacement.
  store->CloseDatabase();
  store->Unlock();

  auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path aside = path;
  aside += ".corrupt-" + std::to_string(stamp);
  std::filesystem::rename(path, aside, ec);
  if (ec) return inMemory("is damaged and cannot be moved aside (" + ec.message() + ")");
  // A WAL left at the old name would be taken for the new store's. Either file may be absent, so a
  // failed rename is passed over.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = path;
    side += suffix;
    std::filesystem::path sideAside = aside;
    sideAside += suffix;
    std::filesystem::rename(side, sideAside, ec);
  }
  Log("store: " + path.string() + " was not a readable store; moved to " + aside.string() + ", starting empty");
  std::string why;
  if (!CreateStoreFile(path, why)) return inMemory("cannot be created (" + why + ")");
  store->Lock(path);
  if (store->OpenAt(path, false) == Outcome::Open) return store;
  return inMemory("cannot be created (" + store->ErrorText() + ")");
}

bool SqliteStore::Persist(const Changes& changes) {
  if (!db_ || !saving_) return false;
  // IMMEDIATE takes the write lock at the start, so a busy store shows before any change is made.
  if (!Exec(db_, "BEGIN IMMEDIATE")) return false;
  Statement upsert(db_, kUpsert);
  Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
  bool ok = upsert && remove;
  for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
    const auto& [key, value] = *it;
    // A change without a value deletes its key.
    sqlite3_stmt* s = value ? upsert.stmt : remove.stmt;
    // A statement that has been stepped must be reset before it takes new bindings.
    sqlite3_reset(s);
    BindText(s, 1, key);
    if (value) {
      if (auto* i = std::get_if<std::int32_t>(&*value)) {
        sqlite3_bind_int64(s, 2, *i);
      } else {
        BindText(s, 2, std::get<std::string>(*value));
      }
    }
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  if (ok && Exec(db_, "COMMIT")) return true;
  // Also runs after a failed COMMIT; a transaction left open would make the next BEGIN fail.
  Exec(db_, "ROLLBACK");
  return false;
}

}  // namespace engine
