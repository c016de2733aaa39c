// The bounding boxes of every collider, one array per coordinate, so that finding those a
// query's box overlaps tests several colliders per instruction. Every query starts here.
// With the few dozen colliders of a stage a pass over all of them beats any tree; from
// kGridFrom boxes on, a grid of square cells across x and y also lists the boxes in each
// cell, and a query tests only those in the cells its box covers.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

#include "platform/bullet/shape_geometry.h"

namespace engine::bullet {

class BoundsTable {
 public:
  // Fewer boxes are always scanned whole.
  static constexpr std::size_t kGridFrom = 128;

  std::size_t size() const { return count_; }
  void Clear() {
    for (auto* column : Columns()) column->clear();
    count_ = 0;
    grid_.Drop();
  }
  void Add(const Aabb& b) {
    // The columns grow eight at a time, the spare rows holding boxes that nothing
    // overlaps (every comparison with NaN fails, even with an endless query), so a
    // query always tests whole words of eight.
    if (count_ == minX_.size())
      for (auto* column : Columns()) column->resize(count_ + kWord, std::numeric_limits<float>::quiet_NaN());
    const std::size_t i = count_++;
    Write(i, b);
    grid_.Drop();  // made again by the next query
  }
  void Set(std::size_t i, const Aabb& b) {
    if (grid_.built) {
      const CellSpan before = grid_.Span(Read(i)), after = grid_.Span(b);
      if (!(before == after)) {
        grid_.Remove(before, static_cast<std::uint32_t>(i));
        grid_.Insert(after, static_cast<std::uint32_t>(i));
      }
    }
    Write(i, b);
  }

  // Calls visit(i) for every box overlapping `q`, in index order.
  template <class Visit>
  void ForEachOverlapping(const Aabb& q, Visit&& visit) const {
    if (count_ >= kGridFrom) {
      if (!grid_.built) grid_.Build(*this);
      const CellSpan span = grid_.Span(q);
      if (!span.wide && span.Cells() <= kMostCellsAQueryReads) {
        std::vector<std::uint32_t>& found = grid_.found;
        found.assign(grid_.wide.begin(), grid_.wide.end());
        for (std::int64_t y = span.y0; y <= span.y1; ++y)
          for (std::int64_t x = span.x0; x <= span.x1; ++x)
            if (auto it = grid_.cells.find(Grid::Key(x, y)); it != grid_.cells.end())
              found.insert(found.end(), it->second.begin(), it->second.end());
        // A box in several cells is listed in each; the visits are in index order.
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::uint32_t i : found)
          if (Overlaps(i, q)) visit(static_cast<std::size_t>(i));
        return;
      }
    }
    ScanAll(q, visit);
  }

 private:
  static constexpr std::size_t kWord = sizeof(std::uint64_t);
  // A query whose box covers more cells than this reads every box instead: past it, the
  // lists of cells cost more than the pass.
  static constexpr double kMostCellsAQueryReads = 64;
  // A box over more cells than this (a wall along the whole stage) is not listed in cells
  // but tested by every query.
  static constexpr double kMostCellsABoxTakes = 16;
  // Cells are never smaller, so that a cell number stays within 32 bits.
  static constexpr float kSmallestCell = 1e-3f;

  // The cells a box covers, inclusive; `wide` when it covers too many to list (or has no
  // finite bounds).
  struct CellSpan {
    std::int64_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool wide = false;
    double Cells() const { return (double(x1) - double(x0) + 1) * (double(y1) - double(y0) + 1); }
    bool operator==(const CellSpan&) const = default;
  };

  struct Grid {
    bool built = false;
    float cell = 1;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    std::vector<std::uint32_t> wide;   // boxes in no cell, tested by every query
    std::vector<std::uint32_t> found;  // a query's candidates, kept so queries allocate nothing

