// Reading a whole file: scene files, replays, stage files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>

namespace engine {

// The file's bytes, unchanged; false (and `out` untouched) when it cannot be read or holds
// more than `limit` bytes (a device such as /dev/zero never ends).
bool ReadFile(const std::filesystem::path& path, std::string& out,
              std::size_t limit = std::numeric_limits<std::size_t>::max());

}  // namespace engine
