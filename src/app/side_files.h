// The small files the game keeps besides its store: the window's size and fullscreen
// choice ("window.json") and the analytics events it sent ("analytics.jsonl").
//
// They live in the game's own data folder, the default store's. A store that the command
// line puts anywhere else gets its side files beside it under names made from its own
// ("x.db-window.json"), as SQLite's "x.db-wal" is: the folder may be anybody's, and a
// "window.json" there is not the game's to rewrite. A store the game refused (left alone,
// progress kept in memory) gets none: nothing of ours is put beside another program's file.
#pragma once

#include <filesystem>

namespace app {

struct SideFiles {
  std::filesystem::path windowMemory;  // empty: the window's size is not kept
  std::filesystem::path analytics;     // empty: events are kept in memory only
};

// `dataFolder` is the game's own (the default store's folder).
SideFiles SideFilesFor(const std::filesystem::path& store, const std::filesystem::path& dataFolder, bool storeRefused);

}  // namespace app
