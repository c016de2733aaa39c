// Saves progress through the real SQLite store, as fast as it can, until it is killed.
// After every save that the store reports as written, the save's number goes to standard
// output on a line of its own, so the parent knows which saves must have survived. With
// EVERY, the saves in between are handed to the store's thread unconfirmed, as the
// game's frames hand theirs, and only every EVERY-th save is waited for.
//
//   save_writer STORE_PATH [EVERY]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "hardening/save_rounds.h"
#include "platform/sqlite/sqlite_store.h"

int main(int argc, char** argv) {
  const int every = argc == 3 ? std::atoi(argv[2]) : 1;
  if ((argc != 2 && argc != 3) || every < 1) {
    std::fprintf(stderr, "usage: save_writer STORE_PATH [EVERY]\n");
    return 2;
  }
  auto store = engine::SqliteStore::Open(argv[1]);
  for (int save = store->GetInt("clearStage", 0) + 1;; ++save) {
    if (save % every != 0) {
      hardening::Save(*store, save, hardening::Flush::Background);
      continue;
    }
    if (!hardening::Save(*store, save)) return 1;
    const std::string line = std::to_string(save) + "\n";
    // One write per line: the parent never sees half a number, even when killed mid-way.
    if (write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
  }
}
