// The bounding boxes of every collider, one array per coordinate, so that finding those a
// query's box overlaps tests several colliders per instruction. Every query starts here;
// with the few dozen colliders of a stage this beats any tree.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/bullet/shape_geometry.h"

namespace engine::bullet {

class BoundsTable {
 public:
  std::size_t size() const { return count_; }
  void Clear() {
    for (auto* column : Columns()) column->clear();
    count_ = 0;
  }
  void Add(const Aabb& b) {
    // The columns grow eight at a time, the spare rows holding boxes that nothing
    // overlaps (every comparison with NaN fails, even with an endless query), so a
    // query always tests whole words of eight.
    if (count_ == minX_.size())
      for (auto* column : Columns()) column->resize(count_ + kWord, std::numeric_limits<float>::quiet_NaN());
    Set(count_++, b);
  }
  void Set(std::size_t i, const Aabb& b) {
    minX_[i] = b.min.x;
    minY_[i] = b.min.y;
    minZ_[i] = b.min.z;
    maxX_[i] = b.max.x;
    maxY_[i] = b.max.y;
    maxZ_[i] = b.max.z;
  }

  // Calls visit(i) for every box overlapping `q`, in index order.
  template <class Visit>
  void ForEachOverlapping(const Aabb& q, Visit&& visit) const {
    constexpr std::size_t kChunk = 64;
    const std::size_t rows = minX_.size();  // a multiple of kWord
    for (std::size_t base = 0; base < rows; base += kChunk) {
      const std::size_t count = std::min(kChunk, rows - base);
      alignas(16) std::uint8_t hit[kChunk];
      for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = base + j;
        hit[j] = Below(minX_[i], q.max.x) & Below(q.min.x, maxX_[i]) & Below(minY_[i], q.max.y) &
                 Below(q.min.y, maxY_[i]) & Below(minZ_[i], q.max.z) & Below(q.min.z, maxZ_[i]);
      }
      // Most boxes miss: eight flags are looked at in one word, and only the set ones
      // are visited (byte j of the word is flag j on a little-endian machine).
      static_assert(std::endian::native == std::endian::little);
      for (std::size_t word = 0; word < count; word += kWord) {
        std::uint64_t flags;
        std::memcpy(&flags, hit + word, kWord);
        while (flags) {
          visit(base + word + static_cast<std::size_t>(std::countr_zero(flags) / 8));
          flags &= flags - 1;
        }
      }
    }
  }

 private:
  static constexpr std::size_t kWord = sizeof(std::uint64_t);
  // One overlap test as 0 or 1, so six of them are combined with `&` and no branch.
  static std::uint8_t Below(float low, float high) { return low <= high; }
  std::array<std::vector<float>*, 6> Columns() { return {&minX_, &minY_, &minZ_, &maxX_, &maxY_, &maxZ_}; }

  std::vector<float> minX_, minY_, minZ_, maxX_, maxY_, maxZ_;
  std::size_t count_ = 0;
};

}  // namespace engine::bullet
