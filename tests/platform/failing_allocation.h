// Makes one allocation fail, to show what a call leaves behind when memory
// runs out part way. The test program's operator new (failing_allocation.cpp)
// counts allocations while a TFailingAllocation lives.
#pragma once

namespace platform_test {

class TFailingAllocation {
 public:
  // The n-th allocation from here on throws std::bad_alloc; the others,
  // before and after, succeed.
  explicit TFailingAllocation(long n = 1);
  ~TFailingAllocation();
  TFailingAllocation(const TFailingAllocation&) = delete;
  TFailingAllocation& operator=(const TFailingAllocation&) = delete;
};

}  // namespace platform_test
