#include "app/devices.h"

#include <algorithm>
#include <thread>

#include "app/window_memory.h"
#include "platform/headless/headless_audio.h"

namespace app {

namespace {

constexpr float kHeadlessFrameStep = 1.0f / 60.0f;
// A frame after a long stall (a dragged window, a debugger) counts as this much at most.
constexpr float kLongestFrameStep = 0.1f;
// How often a game in the background looks whether the player is back.
constexpr std::chrono::milliseconds kBackgroundFrame{50};
// The rate a window keeps when nothing set one. A display that waits for its refresh on
// every swap already holds the game there; one that does not (a software renderer, a
// virtual display) would otherwise draw as fast as the processor allows.
constexpr int kDefaultFrameRate = 60;

}  // namespace

Devices::Devices(engine::Engine& e, const GameOptions& options, std::filesystem::path windowMemory)
    : windowMemory_(std::move(windowMemory)) {
  const bool sized = options.width > 0 && options.height > 0;
  engine::sdl::DesktopOptions d;
  if (options.headless) {
    // Headless the screen is the engine's (or --size), fed to no device; a screenshot's
    // offscreen window follows it, and a replay's recorded screen wins over both.
    if (sized) e.input().SetScreenSize(options.width, options.height);
    d.window.width = e.input().screenWidth();
    d.window.height = e.input().screenHeight();
    d.window.offscreen = true;
    d.audio = false;
    d.input = false;
  } else {
    const WindowMemory last = ReadWindowMemory(windowMemory_).value_or(WindowMemory{});
    d.window.width = sized ? options.width : last.width;
    d.window.height = sized ? options.height : last.height;
    d.window.fullscreen = options.fullscreen || (!sized && last.fullscreen);
    d.multisample = 4;                          // smooth edges where a real screen shows them,
    d.multisampleOnCpu = false;                 // unless the processor draws every sample
    d.keepFrame = !options.screenshot.empty();  // only a screenshot reads the frame back
    // A replay brings its input and its screen: the window takes the recorded screen's
    // size, so that every recorded touch lands where it was made.
    d.input = options.replay.empty();
  }
  if (!options.headless || !options.screenshot.empty()) {
    desktop_ = engine::sdl::AddDesktopSystems(e, d);
    if (!desktop_ && !options.headless) {
      engine::Log("Window: none could be opened; --headless runs the game without one");
      ok_ = false;
      return;
    }
  }
  realTime_ = desktop_ && !options.headless;
  if (!realTime_ || !desktop_.audio) e.AddSystem(std::make_shared<engine::headless::HeadlessAudio>());
  last_ = std::chrono::steady_clock::now();
}

float Devices::NextFrameStep(const engine::Engine& e) {
  if (!realTime_) return kHeadlessFrameStep;
  if (desktop_.window->inBackground()) {
    std::this_thread::sleep_for(kBackgroundFrame);
    last_ = std::chrono::steady_clock::now();
    return 0;
  }
  using Seconds = std::chrono::duration<float>;
  const int rate = e.targetFrameRate() > 0 ? e.targetFrameRate() : kDefaultFrameRate;
  std::this_thread::sleep_until(last_ +
                                std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(1.0f / rate)));
  auto now = std::chrono::steady_clock::now();
  float step = std::min(Seconds(now - last_).count(), kLongestFrameStep);
  last_ = now;
  return step;
}

std::optional<engine::DesktopBox> Devices::windowPlace() const {
  if (!realTime_ || !desktop_.window) return std::nullopt;
  return desktop_.window->desktopPlace();
}

void Devices::RememberWindow() const {
  // Only the player's own window: one that took a replay's screen keeps nothing.
  if (!realTime_ || !desktop_.input) return;
  WindowMemory m;
  desktop_.window->windowedSize(m.width, m.height);
  m.fullscreen = desktop_.window->fullscreen();
  WriteWindowMemory(windowMemory_, m);
}

bool Devices::SaveScreenshot(const std::string& path) const {
  if (!desktop_) {
    engine::Log("Screenshot: nothing was drawn (no window or offscreen surface); " + engine::EscapeForLog(path) +
                " not written");
    return false;
  }
  return desktop_.renderer->SavePng(path);
}

}  // namespace app
