// An SQLite file layer over the real one whose writes fail on demand, as a full disk or a
// read-only file makes them fail even for root, and whose syncs can be held as a slow
// disk holds them. Installed as the default while alive; its switches may be flipped
// while the store's writer thread uses it.
#pragma once

#include <sqlite3.h>

#include <atomic>

namespace test {

class FaultyVfs {
 public:
  FaultyVfs();
  ~FaultyVfs();
  // Every write to any file fails as on a full disk.
  std::atomic<bool> failWrites = false;
  // Files open read-only, as in a folder where nothing may be written.
  std::atomic<bool> readOnly = false;
  // While set, every sync waits (as an fdatasync on a busy disk does) until it is cleared;
  // syncsHeld counts the ones waiting.
  std::atomic<bool> holdSyncs = false;
  std::atomic<int> syncsHeld = 0;
  // Every sync fails, as on a disk that lost the write.
  std::atomic<bool> failSyncs = false;

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
};

}  // namespace test
