// ReadToken, ReadLineClipped and SkipUntilDelimiter over arbitrary text. The
// first byte picks the flags and the quote character, the next units up to a
// NUL form the delimiter list, the rest is the text. Every token and line is
// read until the text is used up; the cursor must always move forward and
// stay inside the text.
#include <algorithm>

#include "support/utf16_input.h"
#include "text/scanning.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t options = data[0];
  // Units up to the first NUL form the delimiter list, the rest the text.
  const std::u16string units = FuzzText(data + 1, size - 1).str();
  const size_t split = std::min(units.find(u'\0'), units.size());
  const FuzzText delimiters(std::u16string_view(units).substr(0, split));
  const FuzzText text(std::u16string_view(units).substr(std::min(split + 1, units.size())));
  const char16_t* list = delimiters.c_str();

  const char16_t quotes[] = {0, u'"', u'\'', u'\\'};
  const char16_t quote = quotes[options & 3];
  const bool skipDelimiters = options & 4;
  const bool skipWhitespace = options & 8;
  const bool skipEmptyLines = options & 16;
  const int32_t maxLength = (options & 32) ? (options >> 6) + 1 : 2147483647;

  std::u16string token;
  const char16_t* p = text.c_str();
  while (*p) {
    const char16_t* before = p;
    dadevar::ReadToken(p, list, quote, token, skipDelimiters, skipWhitespace);
    FUZZ_CHECK(p <= text.end());
    if (p == before) ++p;  // stopped on a delimiter that is not skipped
  }
  p = text.c_str();
  while (*p) {
    const char16_t* before = p;
    dadevar::ReadLineClipped(p, skipEmptyLines, maxLength, token, quote);
    FUZZ_CHECK(p <= text.end());
    if (p == before) ++p;  // an empty line that is not skipped
  }
  p = text.c_str();
  while (*p) {
    size_t skipped = dadevar::SkipUntilDelimiter(p, list, quote);
    FUZZ_CHECK(p <= text.end());
    if (skipped == 0) ++p;
  }
  int column = 0, line = 0;
  const char16_t* lineStart = dadevar::LocateLineColumn(text.c_str(), text.end(), column, line);
  FUZZ_CHECK(lineStart >= text.c_str() && lineStart <= text.end() && line >= 1 && column >= 1);
  return 0;
}
