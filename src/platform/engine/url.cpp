/*
 * Checks a URL, then hands it to the installed opener or, if none is set, to a spawned xdg-open
 * process.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/engine.h"

extern char** environ;

namespace engine {

namespace {

// A function-local static is built on first use, so an opener can be set even during static
// initialisation.
std::function<bool(std::string_view)>& Opener() {
  static std::function<bool(std::string_view)> opener;
  return opener;
}

bool SpawnBrowser(std::string_view url) {
  // argv needs a writable, null-terminated string, which a string_view does not promise.
  std::string arg(url);
  char program[] = "xdg-open";
  char* argv[] = {program, arg.data(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
    Log("OpenURL: could not start xdg-open");
    return false;
  }
  // Reap the child so it does not linger as a zombie.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace

bool IsWebURL(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;  // no host
  // Unsigned, so UTF-8 bytes from 0x80 up do not turn negative and count as control characters.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

void SetUrlOpener(std::function<bool(std::string_view)> opener) { Opener() = std::move(opener); }

bool OpenURL(std::string_view url) {
  if (!IsWebURL(url)) {
    Log("OpenURL: refused " + EscapeForLog(url));
    return false;
  }
  if (auto& opener = Opener()) return opener(url);
  return SpawnBrowser(url);
}

}  // namespace engine
