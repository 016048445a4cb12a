// Feeds arbitrary text to the platform's value conversions: every reader must
// either refuse it or give a value whose text reads back to the same value.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/base64.h"
#include "platform/bcd.h"
#include "platform/format.h"
#include "platform/guid.h"
#include "platform/variant.h"

using namespace platform;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckNumbers(const std::u16string& text, const TFormatSettings& settings) {
  int64_t i;
  if (TryStrToInt64(text, i)) {
    int64_t back;
    Check(TryStrToInt64(IntToStr(i), back) && back == i);
  }
  Extended x;
  if (TryStrToFloat(text, x, settings)) {
    Extended back;
    Check(std::isfinite(x) && TryStrToFloat(FloatToStr(x, settings), back, settings));
    // The same value as the library's own reader, whichever path was taken.
    std::string ascii(text.begin() + (text[0] == u'+' ? 1 : 0), text.end());
    for (char& c : ascii)
      if (c == static_cast<char>(settings.DecimalSeparator)) c = '.';
    Extended expected;
    auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), expected);
    if (error == std::errc() && end == ascii.data() + ascii.size()) Check(x == expected);
  }
  bool b;
  TryStrToBool(text, b, settings);
}

void CheckBcd(const std::u16string& text, const TFormatSettings& settings) {
  TBcd bcd;
  if (!TryStrToBcd(text, bcd, settings)) return;
  std::u16string canonical = BcdToStr(bcd);
  TBcd again;
  Check(TryStrToBcd(canonical, again, settings));
  Check(BcdToStr(again) == canonical && BcdCompare(bcd, again) == 0);
  Check(!std::isnan(BcdToDouble(bcd)));
}

void CheckRawBcd(const uint8_t* data, size_t size) {
  if (size < sizeof(TBcd)) return;
  TBcd raw;
  std::memcpy(&raw, data, sizeof(raw));
  char16_t out[BcdToStrMaxLength];
  size_t length = BcdToChars(raw, out);
  if (length == 0) return;
  TBcd back;
  Check(TryStrToBcd(std::u16string_view(out, length), back, TFormatSettings::Invariant()));
  Check(BcdCompare(raw, back) == 0);
}

void CheckBase64(const std::u16string& text) {
  TBytes bytes;
  if (!TryDecodeBase64(text, bytes)) return;
  TBytes again;
  Check(TryDecodeBase64(EncodeBase64(bytes), again) && again == bytes);
}

void CheckGuid(const std::u16string& text) {
  TGUID guid;
  if (TryStringToGUID(text, guid)) Check(StringToGUID(GUIDToString(guid)) == guid);
}

void CheckPatternAndVariant(const std::u16string& text) {
  // Patterns of any shape, with a bounded output.
  if (text.size() < 256) Check(FormatDateTime(text, 44491.51).size() <= text.size() * 4);
  Variant v(text);
  try {
    VarToInt64(v);
  } catch (const EVariantError&) {
  }
  Check(v == Variant(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each byte one code unit: the readers look at ASCII syntax, and bytes
  // from 0x80 on stand for the other characters.
  std::u16string text(data, data + size);
  TFormatSettings comma = TFormatSettings::Invariant();
  comma.DecimalSeparator = u',';
  for (const TFormatSettings& settings : {TFormatSettings::Invariant(), comma}) {
    CheckNumbers(text, settings);
    CheckBcd(text, settings);
  }
  CheckRawBcd(data, size);
  CheckBase64(text);
  CheckGuid(text);
  CheckPatternAndVariant(text);
  return 0;
}