    static std::uint64_t Key(std::int64_t x, std::int64_t y) {
      return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
    }
    void Drop() {
      built = false;
      cells.clear();
      wide.clear();
    }
    CellSpan Span(const Aabb& b) const {
      CellSpan s;
      // Far beyond any stage, and every cell number fits in 32 bits.
      constexpr float kReach = 1e6f;
      if (!(b.min.x >= -kReach && b.max.x <= kReach && b.min.y >= -kReach && b.max.y <= kReach)) {
        s.wide = true;
        return s;
      }
      s.x0 = static_cast<std::int64_t>(std::floor(b.min.x / cell));
      s.y0 = static_cast<std::int64_t>(std::floor(b.min.y / cell));
      s.x1 = static_cast<std::int64_t>(std::floor(b.max.x / cell));
      s.y1 = static_cast<std::int64_t>(std::floor(b.max.y / cell));
      s.wide = s.x1 < s.x0 || s.y1 < s.y0 || s.Cells() > kMostCellsABoxTakes;
      return s;
    }
    void Insert(const CellSpan& s, std::uint32_t i) {
      if (s.wide) {
        wide.insert(std::lower_bound(wide.begin(), wide.end(), i), i);
        return;
      }
      for (std::int64_t y = s.y0; y <= s.y1; ++y)
        for (std::int64_t x = s.x0; x <= s.x1; ++x) cells[Key(x, y)].push_back(i);
    }
    void Remove(const CellSpan& s, std::uint32_t i) {
      if (s.wide) {
        std::erase(wide, i);
        return;
      }
      for (std::int64_t y = s.y0; y <= s.y1; ++y)
        for (std::int64_t x = s.x0; x <= s.x1; ++x)
          if (auto it = cells.find(Key(x, y)); it != cells.end()) std::erase(it->second, i);
    }
    void Build(const BoundsTable& t) {
      Drop();
      // Cells twice as wide as the middle box is wide or high: most boxes take one to four
      // of them, whatever a few walls along the whole stage measure.
      std::vector<float> extents;
      extents.reserve(t.count_);
      for (std::size_t i = 0; i < t.count_; ++i) {
        const Aabb b = t.Read(i);
        const float e = std::max(b.max.x - b.min.x, b.max.y - b.min.y);
        if (std::isfinite(e) && e > 0) extents.push_back(e);
      }
      cell = 1;
      if (!extents.empty()) {
        auto middle = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
        std::nth_element(extents.begin(), middle, extents.end());
        cell = std::max(2 * *middle, kSmallestCell);
      }
      for (std::size_t i = 0; i < t.count_; ++i) Insert(Span(t.Read(i)), static_cast<std::uint32_t>(i));
      built = true;
    }
  };

  template <class Visit>
  void ScanAll(const Aabb& q, Visit&& visit) const {
    constexpr std::size_t kChunk = 64;
    const std::size_t rows = minX_.size();  // a multiple of kWord
    for (std::size_t base = 0; base < rows; base += kChunk) {
      const std::size_t count = std::min(kChunk, rows - base);
      alignas(16) std::uint8_t hit[kChunk];
      for (std::size_t j = 0; j < count; ++j) hit[j] = Overlaps(base + j, q);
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

  std::uint8_t Overlaps(std::size_t i, const Aabb& q) const {
    return Below(minX_[i], q.max.x) & Below(q.min.x, maxX_[i]) & Below(minY_[i], q.max.y) & Below(q.min.y, maxY_[i]) &
           Below(minZ_[i], q.max.z) & Below(q.min.z, maxZ_[i]);
  }
  Aabb Read(std::size_t i) const { return {{minX_[i], minY_[i], minZ_[i]}, {maxX_[i], maxY_[i], maxZ_[i]}}; }
  void Write(std::size_t i, const Aabb& b) {
    minX_[i] = b.min.x;
    minY_[i] = b.min.y;
    minZ_[i] = b.min.z;
    maxX_[i] = b.max.x;
    maxY_[i] = b.max.y;
    maxZ_[i] = b.max.z;
  }
  // One overlap test as 0 or 1, so six of them are combined with `&` and no branch.
  static std::uint8_t Below(float low, float high) { return low <= high; }
  std::array<std::vector<float>*, 6> Columns() { return {&minX_, &minY_, &minZ_, &maxX_, &maxY_, &maxZ_}; }

  std::vector<float> minX_, minY_, minZ_, maxX_, maxY_, maxZ_;
  std::size_t count_ = 0;
  // Made at the first query after boxes were added, kept up to date by Set.
  mutable Grid grid_;
};

}  // namespace engine::bullet
