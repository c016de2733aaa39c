// An SQLite file layer over the real one whose writes fail on demand, as a full disk or a
// read-only file makes them fail even for root. Installed as the default while alive.
#pragma once

#include <sqlite3.h>

namespace test {

class FaultyVfs {
 public:
  FaultyVfs();
  ~FaultyVfs();
  // Every write to any file fails as on a full disk.
  bool failWrites = false;
  // Files open read-only, as in a folder where nothing may be written.
  bool readOnly = false;

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
};

}  // namespace test
