// What the simulated game-services platform remembers about achievements: the progress of
// each, in percent. It lives in the platform's own table of the SQLite store file
// ("game_services_achievements"), apart from the game's keys, or in memory when the store
// is not an SQLite file.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

struct sqlite3;

namespace engine::sim {

class AchievementRecord {
 public:
  // `db` stays open for the record's life, or is null for a record in memory.
  explicit AchievementRecord(sqlite3* db);

  // 0 for an achievement never reported.
  double Progress(std::string_view id) const;
  // Keeps the highest progress ever reported, at most 100. Written to the table at once; a
  // write that fails is logged and kept in memory.
  void Report(std::string_view id, double percent);

 private:
  sqlite3* db_;
  std::map<std::string, double, std::less<>> progress_;
};

}  // namespace engine::sim
