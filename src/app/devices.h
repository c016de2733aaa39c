// The devices the game runs on. In a window: the SDL window with its renderer, input and
// sound, frames following the clock. Headless: no window and no sound device, frames of a
// fixed 1/60 s; a screenshot then renders through SDL's offscreen driver.
#pragma once

#include <chrono>
#include <memory>

#include "app/options.h"
#include "platform/engine.h"
#include "platform/sdl/desktop.h"

namespace app {

class Devices {
 public:
  // Adds the devices' systems to the engine.
  Devices(engine::Engine& e, const GameOptions& options);
  // False when the game wanted a window and none could be opened (the log says why).
  bool ok() const { return ok_; }

  // Seconds the next frame stands for: the fixed step when headless, else the time since
  // the last call, after waiting out the engine's target frame rate (60 when none is set).
  float NextFrameStep(const engine::Engine& e);
  // Writes the last frame drawn; false (with a log line) when there is none to write.
  bool SaveScreenshot(const std::string& path) const;

 private:
  sdl::Desktop desktop_;
  bool realTime_ = false;
  bool ok_ = true;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace app
