// Which parts of a frame changed since the one before, told from what each frame draws.
// A frame drawn over the last one's pixels needs only those parts drawn again: a software
// renderer shades every pixel it covers, so a menu whose only motion is a few drifting
// circles then costs the circles instead of the whole screen.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/draw2d.h"

namespace engine::sdl {

// A rectangle of pixels: [x0, x1) x [y0, y1), rows counted from the bottom as GL does.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const { return empty() ? 0 : static_cast<long long>(width()) * height(); }
  bool operator==(const PixelBox&) const = default;
};

class FrameDamage {
 public:
  // One thing a frame draws, in drawing order: a UI command, or a draw of the 3D scene.
  struct Item {
    engine::draw::DrawList::Command command;
    std::uint64_t pictureVersion = 0;  // a picture replaced under the same id draws anew
    // A draw of the 3D scene (its command unused): everything the draw reads, as the range
    // [first, first + count) of the frame's values, and every pixel it may touch.
    bool scene = false;
    std::size_t first = 0, count = 0;
    PixelBox box;
  };
  // Every pixel a command may touch, at the frame's size.
  using Bounds = std::function<PixelBox(const engine::draw::DrawList::Command&)>;

  // The parts of this `width` x `height` frame that must be drawn again: around every item
  // that differs from the one in its place last frame, where it was and where it is (only
  // those UI commands are measured, by `bounds`; a scene draw brings its box). `values`
  // holds what the scene draws read. Nothing changed: no parts. The whole frame, as one
  // part, on the first frame, after a change of size, when `whole` (something the items do
  // not describe has changed: a 3D view, the cameras' clearing), and when the parts would
  // cover most of the frame anyway.
  std::vector<PixelBox> Next(std::vector<Item> items, const std::vector<float>& values, int width, int height,
                             bool whole, const Bounds& bounds);
  // Forgets the last frame: the next one is drawn whole.
  void Forget() { known_ = false; }

  // More separate parts than this are drawn as the whole frame: each part is one more pass
  // over everything the frame draws.
  static constexpr std::size_t kMostParts = 12;

 private:
  bool Same(const Item& now, const std::vector<float>& values, const Item& before) const;

  std::vector<Item> last_;
  std::vector<float> lastValues_;
  int width_ = 0, height_ = 0;
  bool known_ = false;
};

}  // namespace engine::sdl
