#include "platform/sdl/frame_damage.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace engine::sdl {

namespace {

// Boxes that overlap or touch become one: drawing a shared edge twice would cost more
// than the pixels between them.
bool Touch(const PixelBox& a, const PixelBox& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

void Merge(std::vector<PixelBox>& parts) {
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < parts.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        if (!Touch(parts[i], parts[j])) continue;
        parts[i] = Union(parts[i], parts[j]);
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
        break;
      }
    }
  }
}

}  // namespace

bool FrameDamage::Same(const Item& now, const std::vector<float>& values, const Item& before) const {
  if (now.scene != before.scene) return false;
  if (!now.scene) return now.command == before.command && now.pictureVersion == before.pictureVersion;
  // Compared bit for bit: a value that is not a number still draws as it did.
  return now.box == before.box && now.count == before.count &&
         std::equal(values.begin() + static_cast<std::ptrdiff_t>(now.first),
                    values.begin() + static_cast<std::ptrdiff_t>(now.first + now.count),
                    lastValues_.begin() + static_cast<std::ptrdiff_t>(before.first), [](float a, float b) {
                      return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
                    });
}

std::vector<PixelBox> FrameDamage::Next(std::vector<Item> items, const std::vector<float>& values, int width,
                                        int height, bool whole, const Bounds& bounds) {
  const PixelBox frame{0, 0, width, height};
  whole = whole || !known_ || width != width_ || height != height_;
  std::vector<PixelBox> parts;
  if (!whole) {
    auto add = [&](PixelBox box) {
      box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, width), std::min(box.y1, height)};
      if (!box.empty()) parts.push_back(box);
    };
    // A pixel looks as it did when the same items, in the same places of the order, cover
    // it: so only where an item differs from the one it replaces can a pixel change. The
    // frame's size is the last one's, so the old item is measured as it was drawn.
    for (std::size_t i = 0; i < std::max(items.size(), last_.size()); ++i) {
      const bool now = i < items.size(), before = i < last_.size();
      if (now && before && Same(items[i], values, last_[i])) continue;
      if (before) add(last_[i].scene ? last_[i].box : bounds(last_[i].command));
      if (now) add(items[i].scene ? items[i].box : bounds(items[i].command));
    }
    Merge(parts);
    long long covered = 0;
    for (const PixelBox& p : parts) covered += p.area();
    whole = parts.size() > kMostParts || 2 * covered > frame.area();
  }
  last_ = std::move(items);
  lastValues_.assign(values.begin(), values.end());
  width_ = width;
  height_ = height;
  known_ = true;
  if (whole) return {frame};
  return parts;
}

}  // namespace engine::sdl
