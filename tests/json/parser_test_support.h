// Helpers shared by the parser tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "json/vozaz.h"
#include "platform/utf.h"

namespace vozaz::testing {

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
