// ReadInteger and ReadHexDigits over arbitrary text: the cursor stays inside
// the text and the count matches how far it moved.
#include "support/utf16_input.h"
#include "text/scanning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzText text(data, size);
  const char16_t* start = text.c_str();
  const char16_t* p = start;
  int64_t value = 0;
  size_t count = dadevar::ReadInteger(p, value);
  FUZZ_CHECK(p >= start && p <= text.end());
  if (count > 0) {
    // Decimal counts include the sign; hexadecimal ones leave out the prefix.
    const size_t moved = static_cast<size_t>(p - start);
    FUZZ_CHECK(count == moved || count + 1 == moved || count + 2 == moved);
  }
  p = start;
  size_t digits = dadevar::ReadHexDigits(p, value);
  FUZZ_CHECK(static_cast<size_t>(p - start) == digits && p <= text.end());
  return 0;
}
