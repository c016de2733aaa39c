#include "platform/sqlite/sqlite_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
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

// How long a store that another program holds locked is waited for at the start; a later
// try must not hold up a frame.
constexpr int kBusyWaitMs = 2000;
constexpr int kRetryBusyWaitMs = 50;
// A store waiting to save tries again after a delay that doubles up to a minute.
constexpr std::chrono::milliseconds kFirstRetryDelay{1000};
constexpr std::chrono::milliseconds kLongestRetryDelay{60000};
// Our tables: the progress, the rows a write of another kind replaced, and the game
// services' own (platform/sim/achievement_record.cpp).
constexpr const char* kOurTables[] = {"prefs", "prefs_aside", "game_services_achievements"};
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kCreateAside = "CREATE TABLE IF NOT EXISTS prefs_aside (key TEXT NOT NULL, value, kept INTEGER)";
// A value of the other kind (a text where a number goes, a number stored as REAL, a BLOB)
// is kept aside before a write replaces it, so a default written over a value the game
// could not read never loses it.
constexpr const char* kKeepAside =
    "INSERT INTO prefs_aside (key, value, kept) SELECT key, value, unixepoch() FROM prefs "
    "WHERE key = ?1 AND typeof(value) <> ?2";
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

// Builds that a process left behind when it was killed half-way (prefs.db.new-<pid> and
// its journal) are removed once that process is gone; another game's build under way is
// left to it.
void TidyStaleBuilds(const std::filesystem::path& path) {
  const std::string prefix = path.filename().string() + ".new-";
  std::error_code ec;
  for (const auto& entry :
       std::filesystem::directory_iterator(path.parent_path().empty() ? "." : path.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::string rest = name.substr(prefix.size());
    const std::size_t digits = rest.find_first_not_of("0123456789");
    const std::string pidText = rest.substr(0, digits);
    const std::string suffix = digits == std::string::npos ? "" : rest.substr(digits);
    if (pidText.empty() || pidText.size() > 9 ||
        !(suffix.empty() || suffix == "-wal" || suffix == "-shm" || suffix == "-journal"))
      continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    if (pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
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
  FinishBackgroundWrites();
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
  CloseDatabase();
  path_ = path;
  values_.clear();
  upsertError_.clear();
  const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE;
  const std::string name = readOnly ? ReadOnlyUri(path) : path.string();
  if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) return Outcome::CannotRead;
  sqlite3_busy_timeout(db_, retrying_ ? kRetryBusyWaitMs : kBusyWaitMs);
  if (!readOnly && sqlite3_db_readonly(db_, "main") == 1) {
    readOnlyFile_ = true;
    return Outcome::CannotWrite;
  }
  // Whose file it is is decided before anything is written to it.
  if (const Outcome ours = CheckTablesAreOurs(); ours != Outcome::Open) return ours;
  // A table "prefs" of another program that has no unique key is read and never written.
  const bool writes = !readOnly && upsertError_.empty();
  int rc = writes ? sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) : SQLITE_OK;
  if (rc == SQLITE_OK && writes) rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && writes) rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && writes) rc = sqlite3_exec(db_, kCreateAside, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return Classify(rc);
  // quick_check reads every page: a damaged file fails here, not halfway through a game.
  Statement check(db_, "PRAGMA quick_check");
  if (!check) return Classify(sqlite3_errcode(db_));
  rc = sqlite3_step(check.stmt);
  if (rc != SQLITE_ROW) return Classify(rc);
  if (std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0))) != "ok")
    return Outcome::Damaged;
  return ReadValues();
}

SqliteStore::Outcome SqliteStore::CheckTablesAreOurs() {
  tablesNotOurs_.clear();
  Statement schema(db_, "SELECT name, tbl_name FROM sqlite_schema");
  if (!schema) return Classify(sqlite3_errcode(db_));
  bool hasPrefs = false;
  int rc;
  while ((rc = sqlite3_step(schema.stmt)) == SQLITE_ROW) {
    const auto text = [&](int column) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(schema.stmt, column));
      return std::string(t ? t : "");
    };
    const std::string name = text(0), table = text(1);
    hasPrefs = hasPrefs || name == "prefs";
    const bool ours = std::find(std::begin(kOurTables), std::end(kOurTables), table) != std::end(kOurTables) ||
                      name.starts_with("sqlite_");
    if (!ours) tablesNotOurs_ += (tablesNotOurs_.empty() ? "" : ", ") + ShortenForLog(name, 40);
  }
  if (rc != SQLITE_DONE) return Classify(rc);
  if (!tablesNotOurs_.empty()) return Outcome::NotOurs;
  if (!hasPrefs) return Outcome::Open;
  if (Statement read(db_, "SELECT key, value FROM prefs"); !read) {
    tablesNotOurs_ = "prefs, " + ErrorText();
    return Outcome::NotOurs;
  }
  if (Statement upsert(db_, kUpsert); !upsert) upsertError_ = ErrorText();
  return Outcome::Open;
}

