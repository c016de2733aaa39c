/*
 * Answers progress from a map that is filled from the SQLite table once, at construction, and
 * writes each report through to both. If the table cannot be created or read, db_ becomes null and
 * the record carries on in memory alone.
 */
#include "platform/sim/achievement_record.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/engine.h"

namespace engine::sim {

namespace {

// Finalizes the statement on every way out of a scope. When preparing fails stmt stays null, which
// callers check before use; finalizing null does nothing.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
};

void LogFailure(sqlite3* db, std::string_view what) {
  engine::Log("game services: cannot " + std::string(what) + " the achievements table (" + sqlite3_errmsg(db) +
              "); progress is kept in memory only");
}

}  // namespace

AchievementRecord::AchievementRecord(sqlite3* db) : db_(db) {
  if (!db_) return;
  if (sqlite3_exec(db_,
                   "CREATE TABLE IF NOT EXISTS game_services_achievements "
                   "(id TEXT PRIMARY KEY NOT NULL, progress REAL NOT NULL) WITHOUT ROWID",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    LogFailure(db_, "create");
    db_ = nullptr;
    return;
  }
  Statement read(db_, "SELECT id, progress FROM game_services_achievements");
  if (!read.stmt) {
    LogFailure(db_, "read");
    db_ = nullptr;
    return;
  }
  while (sqlite3_step(read.stmt) == SQLITE_ROW) {
    // Copied here because SQLite's text pointer is good only until the next step.
    std::string id(reinterpret_cast<const char*>(sqlite3_column_text(read.stmt, 0)),
                   sqlite3_column_bytes(read.stmt, 0));
    progress_[id] = std::clamp(sqlite3_column_double(read.stmt, 1), 0.0, 100.0);
  }
}

double AchievementRecord::Progress(std::string_view id) const {
  auto it = progress_.find(id);
  return it == progress_.end() ? 0.0 : it->second;
}

void AchievementRecord::Report(std::string_view id, double percent) {
  // With 60 kept, a report of 40 leaves 60 and a report of 140 gives 100.
  const double kept = std::max(Progress(id), std::clamp(percent, 0.0, 100.0));
  // The map is updated before the table, so a failed write still leaves the new value readable.
  progress_.insert_or_assign(std::string(id), kept);
  if (!db_) return;
  Statement upsert(db_,
                   "INSERT INTO game_services_achievements (id, progress) VALUES (?1, ?2) "
                   "ON CONFLICT(id) DO UPDATE SET progress = ?2");
  bool ok = upsert.stmt != nullptr;
  if (ok) {
    // Bound with its length, since a string_view need not end in a zero byte.
    sqlite3_bind_text64(upsert.stmt, 1, id.data(), id.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    sqlite3_bind_double(upsert.stmt, 2, kept);
    ok = sqlite3_step(upsert.stmt) == SQLITE_DONE;
  }
  // db_ stays set, so the next report tries the table again.
  if (!ok) LogFailure(db_, "write");
}

}  // namespace engine::sim
