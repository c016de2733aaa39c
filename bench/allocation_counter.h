// Heap allocations made by this thread, counted by the bench binary's own global operator
// new and by Bullet's allocator hooks: a benchmark takes a count before and after the work
// it measures.
#pragma once

#include <cstdint>

namespace bench {

struct AllocationCount {
  std::int64_t allocations = 0;
  std::int64_t bytes = 0;
};

// What this thread has allocated so far.
AllocationCount AllocationsSoFar();

}  // namespace bench
