// Replaces the global operator new and delete for the whole bench binary, and routes
// Bullet's own allocations (which go to malloc, not operator new) through the same count.
// The counts are per thread, so benchmarks that run on many cores do not fight over them.
#include "allocation_counter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bench::AllocationCount tCount;

void Note(std::size_t size) {
  ++tCount.allocations;
  tCount.bytes += static_cast<std::int64_t>(size);
}

void* Allocate(std::size_t size) {
  Note(size);
  // malloc(0) may return null; operator new must not.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::size_t alignment) {
  Note(size);
  // aligned_alloc wants a size that is a multiple of the alignment.
  const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
  if (void* p = std::aligned_alloc(alignment, rounded ? rounded : alignment)) return p;
  throw std::bad_alloc();
}

void* BulletAllocate(std::size_t size) {
  Note(size);
  return std::malloc(size);
}

// Installed before main, so that nothing Bullet allocates is freed by a different hook.
const bool kBulletCounted = [] {
  btAlignedAllocSetCustom(BulletAllocate, std::free);
  return true;
}();

}  // namespace

namespace bench {

AllocationCount AllocationsSoFar() { return tCount; }

}  // namespace bench

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return AllocateAligned(size, static_cast<std::size_t>(alignment));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
