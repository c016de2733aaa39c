#include "app/side_files.h"

#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

bool SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::absolute(a, ec).lexically_normal() == fs::absolute(b, ec).lexically_normal();
}

}  // namespace

SideFiles SideFilesFor(const fs::path& store, const fs::path& dataFolder, bool storeRefused) {
  if (storeRefused || store.empty()) return {};
  if (SameFolder(store.parent_path(), dataFolder)) return {dataFolder / "window.json", dataFolder / "analytics.jsonl"};
  fs::path window = store, analytics = store;
  window += "-window.json";
  analytics += "-analytics.jsonl";
  return {window, analytics};
}

}  // namespace app
