// ReadDateTimeText over arbitrary text: a success is a value whose date and
// time decode (or a time of day alone).
#include "platform/datetime.h"
#include "support/utf16_input.h"
#include "text/dates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzText text(data, size);
  platform::TDateTime value;
  if (dadevar::ReadDateTimeText(text.c_str(), value)) {
    uint16_t y, m, d, h, n, s, ms;
    FUZZ_CHECK(platform::TryDecodeDate(value, y, m, d));
    FUZZ_CHECK(platform::TryDecodeTime(value, h, n, s, ms));
  }
  return 0;
}
