// Conversions between UTF-16 and UTF-8 or ANSI bytes, byte order and guessing
// the encoding of bytes that carry no mark.
#include <cstring>

#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/format.h"
#include "platform/utf.h"
#include "text/encodings.h"

namespace dadevar {
namespace {

int64_t UnitCount(const char16_t* text, int64_t count) {
  if (count > 0) return count;
  return text ? static_cast<int64_t>(std::char_traits<char16_t>::length(text)) : 0;
}

int64_t ByteCount(const uint8_t* bytes, int64_t count) {
  if (count > 0) return count;
  return bytes ? static_cast<int64_t>(std::strlen(reinterpret_cast<const char*>(bytes))) : 0;
}

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The lenient decoder, for input that the strict one rejected: each lead byte
// decides the sequence length and every continuation byte after it gives its
// low six bits, so that overlong forms, encoded surrogates and values past
// U+10FFFF still decode. A sequence that the end of the input or a byte that
// is not a continuation byte cuts short becomes U+FFFD, and that byte starts
// the next character: a stray lead byte must not swallow the quotes and commas
// after it. Writes at most `count` units to `dest`; returns the units written,
// or -1 with `badAt` set when a character starts with a continuation byte.
int64_t DecodeUtf8Leniently(const uint8_t* bytes, int64_t count, char16_t* dest, const uint8_t*& badAt) {
  char16_t* out = dest;
  for (int64_t i = 0; i < count;) {
    const uint8_t lead = bytes[i];
    if (lead < 0x80) {
      *out++ = lead;
      ++i;
      continue;
    }
    if (lead < 0xC0) {
      badAt = bytes + i;
      return -1;
    }
    const int length = Utf8SequenceLength(lead);
    int whole = 1;  // the lead byte and the continuation bytes that follow it
    while (whole < length && i + whole < count && (bytes[i + whole] & 0xC0) == 0x80) ++whole;
    if (whole < length) {
      *out++ = 0xFFFD;
      i += whole;
      continue;
    }
    // Bits of the lead byte by length: 6 -> 2, 5 -> 3, 4 -> 4, 3 -> 5, 2 -> 6.
    uint32_t cp = lead & ((1u << (8 - length)) - 1);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (bytes[i + k] & 0x3F);
    i += length;
    if (length >= 4) {
      *out++ = static_cast<char16_t>(0xD800 + (((cp - 0x10000) >> 10) & 0x3FF));
      *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(cp);
    }
  }
  return out - dest;
}

}  // namespace

// ---- UTF-8 ----

DAdevarA StringToUtf8Text(std::u16string_view text) {
  if (text.empty()) {
    DAdevarA result;
    result.SetLength(0);
    result.SetIsUtf8(true);
    return result;
  }
  return EncodeUtf8Chars(text.data(), static_cast<int64_t>(text.size()));
}

DAdevarA EncodeUtf8Chars(const char16_t* text, int64_t count) {
  count = UnitCount(text, count);
  DAdevarA result;
  // Sized for the worst case of three bytes per unit, then cut to what was written.
  result.SetLength(count * 3);
  result.SetIsUtf8(true);
  const size_t written = count > 0 ? platform::EncodeUtf8(text, static_cast<size_t>(count), result.Data()) : 0;
  result.SetLength(static_cast<int64_t>(written));
  return result;
}

int64_t Utf8ByteCount(const char16_t* text, int64_t count) {
  int64_t bytes = 0;
  for (int64_t i = 0; i < count; ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      bytes += 1;
    } else if (c < 0x800) {
      bytes += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      const int following = i + 1 < count ? text[i + 1] : 0;
      if (!IsLowSurrogate(static_cast<char16_t>(following))) {
        throw platform::Exception(platform::Format(u"无效的Unicode字符:%d", following));
      }
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

bool TryDecodeUtf8(const uint8_t* bytes, int64_t count, std::u16string& result, const uint8_t*& badAt) {
  count = ByteCount(bytes, count);
  // Neither decoder writes more units than there are bytes.
  result.resize(static_cast<size_t>(count));
  if (count == 0) return true;
  const size_t strict = platform::DecodeUtf8Strict(bytes, static_cast<size_t>(count), result.data());
  if (strict != SIZE_MAX) {
    result.resize(strict);
    return true;
  }
  const int64_t lenient = DecodeUtf8Leniently(bytes, count, result.data(), badAt);
  if (lenient < 0) {
    result.clear();
    return false;
  }
  result.resize(static_cast<size_t>(lenient));
  return true;
}

std::u16string DecodeUtf8(const uint8_t* bytes, int64_t count) {
  std::u16string result;
  const uint8_t* badAt = nullptr;
  if (!TryDecodeUtf8(bytes, count, result, badAt)) {
    throw platform::Exception(platform::Format(u"无效的UTF8字符:%d", static_cast<int>(*badAt)));
  }
  return result;
}

int Utf8SequenceLength(uint8_t lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  return 6;
}

bool IsUtf8SequenceAt(const uint8_t* at, const uint8_t* end, int& length) {
  length = Utf8SequenceLength(*at);
  if (length == 1 || end - at < length) return false;
  for (int k = 1; k < length; ++k) {
    if ((at[k] & 0x80) == 0) return false;
  }
  return true;
}

// ---- ANSI ----

DAdevarA StringToAnsiText(std::u16string_view text) {
  const std::string bytes = platform::UnicodeToAnsi(text);
  DAdevarA result(bytes);
  result.SetIsUtf8(false);
  return result;
}

DAdevarA EncodeAnsiChars(const char16_t* text, int64_t count) {
  return StringToAnsiText(std::u16string_view(text, static_cast<size_t>(UnitCount(text, count))));
}

std::u16string DecodeAnsi(const uint8_t* bytes, int64_t count) {
  count = ByteCount(bytes, count);
  return platform::AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
}

std::u16string ByteTextToString(const DAdevarA& text) {
  const int64_t length = text.Length();
  if (length == 0) return {};
  return text.IsUtf8() ? DecodeUtf8(text.Data(), length) : DecodeAnsi(text.Data(), length);
}

// ---- byte order and detection ----

void SwapByteOrder16(uint8_t* bytes, int64_t count) {
  for (int64_t i = 0; i + 1 < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

TTextEncoding GuessTextEncoding(const uint8_t* bytes, int64_t count) {
  if (count < 2) return teAnsi;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) return teUnicode16LE;
  if (bytes[0] == 0xFE && bytes[1] == 0xFF) return teUnicode16BE;
  if (count < 3) return teAnsi;
  if (std::memcmp(bytes, Utf8Bom, 3) == 0) return teUTF8;
  // The GB2312 bytes of the word 联通 also form a valid UTF-8 sequence; they
  // are passed over so that such a text is not taken for UTF-8.
  static constexpr uint8_t kLianTong[4] = {0xC1, 0xAA, 0xCD, 0xA8};
  const uint8_t* end = bytes + count;
  for (int64_t i = 0; i <= count - 2;) {
    const uint8_t b = bytes[i];
    if (b & 0x80) {
      if (i <= count - 6 && std::memcmp(bytes + i, kLianTong, 4) == 0) {
        i += 4;
        continue;
      }
      int length;
      return IsUtf8SequenceAt(bytes + i, end, length) ? teUTF8 : teAnsi;
    }
    if (b != 0 && bytes[i + 1] == 0) return teUnicode16LE;
    if (b == 0 && bytes[i + 1] < 0x80) return teUnicode16BE;
    ++i;
  }
  return teAnsi;
}

}  // namespace dadevar
