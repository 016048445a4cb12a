#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gAllocationsToFailure{0};  // 0: none is to fail

}  // namespace

namespace platform_test {

TFailingAllocation::TFailingAllocation(long n) { gAllocationsToFailure.store(n); }

TFailingAllocation::~TFailingAllocation() { gAllocationsToFailure.store(0); }

}  // namespace platform_test

// The program's allocation functions; the array and nothrow forms call these.
void* operator new(std::size_t size) {
  if (gAllocationsToFailure.load(std::memory_order_relaxed) > 0 && gAllocationsToFailure.fetch_sub(1) == 1) {
    throw std::bad_alloc();
  }
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
