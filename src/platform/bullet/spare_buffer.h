// Scratch vectors that keep their storage from one step to the next. A SpareBuffer takes
// this thread's spare vector of its element type and gives it back emptied, so the steps
// of a steady flight allocate nothing. It outlives the world, so handlers may tear the
// world down while one is in use; a nested use finds the spare taken and starts empty.
#pragma once

#include <utility>
#include <vector>

namespace engine::bullet {

template <class T>
class SpareBuffer {
 public:
  SpareBuffer() : items_(std::move(Spare())) { items_.clear(); }
  ~SpareBuffer() {
    items_.clear();
    Spare() = std::move(items_);
  }
  SpareBuffer(const SpareBuffer&) = delete;
  SpareBuffer& operator=(const SpareBuffer&) = delete;

  std::vector<T>& operator*() { return items_; }
  std::vector<T>* operator->() { return &items_; }

 private:
  static std::vector<T>& Spare() {
    thread_local std::vector<T> spare;
    return spare;
  }
  std::vector<T> items_;
};

}  // namespace engine::bullet
