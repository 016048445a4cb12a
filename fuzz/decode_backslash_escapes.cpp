// DecodeBackslashEscapes over arbitrary text in both modes: it either raises
// the platform's exception or returns a text no longer than its input, and
// whatever the strict mode accepts decodes the same leniently.
#include "platform/exceptions.h"
#include "support/utf16_input.h"
#include "text/scanning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = FuzzText(data, size).str();
  bool lenientOk = false;
  std::u16string lenient;
  try {
    lenient = dadevar::DecodeBackslashEscapes(text, false);
    lenientOk = true;
    FUZZ_CHECK(lenient.size() <= text.size());
  } catch (const platform::Exception&) {
  }
  try {
    std::u16string strict = dadevar::DecodeBackslashEscapes(text, true);
    FUZZ_CHECK(lenientOk && strict == lenient);
  } catch (const platform::Exception&) {
  }
  return 0;
}