SqliteStore::Outcome SqliteStore::ReadValues() {
  Statement read(db_, "SELECT key, value FROM prefs");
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
      case SQLITE_FLOAT: {
        // A number written by another hand: the whole number nearest below it in size.
        const double stored = sqlite3_column_double(read.stmt, 1);
        if (std::isfinite(stored)) {
          const auto value =
              static_cast<std::int32_t>(std::clamp(std::trunc(stored), double(std::numeric_limits<std::int32_t>::min()),
                                                   double(std::numeric_limits<std::int32_t>::max())));
          Log("store: " + ShortenForLog(key) + " holds " + std::to_string(stored) + ", not a whole number; read as " +
              std::to_string(value));
          values_.insert_or_assign(key, value);
          break;
        }
        [[fallthrough]];
      }
      default:
        // Left in place; kept aside before anything is written over it.
        Log("store: " + ShortenForLog(key) + " holds a value that is no whole number or text; it reads as missing");
        break;
    }
  }
  if (rc != SQLITE_DONE) return Classify(rc);
  return Outcome::Open;
}

void SqliteStore::StopSaving(const std::string& why) {
  Log("store: " + EscapeForLog(path_.string()) + " " + why + "; progress is read but not saved this run");
  saving_ = false;
  failureLogged_ = true;
}

void SqliteStore::WaitToSave(const std::string& why) {
  Log("store: " + EscapeForLog(path_.string()) + " " + why +
      "; progress is not saved for now: it is kept, and saved once the file can be written");
  CloseDatabase();
  saving_ = false;
  retrying_ = true;
  failureLogged_ = true;
  retryDelay_ = kFirstRetryDelay;
  nextTry_ = std::chrono::steady_clock::now() + retryDelay_;
}

bool SqliteStore::RetryDue() const { return retrying_ && !saving_ && std::chrono::steady_clock::now() >= nextTry_; }

void SqliteStoreRetry::EndFrame(Engine&) {
  if (store_->RetryDue()) store_->Flush();
}

bool SqliteStore::TryToSave() {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
    std::string why;
    if (!CreateStoreFile(path_, why)) return false;
  }
  if (!lockKey_ && !Lock(path_)) return false;
  if (!lockKey_) return false;  // the file cannot be opened yet
  const Values mine = values_;
  if (OpenAt(path_, false) == Outcome::Open && upsertError_.empty()) return true;
  CloseDatabase();
  values_ = mine;
  return false;
}

KeyValueStore::Changes SqliteStore::Merge(const Changes& changes, const Values& onFile) const {
  Changes merged;
  for (const auto& [key, change] : changes) {
    const auto theirs = onFile.find(key);
    bool untouched = false;  // the file still holds what this run read under the key
    if (read_) {
      const auto base = read_->find(key);
      const bool wasThere = base != read_->end(), isThere = theirs != onFile.end();
      untouched = wasThere == isThere && (!wasThere || base->second == theirs->second);
    }
    const auto* mine = change ? std::get_if<std::int32_t>(&*change) : nullptr;
    const auto* other = theirs != onFile.end() ? std::get_if<std::int32_t>(&theirs->second) : nullptr;
    // Changed on the file since this run read it (another game saved meanwhile), or never
    // read at all: progress, counters and markers only grow, so of two numbers the larger
    // is kept; a text is this player's latest choice.
    merged[key] = !untouched && mine && other ? std::optional<Value>(std::max(*mine, *other)) : change;
  }
  return merged;
}

