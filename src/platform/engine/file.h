// Reading and writing whole files: scene and stage files, replays, the side files and the
// files the command line names. Nothing here waits on a pipe or reads a device that never
// ends: what is not a regular file is refused, with the reason for one log line.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Any file the game reads is refused past this size unless the caller names another
// limit: the largest shipped scene is well under a megabyte.
inline constexpr std::size_t kMaxReadBytes = std::size_t{16} << 20;

// The file's bytes, unchanged; false (and `out` untouched) when it cannot be read, is not
// a regular file (a pipe, a device, a folder) or holds more than `limit` bytes, with the
// reason in `error` in a few words ("is not a regular file").
bool ReadFile(const std::filesystem::path& path, std::string& out, std::size_t limit, std::string& error);
// The same within kMaxReadBytes.
bool ReadFile(const std::filesystem::path& path, std::string& out, std::string& error);

// A file opened for writing, never blocking on the open: a pipe, a socket or a folder in
// its place is refused. Closed with the object.
class OutFile {
 public:
  enum class Mode { Replace, Append };
  // A file the player named (--log, --dump, ...) may be reached through a link and may be
  // a device such as /dev/null; a file the game names for itself (its side files) must be
  // a regular file of that very name, never a link.
  enum class Whose { Player, Game };
  OutFile(const std::filesystem::path& path, Mode mode, Whose whose);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  bool ok() const { return fd_ >= 0 && why_.empty(); }
  // Why the file cannot be written, in a few words; empty while it can.
  const std::string& why() const { return why_; }
  // All of `bytes` or false (and why() says so); nothing is written after a failure.
  bool Write(std::string_view bytes);

 private:
  int fd_ = -1;
  std::string why_;
};

}  // namespace engine
