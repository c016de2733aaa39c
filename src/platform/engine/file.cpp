/*
 * Reads a file in blocks into a local string, handing it over only on success.
 */
#include "platform/engine/file.h"

#include <fstream>

namespace engine {

bool ReadFile(const std::filesystem::path& path, std::string& out, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string read;
  char buffer[1 << 16];
  // The last, shorter block fails the read but still has bytes to append.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    read.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (read.size() > limit) return false;
  }
  if (in.bad()) return false;
  out = std::move(read);
  return true;
}

}  // namespace engine
