#include "shot.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "attempt.h"
#include "stage_names.h"

extern char** environ;

namespace stagetool {

namespace {
// The stage is up and its hint has faded in well before this; no ball has moved.
constexpr long kShotFrame = 90;
}  // namespace

int TakeShot(int stage, const std::string& assetDir, const std::string& outPng) {
  return TakeShot(stage, assetDir, outPng, kScreenWidth, kScreenHeight, "");
}

int TakeShot(int stage, const std::string& assetDir, const std::string& outPng, int width, int height,
             const std::string& dumpJson) {
  // Without its file the game would show the title in the stage's place.
  if (const std::string file = StagePath(assetDir, stage); !std::filesystem::exists(file)) {
    std::fprintf(stderr, "shot: there is no %s\n", file.c_str());
    return 1;
  }
  // The game itself draws the picture, in a process of its own: the tool then links none
  // of the window and drawing libraries, and its solver's workers fork cheaply.
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::vector<std::string> args = {TWINORBS_GAME_BINARY,
                                   "--headless",
                                   "--no-java",
                                   "--no-webview",
                                   "--assets",
                                   assetDir,
                                   "--play",
                                   std::to_string(stage),
                                   "--frames",
                                   std::to_string(kShotFrame),
                                   "--size",
                                   size,
                                   "--screenshot",
                                   outPng};
  if (!dumpJson.empty()) args.insert(args.end(), {"--dump", dumpJson});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (int err = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ); err != 0) {
    std::fprintf(stderr, "shot: cannot start the game %s: %s\n", argv[0], std::strerror(err));
    return 1;
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 1;
  if (WEXITSTATUS(status) == 0 && !std::filesystem::exists(outPng)) return 1;
  return WEXITSTATUS(status);
}

}  // namespace stagetool
