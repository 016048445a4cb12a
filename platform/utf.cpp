/*
 * Converts text between UTF-16 and UTF-8 in both directions. Lenient and strict decoding share one
 * loop that copies ASCII runs in blocks and hands other bytes to a sequence decoder; a flag
 * decides whether a malformed part becomes U+FFFD or ends the call with SIZE_MAX. The raw-buffer
 * functions check no capacity, so callers must give worst-case room: three bytes per UTF-16 unit
 * when encoding, one unit per byte when decoding. The string functions allocate that much first,
 * then cut the result to the length written.
 */
#include "platform/utf.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr uint64_t kHighBits8 = 0x8080808080808080ull;
// A unit is ASCII when its upper nine bits are clear. The mask is the same in each 16-bit lane, so
// byte order does not matter.
constexpr uint64_t kHighBits4x16 = 0xFF80FF80FF80FF80ull;

inline bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Decodes one multi-byte sequence at `i` (its lead byte is not ASCII); returns
// false for a malformed one and leaves `i` just past the longest well-formed
// prefix (at least one byte).
bool DecodeSequence(const uint8_t* s, size_t count, size_t& i, uint32_t& cp) {
  const uint8_t b0 = s[i];
  int extra;
  uint32_t min;
  // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so they fail
  // here together with stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, min = 0x80, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, min = 0x800, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, min = 0x10000, cp = b0 & 0x07;
  } else {
    ++i;
    return false;
  }
  size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    // The byte that breaks the sequence is not consumed, because it may start a character itself:
    // E2 41 gives one failure, and the 41 is then decoded as A.
    if (j >= count || (s[j] & 0xC0) != 0x80) {
      i = j;
      return false;
    }
    cp = (cp << 6) | (s[j] & 0x3F);
  }
  i = j;
  // The minimum catches overlong forms that the lead byte alone does not reveal: E0 80 80 decodes
  // to 0, which is below 0x800.
  return cp >= min && cp <= 0x10FFFF && !IsSurrogate(cp);
}

inline char16_t* PutUtf16(char16_t* out, uint32_t cp) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    // Twenty bits remain, ten for each surrogate: U+1F600 leaves 0xF600, which splits into 0x3D
    // and 0x200 and gives D83D DE00.
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 | (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
  return out;
}

// Decodes leniently (malformed parts become U+FFFD) or strictly; returns the
// units written or SIZE_MAX for a strict failure.
size_t Decode(const uint8_t* s, size_t count, char16_t* dest, bool strict) {
  char16_t* out = dest;
  size_t i = 0;
  while (i < count) {
#if defined(__SSE2__)
    // ASCII runs, sixteen bytes at a time, widened with zeros.
    while (i + 16 <= count) {
      const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      if (_mm_movemask_epi8(block) != 0) break;
      const __m128i zero = _mm_setzero_si128();
      // Sixteen units fit here because no input byte yields more than one unit, so `out` is never
      // further along than `i`.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
      out += 16;
      i += 16;
    }
#endif
    // ASCII runs, eight bytes at a time.
    while (i + 8 <= count) {
      uint64_t block;
      std::memcpy(&block, s + i, 8);
      if (block & kHighBits8) break;
      for (int k = 0; k < 8; ++k) out[k] = s[i + k];
      out += 8;
      i += 8;
    }
    if (i >= count) break;
    if (s[i] < 0x80) {
      *out++ = s[i++];
      continue;
    }
    uint32_t cp;
    if (!DecodeSequence(s, count, i, cp)) {
      if (strict) return SIZE_MAX;
      cp = kReplacement;
    }
    out = PutUtf16(out, cp);
  }
  return static_cast<size_t>(out - dest);
}

}  // namespace

size_t EncodeUtf8(const char16_t* text, size_t count, uint8_t* dest) noexcept {
  uint8_t* out = dest;
  size_t i = 0;
  while (i < count) {
    // ASCII runs, four units at a time.
    while (i + 4 <= count) {
      uint64_t block;
      std::memcpy(&block, text + i, 8);
      if (block & kHighBits4x16) break;
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>(text[i + k]);
      out += 4;
      i += 4;
    }
    if (i >= count) break;
    uint32_t c = text[i++];
    if (c < 0x80) {
      *out++ = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<uint8_t>(0xC0 | (c >> 6));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    } else {
      if (IsSurrogate(c)) {
        if (c <= 0xDBFF && i < count && text[i] >= 0xDC00 && text[i] <= 0xDFFF) {
          // Joins the pair and consumes the low half: D83D DE00 gives 0x10000 + (0x3D << 10) +
          // 0x200 = 0x1F600.
          c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
          *out++ = static_cast<uint8_t>(0xF0 | (c >> 18));
          *out++ = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
          *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
          *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
          continue;
        }
        // A lone surrogate continues into the three-byte form below and comes out as EF BF BD.
        c = kReplacement;
      }
      *out++ = static_cast<uint8_t>(0xE0 | (c >> 12));
      *out++ = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<uint8_t>(0x80 | (c & 0x3F));
    }
  }
  return static_cast<size_t>(out - dest);
}

size_t DecodeUtf8Strict(const uint8_t* bytes, size_t count, char16_t* dest) noexcept {
  return Decode(bytes, count, dest, true);
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out(text.size() * 3, '\0');
  out.resize(EncodeUtf8(text.data(), text.size(), reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  // One unit per byte is enough: a four-byte sequence gives only two units, and a replacement
  // consumes at least one byte.
  std::u16string out(text.size(), u'\0');
  out.resize(Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data(), false));
  return out;
}

bool TryUtf8ToUtf16(std::string_view bytes, std::u16string& out) {
  out.resize(bytes.size());
  const size_t n = DecodeUtf8Strict(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data());
  if (n == SIZE_MAX) return false;
  out.resize(n);
  return true;
}

}  // namespace platform
