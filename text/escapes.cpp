// Decoding of backslash escape sequences.
#include "platform/exceptions.h"
#include "platform/format.h"
#include "text/char_classes.h"
#include "text/scanning.h"

namespace dadevar {

using namespace detail;

namespace {

// What one sequence behind a backslash stands for.
struct Escape {
  size_t length;      // units consumed, the backslash included; 0 when invalid
  char16_t units[2];  // the decoded units
  size_t unitCount;
};

// The value of `count` hex digits at s[at...], or -1 when any is missing or
// not a hex digit.
int32_t HexRun(const std::u16string& s, size_t at, size_t count) {
  if (s.size() - at < count) return -1;
  int32_t value = 0;
  for (size_t i = 0; i < count; ++i) {
    int digit = HexDigitValue(s[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

char16_t SimpleEscape(char16_t c) {
  switch (c) {
    case u'"':
    case u'\'':
    case u'?':
    case u'\\':
      return c;
    case u'a':
      return 0x07;
    case u'b':
      return 0x08;
    case u'f':
      return 0x0C;
    case u'n':
      return 0x0A;
    case u'r':
      return 0x0D;
    case u't':
      return 0x09;
    case u'v':
      return 0x0B;
    default:
      return 0;
  }
}

[[noreturn]] void RaiseInvalidEscape(const std::u16string& s, size_t afterBackslash, int32_t shown) {
  throw platform::Exception(platform::Format(u"无效的 Java 转义序列：%s",
                                             CopyCharacters(s.c_str(), afterBackslash, shown)));
}

// Reads the sequence whose backslash is at s[at]. Raises for a \u or \U
// without its digits; any other invalid sequence has length 0.
Escape ReadEscape(const std::u16string& s, size_t at) {
  const size_t next = at + 1;
  const char16_t c = next < s.size() ? s[next] : 0;
  if (char16_t simple = SimpleEscape(c)) return {2, {simple, 0}, 1};
  if (c == u'u') {
    int32_t v = HexRun(s, next + 1, 4);
    if (v < 0) RaiseInvalidEscape(s, next, 6);
    return {6, {static_cast<char16_t>(v), 0}, 1};
  }
  if (c == u'U') {
    int32_t high = HexRun(s, next + 1, 4);
    int32_t low = high < 0 ? -1 : HexRun(s, next + 5, 4);
    if (low < 0) RaiseInvalidEscape(s, next, 10);
    return {10, {static_cast<char16_t>(high), static_cast<char16_t>(low)}, 2};
  }
  if (c == u'x') {
    int32_t v = HexRun(s, next + 1, 2);
    if (v < 0) return {0, {0, 0}, 0};
    return {4, {static_cast<char16_t>(v), 0}, 1};
  }
  if (c >= u'0' && c <= u'7') {
    size_t end = next;
    int32_t v = 0;
    while (end < s.size() && end < next + 3 && s[end] >= u'0' && s[end] <= u'7')
      v = v * 8 + (s[end++] - u'0');
    return {end - at, {static_cast<char16_t>(v), 0}, 1};
  }
  return {0, {0, 0}, 0};
}

}  // namespace

std::u16string DecodeBackslashEscapes(const std::u16string& s, bool strict) {
  size_t first = s.find(u'\\');
  if (first == std::u16string::npos) return s;
  // First pass: validate and count the decoded units, so the result is
  // allocated once at its exact length.
  size_t decodedLength = first;
  for (size_t i = first; i < s.size();) {
    if (s[i] != u'\\') {
      ++decodedLength;
      ++i;
      continue;
    }
    Escape e = ReadEscape(s, i);
    if (e.length == 0) {
      // An \x sequence is one the table lists, whose two characters are not
      // validated: when they are no hexadecimal digits it stays as it is,
      // in both modes.
      const bool hexSequence = i + 1 < s.size() && s[i + 1] == u'x';
      if (strict && !hexSequence) RaiseInvalidEscape(s, i + 1, 6);
      ++decodedLength;  // the backslash stays; what follows is copied as it is
      ++i;
      continue;
    }
    decodedLength += e.unitCount;
    i += e.length;
  }
  std::u16string result(decodedLength, u'\0');
  char16_t* out = result.data();
  for (size_t i = 0; i < s.size();) {
    Escape e = s[i] == u'\\' ? ReadEscape(s, i) : Escape{0, {0, 0}, 0};
    if (e.length == 0) {
      *out++ = s[i++];
      continue;
    }
    for (size_t k = 0; k < e.unitCount; ++k) *out++ = e.units[k];
    i += e.length;
  }
  return result;
}

}  // namespace dadevar
