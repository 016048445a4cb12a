// Operations that meet a failed allocation part-way, run with their first,
// second, ... allocation failing until they complete: each must leave its
// objects usable and as they were; the sanitizer build also sees any block
// such a failure leaks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "failing_allocation.h"
#include "platform/classes.h"
#include "platform/codepage.h"
#include "platform/streams.h"

namespace {

using namespace platform;

// Runs `attempt` with its n-th allocation failing, n = 1, 2, ..., and
// `afterFailure` after each failure, until an attempt completes; returns how
// many attempts failed. `prepare` runs before each attempt, with no failure.
template <class Prepare, class Attempt, class AfterFailure>
int RunWithEachAllocationFailing(Prepare prepare, Attempt attempt, AfterFailure afterFailure) {
  for (long n = 1;; ++n) {
    prepare();
    try {
      platform_test::TFailingAllocation failing(n);
      attempt();
      return static_cast<int>(n - 1);
    } catch (const std::bad_alloc&) {
    }
    afterFailure();
  }
}

// The first conversion after a change of code page sets up the thread's
// converters; a failure there must not leave them half set up (they kept the
// former code page's shortcut for ASCII, which UTF-7 does not take).
TEST(AllocationFailure, CodePageSetUpIsRedoneAfterAFailure) {
  const std::string saved = AnsiCodePage();
  const std::string utf7 = "a+-b+AD0-c";  // "a+b=c": UTF-7 escapes both signs
  const int failures = RunWithEachAllocationFailing(
      [] {
        SetAnsiCodePage("ISO-8859-1");  // ASCII passes through unchanged
        (void)UnicodeToAnsi(u"x");
        SetAnsiCodePage("UTF-7");
      },
      [&] { EXPECT_EQ(UnicodeToAnsi(u"a+b=c"), utf7); },
      [&] { EXPECT_EQ(UnicodeToAnsi(u"a+b=c"), utf7); });
  EXPECT_GT(failures, 0);
  SetAnsiCodePage(saved);
}

TEST(AllocationFailure, CollectionAddKeepsNoHalfMadeItem) {
  TCollection items(TypeOf<TCollectionItem>());
  int added = 0;
  const int failures = RunWithEachAllocationFailing(
      [] {},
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
  const int failures = RunWithEachAllocationFailing([] {}, [] { SaveBytesToFile(u"f.txt", "new", 3); },
                                                    [&] {
                                                      EXPECT_EQ(content(), "old");
                                                      EXPECT_EQ(std::distance(fs::directory_iterator("."), {}), 1);
                                                    });
  EXPECT_GT(failures, 0);
  EXPECT_EQ(content(), "new");
  fs::current_path(saved);
}

}  // namespace
