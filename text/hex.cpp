// Hexadecimal text of byte arrays.
#include "text/char_classes.h"
#include "text/scanning.h"

namespace dadevar {

using namespace detail;

std::u16string BytesToHex(std::span<const uint8_t> bytes, bool lowerCase) {
  const char16_t* digits = lowerCase ? u"0123456789abcdef" : u"0123456789ABCDEF";
  // Full length up front, two units a byte, because the loop writes through a raw pointer that
  // cannot grow the text.
  std::u16string text(bytes.size() * 2, u'\0');
  char16_t* out = text.data();
  for (uint8_t b : bytes) {
    *out++ = digits[b >> 4];
    *out++ = digits[b & 0x0F];
  }
  return text;
}

// Empty text also gives an empty result, so the result alone does not tell it from invalid text.
TBytes HexToBytes(const std::u16string& text) {
  if (text.size() % 2 != 0) return {};
  TBytes bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    int high = HexDigitValue(text[2 * i]);
    int low = HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return {};
    // "7F" gives 7 * 16 + 15 = 127; the largest pair, "FF", gives 255, so the cast loses nothing.
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return bytes;
}

}  // namespace dadevar
