// Small inline character classes shared by the scanning, number, escape and
// date readers of this folder.
#pragma once

namespace dadevar::detail {

inline bool IsDecimalDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The value of a hexadecimal digit, or -1 for any other unit.
inline int HexDigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// ASCII case folding: only 'a' to 'z' change, to upper case.
inline char16_t FoldCase(char16_t c) {
  return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c ^ 0x20) : c;
}

}  // namespace dadevar::detail
