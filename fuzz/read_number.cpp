// ReadNumber over arbitrary text: the cursor stays inside the text, is
// restored on failure, and a success gives a finite value.
#include <cmath>

#include "support/utf16_input.h"
#include "text/scanning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzText text(data, size);
  const char16_t* p = text.c_str();
  dadevar::Extended value = 0;
  bool isFloat = false;
  if (dadevar::ReadNumber(p, value, isFloat)) {
    FUZZ_CHECK(std::isfinite(value));
    FUZZ_CHECK(p > text.c_str() && p <= text.end());
  } else {
    FUZZ_CHECK(p == text.c_str());
  }
  return 0;
}
