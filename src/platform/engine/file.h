// Reading a whole file: scene files, replays, stage files.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// The file's bytes, unchanged; false (and `out` untouched) when it cannot be opened.
bool ReadFile(const std::filesystem::path& path, std::string& out);

}  // namespace engine
