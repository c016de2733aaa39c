#include "platform/engine/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Opened without blocking (a pipe with no writer would wait for ever), then taken only
// when it is a regular file, or a device when `devices` allows one.
int OpenRegular(const std::filesystem::path& path, int flags, std::string& why, bool devices = false) {
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = errno == ELOOP   ? "is a link, which the game does not write through"
          : errno == ENXIO ? "is not a regular file"
                           : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || (devices && S_ISCHR(st.st_mode)))) {
    close(fd);
    why = "is not a regular file";
    return -1;
  }
  // Only the open had to be kept from blocking.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

bool ReadFile(const std::filesystem::path& path, std::string& out, std::size_t limit, std::string& error) {
  std::string reason;
  const int fd = OpenRegular(path, O_RDONLY, reason);
  const auto refuse = [&](std::string text) {
    error = std::move(text);
    return false;
  };
  if (fd < 0) return refuse(reason);
  std::string read;
  char buffer[1 << 16];
  bool ok = true;
  // Read to the end rather than trusting the size: a file may grow while it is read.
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    read.append(buffer, static_cast<std::size_t>(n));
    if (read.size() > limit) {
      reason = "is larger than " + std::to_string(limit) + " bytes";
      ok = false;
      break;
    }
  }
  close(fd);
  if (!ok) return refuse(reason);
  out = std::move(read);
  return true;
}

bool ReadFile(const std::filesystem::path& path, std::string& out, std::string& error) {
  return ReadFile(path, out, kMaxReadBytes, error);
}

OutFile::OutFile(const std::filesystem::path& path, Mode mode, Whose whose) {
  const bool player = whose == Whose::Player;
  const int flags = O_WRONLY | O_CREAT | (mode == Mode::Append ? O_APPEND : 0) | (player ? 0 : O_NOFOLLOW);
  fd_ = OpenRegular(path, flags, why_, player);
  // Emptied only once it is known to be a file that may be written.
  struct stat st {};
  if (fd_ >= 0 && mode == Mode::Replace && fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd_, 0) != 0)
    why_ = std::strerror(errno);
}

OutFile::~OutFile() {
  if (fd_ >= 0) close(fd_);
}

bool OutFile::Write(std::string_view bytes) {
  if (!ok()) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why_ = n < 0 ? std::strerror(errno) : "takes no more bytes";
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace engine
