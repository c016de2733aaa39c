// Saves progress through the real SQLite store, as fast as it can, until it is killed.
// After every save that the store reports as written, the save's number goes to standard
// output on a line of its own, so the parent knows which saves must have survived.
//
//   save_writer STORE_PATH
#include <unistd.h>

#include <cstdio>
#include <string>

#include "hardening/save_rounds.h"
#include "platform/sqlite/sqlite_store.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_writer STORE_PATH\n");
    return 2;
  }
  auto store = engine::SqliteStore::Open(argv[1]);
  for (int save = store->GetInt("clearStage", 0) + 1;; ++save) {
    if (!hardening::Save(*store, save)) return 1;
    const std::string line = std::to_string(save) + "\n";
    // One write per line: the parent never sees half a number, even when killed mid-way.
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
