#include "shot.h"

#include <filesystem>

#include "app/game.h"
#include "app/options.h"
#include "attempt.h"

namespace stagetool {

namespace {
// The stage is up and its hint has faded in well before this; no ball has moved.
constexpr long kShotFrame = 90;
}  // namespace

int TakeShot(int stage, const std::string& assetDir, const std::string& outPng) {
  app::GameOptions options;
  options.headless = true;
  options.noJava = true;
  options.noWebview = true;
  options.assets = assetDir;
  options.play = stage;
  options.frames = kShotFrame;
  options.width = kScreenWidth;
  options.height = kScreenHeight;
  options.screenshot = outPng;
  int status = app::RunGame(options);
  if (status == 0 && !std::filesystem::exists(outPng)) return 1;
  return status;
}

}  // namespace stagetool
