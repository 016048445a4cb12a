// Operations that meet a failed allocation part-way. Each runs with its
// first, second, ... allocation failing until it completes, and must leave
// its objects usable and as they were; the sanitizer build also sees every
// block that such a failure would leak or leave in use after freeing it.
// This program replaces the global operator new so that a test can make the
// n-th allocation of its thread fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <utility>

#include "platform/classes.h"
#include "platform/codepage.h"
#include "platform/streams.h"

namespace {

thread_local long tAllocationsBeforeFailure = 0;  // 0: none fails

bool FailThisAllocation() { return tAllocationsBeforeFailure > 0 && --tAllocationsBeforeFailure == 0; }

}  // namespace

// The replacements free what they took from malloc; GCC sees only the
// operator names and would call them mismatched.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (FailThisAllocation()) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, std::align_val_t align) {
  if (FailThisAllocation()) throw std::bad_alloc();
  const auto alignment = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

using namespace platform;

// Runs `prepare` with no allocation failing.
template <class Prepare>
void WithoutFailures(Prepare prepare) {
  const long armed = std::exchange(tAllocationsBeforeFailure, 0);
  prepare();
  tAllocationsBeforeFailure = armed;
}

// Runs `attempt` with its n-th allocation failing, n = 1, 2, ..., and
// `afterFailure` after each failure, until an attempt completes; returns how
// many attempts failed.
template <class Attempt, class AfterFailure>
int RunWithEachAllocationFailing(Attempt attempt, AfterFailure afterFailure) {
  for (int n = 1;; ++n) {
    tAllocationsBeforeFailure = n;
    try {
      attempt();
      tAllocationsBeforeFailure = 0;
      return n - 1;
    } catch (const std::bad_alloc&) {
      tAllocationsBeforeFailure = 0;
      afterFailure();
    }
  }
}

// The first conversion after a change of code page sets up the thread's
// converters; a failure there must not leave them half set up (they kept the
// former code page's shortcut for ASCII, which UTF-7 does not take).
TEST(AllocationFailure, CodePageSetUpIsRedoneAfterAFailure) {
  const std::string saved = AnsiCodePage();
  const std::string utf7 = "a+-b+AD0-c";  // "a+b=c": UTF-7 escapes both signs
  const int failures = RunWithEachAllocationFailing(
      [&] {
        WithoutFailures([] {
          SetAnsiCodePage("ISO-8859-1");  // ASCII passes through unchanged
          (void)UnicodeToAnsi(u"x");
          SetAnsiCodePage("UTF-7");
        });
        EXPECT_EQ(UnicodeToAnsi(u"a+b=c"), utf7);
      },
      [&] { EXPECT_EQ(UnicodeToAnsi(u"a+b=c"), utf7); });
  EXPECT_GT(failures, 0);
  SetAnsiCodePage(saved);
}

TEST(AllocationFailure, CollectionAddKeepsNoHalfMadeItem) {
  TCollection items(TypeOf<TCollectionItem>());
  int added = 0;
  const int failures = RunWithEachAllocationFailing(
      [&] {
        for (; added < 5; ++added) items.Add();
      },
      [&] { EXPECT_EQ(items.Count(), added); });
  EXPECT_GT(failures, 0);
  EXPECT_EQ(items.Count(), 5);
}

// A save under a relative name that meets a failure leaves the old file
// whole, no temporary file beside it, and nothing allocated.
TEST(AllocationFailure, SaveBytesToFileKeepsTheOldFile) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(VOZAZ_TEST_OUTPUT_DIR) / "allocation_save";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path saved = fs::current_path();
  fs::current_path(folder);
  SaveBytesToFile(u"f.txt", "old", 3);
  auto content = [] {
    std::ifstream in("f.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const int failures = RunWithEachAllocationFailing([] { SaveBytesToFile(u"f.txt", "new", 3); },
                                                    [&] {
                                                      EXPECT_EQ(content(), "old");
                                                      EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);
                                                    });
  EXPECT_GT(failures, 0);
  EXPECT_EQ(content(), "new");
  fs::current_path(saved);
}

}  // namespace
