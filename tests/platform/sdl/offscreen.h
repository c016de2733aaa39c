// An engine that draws into an offscreen window of a given size, for tests that look at
// pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/sdl/desktop.h"

namespace test {

struct Pixel {
  // Channel values run from 0 to 255, widened from the bytes read back so tests can compare and
  // subtract them as plain ints.
  int r, g, b, a;
};

class OffscreenScene {
 public:
  OffscreenScene(int width, int height, bool gles = false, int multisample = 0, bool multisampleOnCpu = true,
                 bool changedPartsOnly = true) {
    engine::RegisterRenderComponents();
    engine::sdl::DesktopOptions options;
    options.window.width = width;
    options.window.height = height;
    options.window.offscreen = true;
    options.window.gles = gles;
    options.multisample = multisample;
    options.multisampleOnCpu = multisampleOnCpu;
    options.changedPartsOnly = changedPartsOnly;
    options.audio = false;
    desktop_ = engine::sdl::AddDesktopSystems(engine_, options);
  }
  ~OffscreenScene() {
    // Both lists are reached through free functions and outlive the scene, so anything left in
    // them would be drawn by the next test's scene.
    engine::draw::UiDrawList().Clear();
    engine::draw::UiBackgroundList().Clear();
  }

  // Assert this before calling renderer(), Render() or At(), which dereference the renderer
  // unchecked.
  bool ok() const { return bool(desktop_); }
  engine::Engine& engine() { return engine_; }
  engine::sdl::GlRenderer& renderer() { return *desktop_.renderer; }
  engine::sdl::Desktop& desktop() { return desktop_; }

  engine::Camera& AddCamera(engine::Vector3 position, engine::Vector3 euler = {}, float fov = 60) {
    engine::GameObject& go = engine_.CreateObject("Main Camera");
    go.transform().SetPosition(position);
    go.transform().SetLocalEulerAngles(euler);
    auto& cam = go.AddComponent<engine::Camera>();
    cam.fieldOfView = fov;
    // Every camera added is marked main; a test that stacks several sets depth, clearColor and
    // cullingMask itself.
    cam.isMain = true;
    cam.backgroundColor = engine::Color::Black();
    return cam;
  }

  // Runs one frame and keeps its pixels.
  void Render() {
    engine_.Frame(1.0f / 60);
    pixels_ = desktop_.renderer->ReadPixels();
  }

  // (x, y) in screen pixels, origin bottom-left, as the game measures them.
  Pixel At(int x, int y) const {
    int w = desktop_.renderer->width(), h = desktop_.renderer->height();
    // Rows are stored top first, four bytes a pixel, so y is flipped: in a 320x240 window (0, 0)
    // is row 239, byte 305920. Needs an earlier Render() and a point inside the window.
    std::size_t i = (static_cast<std::size_t>(h - 1 - y) * w + x) * 4;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2], pixels_[i + 3]};
  }
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  // Declared before desktop_, which is set up on it, and so destroyed after it.
  engine::Engine engine_;
  engine::sdl::Desktop desktop_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace test