std::shared_ptr<KeyValueStore> SqliteStore::Open(const std::filesystem::path& path) {
  auto inMemory = [&](const std::string& why) {
    Log("store: " + EscapeForLog(path.string()) + " " + why + "; progress is kept in memory only this run");
    return std::make_shared<MemoryStore>();
  };
  if (path.empty()) return inMemory("(an empty path) names no file");
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return inMemory("is not a regular file; it is left alone");
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  TidyStaleBuilds(path);

  std::shared_ptr<SqliteStore> store(new SqliteStore());
  store->path_ = path;
  if (!std::filesystem::exists(status)) {
    std::string why;
    if (!CreateStoreFile(path, why)) {
      // A folder that is none, or one we may not write in, stays so; a full disk passes.
      const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
      if (!std::filesystem::is_directory(folder, ec) || access(folder.c_str(), W_OK) != 0)
        return inMemory("cannot be created (" + why + ")");
      store->WaitToSave("cannot be created (" + why + ")");
      return store;
    }
  }
  // One game per store: a second one reads, and saves once the first has gone, over what
  // the first saved (Merge).
  if (!store->Lock(path)) {
    const Outcome read = store->OpenAt(path, true);
    if (read == Outcome::NotOurs)
      return inMemory("holds tables that are not the game's (" + store->tablesNotOurs_ + "); it is left alone");
    if (read == Outcome::Open) store->read_ = store->values_;
    store->WaitToSave("is in use by another game");
    return store;
  }
  const Outcome outcome = store->OpenAt(path, false);
  switch (outcome) {
    case Outcome::Open:
      if (!store->upsertError_.empty()) {
        store->StopSaving("has a table \"prefs\" that is not the game's (" + store->upsertError_ + ")");
      } else {
        store->read_ = store->values_;
      }
      return store;
    case Outcome::Busy:
      store->WaitToSave("is locked by another program");
      return store;
    case Outcome::NotOurs:
      return inMemory("holds tables that are not the game's (" + store->tablesNotOurs_ + "); it is left alone");
    case Outcome::CannotWrite:
    case Outcome::CannotRead: {
      const std::string why = store->readOnlyFile_ ? "the file is read-only" : store->ErrorText();
      if (store->OpenAt(path, true) == Outcome::Open) {
        store->read_ = store->values_;
        store->WaitToSave("cannot be written (" + why + ")");
        return store;
      }
      return inMemory("cannot be read (" + why + "); it is left alone");
    }
    case Outcome::Damaged:
      break;
  }
  store->CloseDatabase();
  store->Unlock();

  auto stamp =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path aside = path;
  aside += ".corrupt-" + std::to_string(stamp);
  std::filesystem::rename(path, aside, ec);
  if (ec) return inMemory("is damaged and cannot be moved aside (" + ec.message() + ")");
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = path;
    side += suffix;
    std::filesystem::path sideAside = aside;
    sideAside += suffix;
    std::filesystem::rename(side, sideAside, ec);
  }
  Log("store: " + EscapeForLog(path.string()) + " was not a readable store; moved to " + EscapeForLog(aside.string()) +
      ", starting empty");
  std::string why;
  if (!CreateStoreFile(path, why)) {
    store->WaitToSave("cannot be created (" + why + ")");
    return store;
  }
  store->Lock(path);
  if (store->OpenAt(path, false) == Outcome::Open) {
    store->read_ = store->values_;
    return store;
  }
  store->WaitToSave("cannot be created (" + store->ErrorText() + ")");
  return store;
}

bool SqliteStore::Persist(const Changes& changes) {
  if (saving_) return Write(changes);
  if (!retrying_) return false;
  const Values mine = values_;
  if (TryToSave()) {
    const Changes merged = Merge(changes, values_);
    for (const auto& [key, value] : merged) {
      if (value) {
        values_.insert_or_assign(key, *value);
      } else {
        values_.erase(key);
      }
    }
    saving_ = true;
    if (Write(merged)) {
      retrying_ = false;
      Log("store: " + EscapeForLog(path_.string()) + " is saved again (" + std::to_string(merged.size()) +
          " changes written)");
      return true;
    }
    saving_ = false;
    CloseDatabase();
    values_ = mine;
  }
  retryDelay_ = std::min(retryDelay_ * 2, kLongestRetryDelay);
  nextTry_ = std::chrono::steady_clock::now() + retryDelay_;
  return false;
}

bool SqliteStore::Write(const Changes& changes) {
  if (!db_) return false;
  // The transaction has the connection to itself: a statement of the game services from
  // another thread waits instead of landing inside it (and going with a rollback).
  struct HoldConnection {
    sqlite3_mutex* mutex;
    explicit HoldConnection(sqlite3* db) : mutex(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(mutex); }
    ~HoldConnection() { sqlite3_mutex_leave(mutex); }
  } hold(db_);
  if (!Exec(db_, "BEGIN IMMEDIATE")) return false;
  Statement upsert(db_, kUpsert);
  Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
  Statement keepAside(db_, kKeepAside);
  bool ok = upsert && remove && keepAside;
  for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
    const auto& [key, value] = *it;
    if (value) {
      sqlite3_reset(keepAside.stmt);
      BindText(keepAside.stmt, 1, key);
      BindText(keepAside.stmt, 2, std::holds_alternative<std::int32_t>(*value) ? "integer" : "text");
      ok = sqlite3_step(keepAside.stmt) == SQLITE_DONE;
      if (!ok) break;
    }
    sqlite3_stmt* s = value ? upsert.stmt : remove.stmt;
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
  Exec(db_, "ROLLBACK");
  return false;
}

}  // namespace engine
