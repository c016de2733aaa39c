// The bounding boxes of every collider, one array per coordinate, so that finding those a
// query's box overlaps tests several colliders per instruction. Every query starts here;
// with the few dozen colliders of a stage this beats any tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/bullet/shape_geometry.h"

namespace engine::bullet {

class BoundsTable {
 public:
  std::size_t size() const { return minX_.size(); }
  void Clear() {
    for (auto* column : {&minX_, &minY_, &minZ_, &maxX_, &maxY_, &maxZ_}) column->clear();
  }
  void Add(const Aabb& b) {
    minX_.push_back(b.min.x);
    minY_.push_back(b.min.y);
    minZ_.push_back(b.min.z);
    maxX_.push_back(b.max.x);
    maxY_.push_back(b.max.y);
    maxZ_.push_back(b.max.z);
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
    const std::size_t n = size();
    for (std::size_t base = 0; base < n; base += kChunk) {
      const std::size_t count = std::min(kChunk, n - base);
      std::uint8_t hit[kChunk];
      for (std::size_t j = 0; j < count; ++j) {
        const std::size_t i = base + j;
        hit[j] = (minX_[i] <= q.max.x) & (q.min.x <= maxX_[i]) & (minY_[i] <= q.max.y) & (q.min.y <= maxY_[i]) &
                 (minZ_[i] <= q.max.z) & (q.min.z <= maxZ_[i]);
      }
      for (std::size_t j = 0; j < count; ++j)
        if (hit[j]) visit(base + j);
    }
  }

 private:
  std::vector<float> minX_, minY_, minZ_, maxX_, maxY_, maxZ_;
};

}  // namespace engine::bullet
