// The devices the game runs on. In a window: the SDL window with its renderer, input and
// sound, frames following the clock, the window's size and fullscreen choice remembered
// from the last run, and time standing still while the player is in another window.
// Headless: no window and no sound device, frames of a fixed 1/60 s; a screenshot then
// renders through SDL's offscreen driver.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/options.h"
#include "platform/engine.h"
#include "platform/sdl/desktop.h"

namespace app {

class Devices {
 public:
  // Adds the devices' systems to the engine. A window opens as `windowMemory` remembers it,
  // unless the options give a size or ask for fullscreen.
  Devices(engine::Engine& e, const GameOptions& options, std::filesystem::path windowMemory);
  // False when the game wanted a window and none could be opened (the log says why).
  bool ok() const { return ok_; }

  // Seconds the next frame stands for: the fixed step when headless, else the time since
  // the last call, after waiting out the engine's target frame rate (60 when none is set).
  // While the window is in the background (minimised or without the focus) 0, after a short
  // wait: the game's time stands still and the machine is left alone, but the frames still
  // take the window's events, so the game wakes when the player comes back.
  float NextFrameStep(const engine::Engine& e);
  // Keeps the window's size and fullscreen choice for the next run (not after a replay,
  // whose window had the recorded screen's size).
  void RememberWindow() const;
  // Where the game's window is on the desktop; nothing when headless.
  std::optional<engine::DesktopBox> windowPlace() const;
  // Writes the last frame drawn; false (with a log line) when there is none to write.
  bool SaveScreenshot(const std::string& path) const;

 private:
  engine::sdl::Desktop desktop_;
  std::filesystem::path windowMemory_;
  bool realTime_ = false;
  bool ok_ = true;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace app
