#include "platform/sqlite/sqlite_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>

#include "platform/engine.h"

namespace engine {

namespace {

// Runs a statement that returns no rows.
bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  explicit operator bool() const { return stmt != nullptr; }
};

void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text64(s, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

}  // namespace

std::filesystem::path SqliteStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = ".";
  }
  return base / "twinorbs" / "prefs.db";
}

SqliteStore::~SqliteStore() { Close(); }

void SqliteStore::Close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool SqliteStore::OpenAt(const std::filesystem::path& path) {
  path_ = path;
  values_.clear();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  // quick_check reads every page: a damaged file fails here, not halfway through a game.
  bool ok = Exec(db_, "PRAGMA journal_mode=WAL") && Exec(db_, "PRAGMA synchronous=FULL") &&
            Exec(db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID");
  if (ok) {
    Statement check(db_, "PRAGMA quick_check");
    ok = check && sqlite3_step(check.stmt) == SQLITE_ROW &&
         std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0))) == "ok";
  }
  if (ok) {
    Statement read(db_, "SELECT key, value FROM prefs");
    ok = bool(read);
    int rc;
    while (ok && (rc = sqlite3_step(read.stmt)) == SQLITE_ROW) {
      std::string key(reinterpret_cast<const char*>(sqlite3_column_text(read.stmt, 0)),
                      sqlite3_column_bytes(read.stmt, 0));
      switch (sqlite3_column_type(read.stmt, 1)) {
        case SQLITE_INTEGER:
          values_.insert_or_assign(key, static_cast<std::int32_t>(sqlite3_column_int64(read.stmt, 1)));
          break;
        case SQLITE_TEXT:
          values_.insert_or_assign(key, std::string(reinterpret_cast<const char*>(sqlite3_column_text(read.stmt, 1)),
                                                    sqlite3_column_bytes(read.stmt, 1)));
          break;
        default:
          break;  // a value of another kind reads as missing
      }
    }
    ok = ok && rc == SQLITE_DONE;
  }
  if (!ok) {
    Close();
    values_.clear();
  }
  return ok;
}

std::shared_ptr<KeyValueStore> SqliteStore::Open(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::shared_ptr<SqliteStore> store(new SqliteStore());
  if (store->OpenAt(path)) return store;

  auto stamp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::filesystem::path aside = path;
  aside += ".corrupt-" + std::to_string(stamp);
  std::filesystem::rename(path, aside, ec);
  if (ec) {
    Log("store: " + path.string() + " cannot be read or moved aside (" + ec.message() +
        "); progress is kept in memory only this run");
    return std::make_shared<MemoryStore>();
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = path;
    side += suffix;
    std::filesystem::path sideAside = aside;
    sideAside += suffix;
    std::filesystem::rename(side, sideAside, ec);
  }
  Log("store: " + path.string() + " was not a readable store; moved to " + aside.string() + ", starting empty");
  if (store->OpenAt(path)) return store;
  Log("store: " + path.string() + " cannot be created; progress is kept in memory only this run");
  return std::make_shared<MemoryStore>();
}

bool SqliteStore::Persist(const Changes& changes) {
  if (!db_) return false;
  if (!Exec(db_, "BEGIN IMMEDIATE")) return false;
  Statement upsert(db_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2");
  Statement remove(db_, "DELETE FROM prefs WHERE key = ?1");
  bool ok = upsert && remove;
  for (auto it = changes.begin(); ok && it != changes.end(); ++it) {
    const auto& [key, value] = *it;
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
