// Helpers shared by the parser tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "json/vozaz.h"
#include "platform/utf.h"

namespace vozaz::testing {

// A readable page followed by one the process may not read: a text placed to
// end at End() turns any read past it into a fault.
class GuardedPage {
 public:
  GuardedPage() : FPage(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void* map = mmap(nullptr, 2 * FPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::runtime_error("no memory for a guarded page");
    FBase = static_cast<char*>(map);
    if (mprotect(FBase + FPage, FPage, PROT_NONE) != 0) {
      munmap(FBase, 2 * FPage);
      throw std::runtime_error("the guard page cannot be protected");
    }
  }
  ~GuardedPage() { munmap(FBase, 2 * FPage); }
  GuardedPage(const GuardedPage&) = delete;
  GuardedPage& operator=(const GuardedPage&) = delete;

  // The first unit past the readable page.
  char16_t* End() const { return reinterpret_cast<char16_t*>(FBase + FPage); }

 private:
  size_t FPage;
  char* FBase = nullptr;
};

// Sets StrictJson for the lifetime of the object.
class ScopedStrict {
 public:
  explicit ScopedStrict(bool AStrict) : FSaved(StrictJson) { StrictJson = AStrict; }
  ~ScopedStrict() { StrictJson = FSaved; }

 private:
  bool FSaved;
};

// What a failed parse raised.
struct ParseFailure {
  bool raised = false;
  std::u16string message;
  int row = 0;
  int col = 0;
};

inline ParseFailure FailureOf(TQJson& ANode, const std::u16string& AText) {
  ParseFailure f;
  try {
    ANode.Parse(AText);
  } catch (const EJsonError& e) {
    f.raised = true;
    f.message = e.Message();
    f.row = e.Row();
    f.col = e.Col();
  }
  return f;
}

inline std::string Utf8(std::u16string_view s) { return platform::Utf16ToUtf8(s); }

}  // namespace vozaz::testing
