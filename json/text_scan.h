// Fast scans over UTF-16 text for the parser's hot loops: eight code units at
// a time with SSE2 where it is available, one at a time otherwise.
//
// The scans over NUL-terminated text may load the 16 bytes at the cursor as
// long as they lie in the cursor's memory page: memory protection works on
// whole pages, so such a load cannot fault even when the text ends inside it,
// and the units past the terminator are ignored. Sanitizer builds check every
// load against the text's own bounds and so take the unit-by-unit path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "json/sanitizers.h"

#if defined(__SSE2__) && !defined(VOZAZ_SANITIZED)
#include <emmintrin.h>
#define VOZAZ_SSE2_SCAN 1
#endif

namespace vozaz::detail {

// The white space between tokens (tab, LF, CR, space, U+00A0, U+3000).
inline bool IsBlank(char16_t c) {
  constexpr uint64_t kControlBlanks = (1ULL << u'\t') | (1ULL << u'\n') | (1ULL << u'\r') | (1ULL << u' ');
  return c <= u' ' ? ((kControlBlanks >> c) & 1) != 0 : (c == 0xA0 || c == 0x3000);
}

#ifdef VOZAZ_SSE2_SCAN
constexpr uintptr_t kPageSize = 4096;

// True when `ABytes` bytes at `p` lie in one page.
template <uintptr_t ABytes>
inline bool BytesInPage(const char16_t* p) {
  return (reinterpret_cast<uintptr_t>(p) & (kPageSize - 1)) <= kPageSize - ABytes;
}
// True when 16 bytes at `p` lie in one page.
inline bool BlockInPage(const char16_t* p) { return BytesInPage<16>(p); }

// A bit pair per code unit of the block at `p`: set where the unit is tab, LF, CR or space.
inline unsigned AsciiBlankMask(const char16_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i spaces = _mm_cmpeq_epi16(v, _mm_set1_epi16(u' '));
  const __m128i lf = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n'));
  const __m128i cr = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\r'));
  const __m128i tab = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\t'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(spaces, lf), _mm_or_si128(cr, tab))));
}

// The units of two blocks at `p` packed to bytes with signed saturation:
// units up to 0x7F keep their value and all others become 0x7F or 0x80, so
// an ASCII byte other than those two stands for that very unit.
inline __m128i PackedUnits(const char16_t* p) {
  const auto* b = reinterpret_cast<const __m128i*>(p);
  return _mm_packs_epi16(_mm_loadu_si128(b), _mm_loadu_si128(b + 1));
}

// A bit per unit of the 16 packed in `v`: set where the unit is tab, LF, CR or space.
inline unsigned PackedBlankBits(__m128i v) {
  const __m128i spaces = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  const __m128i lf = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
  const __m128i cr = _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'));
  const __m128i tab = _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(spaces, lf), _mm_or_si128(cr, tab))));
}
#endif

// Moves `p` past white space in NUL-terminated text.
inline void SkipBlanks(const char16_t*& p) {
  if (!IsBlank(*p)) return;  // most gaps are empty
#ifdef VOZAZ_SSE2_SCAN
  ++p;
  while (BlockInPage(p)) {
    const unsigned nonBlank = ~AsciiBlankMask(p) & 0xFFFFu;
    if (nonBlank != 0) {
      p += static_cast<unsigned>(__builtin_ctz(nonBlank)) / 2;
      if (!IsBlank(*p)) return;  // else U+00A0 or U+3000: go on
      ++p;
    } else {
      p += 8;
    }
  }
#endif
  while (IsBlank(*p)) ++p;
}

// SkipBlanks for a gap that mostly repeats one before it, as indents in
// pretty-printed text do: `AGuess`, the length of that gap, is tried first,
// so that when it fits the cursor moves on at once and the scan only
// confirms it. `AGuess` becomes the length found.
inline void SkipBlanksGuessed(const char16_t*& p, uint32_t& AGuess) {
#ifdef VOZAZ_SSE2_SCAN
  constexpr uint32_t kWindow = 32;
  if (AGuess < kWindow && BytesInPage<kWindow * sizeof(char16_t)>(p)) {
    const uint32_t blank = PackedBlankBits(PackedUnits(p)) | PackedBlankBits(PackedUnits(p + 16)) << 16;
    // The guessed units blank, the one after them not (and so within the text).
    const uint32_t probe = (2u << AGuess) - 1;
    if ((blank & probe) == probe >> 1 && p[AGuess] != 0xA0 && p[AGuess] != 0x3000) {
      p += AGuess;
      return;
    }
  }
#endif
  const char16_t* const start = p;
  SkipBlanks(p);
  AGuess = static_cast<uint32_t>(p - start);
}

// The first unit at or after `p` that is `AQuote`, a backslash or NUL, in
// NUL-terminated text. `AQuote` is an ASCII unit.
inline const char16_t* FindQuoteOrEscape(const char16_t* p, char16_t AQuote) {
#ifdef VOZAZ_SSE2_SCAN
  // Sixteen units a step: most names and short strings end in the first.
  const __m128i quote = _mm_set1_epi8(static_cast<char>(AQuote));
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i zero = _mm_setzero_si128();
  for (;;) {
    while (BytesInPage<32>(p)) {
      const __m128i v = PackedUnits(p);
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                       _mm_cmpeq_epi8(v, zero));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
      if (mask != 0) return p + __builtin_ctz(mask);
      p += 16;
    }
    // Near the end of the page: unit by unit into the next one.
    do {
      if (*p == AQuote || *p == u'\\' || *p == 0) return p;
      ++p;
    } while (!BytesInPage<32>(p));
  }
#else
  while (*p != AQuote && *p != u'\\' && *p != 0) ++p;
  return p;
#endif
}

// The first NUL among the `n` units at `p`, or null; reads nothing past p[n - 1].
inline const char16_t* FindNul(const char16_t* p, size_t n) {
#ifdef VOZAZ_SSE2_SCAN
  const __m128i zero = _mm_setzero_si128();
  for (; n >= 32; n -= 32, p += 32) {  // four blocks per test
    const auto* b = reinterpret_cast<const __m128i*>(p);
    const __m128i a0 = _mm_cmpeq_epi16(_mm_loadu_si128(b), zero);
    const __m128i a1 = _mm_cmpeq_epi16(_mm_loadu_si128(b + 1), zero);
    const __m128i a2 = _mm_cmpeq_epi16(_mm_loadu_si128(b + 2), zero);
    const __m128i a3 = _mm_cmpeq_epi16(_mm_loadu_si128(b + 3), zero);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3))) != 0) break;
  }
  for (; n >= 8; n -= 8, p += 8) {
    const auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero)));
    if (mask != 0) return p + static_cast<unsigned>(__builtin_ctz(mask)) / 2;
  }
#endif
  return std::char_traits<char16_t>::find(p, n, 0);
}

// Reads the run of decimal digits at `p` and returns where it ends. Their
// values go to `ADigits` from index `AKept` on, while `AKept` is below
// `ALimit` (the size of `ADigits`); `ANonZero` becomes true when one of them
// is not 0.
inline const char16_t* ReadDigitRun(const char16_t* p, uint8_t* ADigits, int ALimit, int& AKept, bool& ANonZero) {
#ifdef VOZAZ_SSE2_SCAN
  const __m128i zero = _mm_setzero_si128();
  while (AKept + 8 <= ALimit && BlockInPage(p)) {
    const __m128i d = _mm_sub_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi16(u'0'));
    const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi16(d, _mm_set1_epi16(-1)), _mm_cmplt_epi16(d, _mm_set1_epi16(10)));
    const unsigned notDigit = ~static_cast<unsigned>(_mm_movemask_epi8(isDigit)) & 0xFFFFu;
    const unsigned run = notDigit == 0 ? 8 : static_cast<unsigned>(__builtin_ctz(notDigit)) / 2;
    // All eight go to the array; only the run's count as read.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(ADigits + AKept), _mm_packus_epi16(d, d));
    const unsigned runBits = run == 8 ? 0xFFFFu : (1u << (2 * run)) - 1;
    if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(d, zero))) & runBits) != 0) ANonZero = true;
    p += run;
    AKept += static_cast<int>(run);
    if (run < 8) return p;
  }
#endif
  for (unsigned digit; (digit = static_cast<unsigned>(*p - u'0')) <= 9; ++p) {
    if (digit != 0) ANonZero = true;
    if (AKept < ALimit) ADigits[AKept++] = static_cast<uint8_t>(digit);
  }
  return p;
}

#ifdef VOZAZ_SSE2_SCAN
// The short number readers look at 32 units at once, and only where all of
// them lie in the page of the first.
constexpr unsigned kNumberWindow = 32;
inline bool NumberWindowInPage(const char16_t* p) {
  return (reinterpret_cast<uintptr_t>(p) & (kPageSize - 1)) <= kPageSize - kNumberWindow * sizeof(char16_t);
}
// The window's units less '0', saturated to bytes, in two halves of 16:
// exactly the digits give 0 to 9.
struct DigitWindow {
  __m128i lo, hi;
};
inline DigitWindow LoadDigitWindow(const char16_t* p) {
  const auto* b = reinterpret_cast<const __m128i*>(p);
  const __m128i zeroChar = _mm_set1_epi16(u'0');
  return {_mm_packs_epi16(_mm_sub_epi16(_mm_loadu_si128(b), zeroChar), _mm_sub_epi16(_mm_loadu_si128(b + 1), zeroChar)),
          _mm_packs_epi16(_mm_sub_epi16(_mm_loadu_si128(b + 2), zeroChar), _mm_sub_epi16(_mm_loadu_si128(b + 3), zeroChar))};
}
#endif

// Reads a plain decimal at `p` (after its sign and leading zeros): digits,
// optionally a full stop and more digits, all within the 32 units at `p`.
// The digit values go to `ADigits` (64 bytes), the integer digits first and
// the fraction digits after them; the result is where the number's digits
// end, or null when the number does not fit the window (or the window
// would cross into the next page), and the caller reads it unit by unit.
inline const char16_t* ReadShortDecimal(const char16_t* p, uint8_t* ADigits, int& AIntegerCount, int& APlaces,
                                        bool& AFractionNonZero) {
#ifdef VOZAZ_SSE2_SCAN
  constexpr unsigned kWindow = kNumberWindow;
  if (!NumberWindowInPage(p)) return nullptr;
  const auto [lo, hi] = LoadDigitWindow(p);
  const __m128i minusOne = _mm_set1_epi8(-1), ten = _mm_set1_epi8(10), zero = _mm_setzero_si128();
  auto digitBits = [&](__m128i v) {
    return static_cast<uint64_t>(static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, minusOne), _mm_cmplt_epi8(v, ten)))));
  };
  auto nonZeroBits = [&](__m128i v) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(v, zero))));
  };
  // Bit i set where unit i is not a digit; bit 32 stands for the unit past the window.
  const uint64_t notDigit = ~(digitBits(lo) | digitBits(hi) << 16) & ((1ULL << (kWindow + 1)) - 1);
  const auto integerCount = static_cast<unsigned>(__builtin_ctzll(notDigit));
  if (integerCount == kWindow) return nullptr;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ADigits), lo);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ADigits + 16), hi);
  AIntegerCount = static_cast<int>(integerCount);
  if (p[integerCount] != u'.') {
    APlaces = 0;
    AFractionNonZero = false;
    return p + integerCount;
  }
  const unsigned fraction = integerCount + 1;
  const auto places = static_cast<unsigned>(__builtin_ctzll(notDigit >> fraction));
  if (fraction + places >= kWindow) return nullptr;
  // The fraction's digits move over the full stop (two loads before the stores).
  const __m128i f0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ADigits + fraction));
  const __m128i f1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ADigits + fraction + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ADigits + integerCount), f0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ADigits + integerCount + 16), f1);
  APlaces = static_cast<int>(places);
  const uint64_t nonZero = nonZeroBits(lo) | nonZeroBits(hi) << 16;
  AFractionNonZero = ((nonZero >> fraction) & ((1ULL << places) - 1)) != 0;
  return p + fraction + places;
#else
  (void)p, (void)ADigits, (void)AIntegerCount, (void)APlaces, (void)AFractionNonZero;
  return nullptr;
#endif
}

// Packs `ACount` digit values, two to a byte (the first in the high half), into
// `AOut`; an odd last digit fills the high half of the last byte.
inline void PackDigitPairs(const uint8_t* ADigits, int ACount, uint8_t* AOut) {
  int i = 0;
#ifdef VOZAZ_SSE2_SCAN
  for (; i + 16 <= ACount; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ADigits + i));
    const __m128i pairs = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0xFF)), 4), _mm_srli_epi16(v, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(AOut + i / 2), _mm_packus_epi16(pairs, pairs));
  }
#endif
  for (; i + 1 < ACount; i += 2) AOut[i >> 1] = static_cast<uint8_t>((ADigits[i] << 4) | ADigits[i + 1]);
  if (ACount & 1) AOut[ACount >> 1] = static_cast<uint8_t>(ADigits[ACount - 1] << 4);
}

#ifdef VOZAZ_SSE2_SCAN
// The 16 bytes of an inline decimal record made of the digit values in `ADigits0`
// and `ADigits1` (32 bytes, zeros past the precision) after the two bytes
// `AHead`: the precision in the low byte, the sign-and-places byte above it.
inline __m128i InlineDecimalRecord(__m128i ADigits0, __m128i ADigits1, unsigned AHead) {
  // A 16-bit lane holds two digits a and b (a in the low byte): adding the
  // lane shifted up by 12 puts a * 16 + b in the high byte.
  auto pairs = [](__m128i v) { return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(v, 12), v), 8); };
  const __m128i record = _mm_slli_si128(_mm_packus_epi16(pairs(ADigits0), pairs(ADigits1)), 2);
  return _mm_insert_epi16(record, static_cast<int>(AHead), 0);
}
#endif

// The most digits an inline decimal record holds: 14 bytes of digit pairs.
constexpr int kInlineDecimalDigits = 28;

// The 16 bytes of an inline decimal record: the precision `ACount` (at most
// 28), the sign-and-places byte, then the digits packed two to a byte and
// zeros after them. Reads 32 bytes of `ADigits`; those past ACount are ignored.
inline void PackInlineDecimal(const uint8_t* ADigits, int ACount, uint8_t ASignPlaces, uint8_t* ARecord) {
#ifdef VOZAZ_SSE2_SCAN
  const __m128i index0 = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i count = _mm_set1_epi8(static_cast<char>(ACount));
  const __m128i d0 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ADigits)),
                                   _mm_cmplt_epi8(index0, count));
  const __m128i d1 = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ADigits + 16)),
                                   _mm_cmplt_epi8(_mm_add_epi8(index0, _mm_set1_epi8(16)), count));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ARecord),
                   InlineDecimalRecord(d0, d1, static_cast<unsigned>(ACount) | static_cast<unsigned>(ASignPlaces) << 8));
#else
  std::memset(ARecord, 0, 16);
  ARecord[0] = static_cast<uint8_t>(ACount);
  ARecord[1] = ASignPlaces;
  PackDigitPairs(ADigits, ACount, ARecord + 2);
#endif
}

#ifdef VOZAZ_SSE2_SCAN
// 32 bytes of 0xFF, then 32 zeros: the 16 bytes at kLeadingOnes + 32 - n
// select the first n bytes of a block, and the 16 after them the first n - 16
// bytes of the next block (n from 0 to 32).
alignas(64) inline constexpr uint8_t kLeadingOnes[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline const uint8_t* FirstBytes(size_t n) { return kLeadingOnes + 32 - n; }
inline __m128i LoadBytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The inverse of 5^m modulo 2^64 at index m: multiplying a multiple of 5^m by
// it divides exactly.
constexpr uint64_t InverseOfFivePower(unsigned m) {
  uint64_t power = 1;
  for (unsigned i = 0; i < m; ++i) power *= 5;
  uint64_t inverse = power;  // right in the lowest 3 bits; each step doubles them
  for (int i = 0; i < 5; ++i) inverse *= 2 - power * inverse;
  return inverse;
}
static_assert(InverseOfFivePower(16) * 152587890625u == 1, "5^16 times its inverse");
inline constexpr uint64_t kInverseOfFivePowers[17] = {
    InverseOfFivePower(0),  InverseOfFivePower(1),  InverseOfFivePower(2),  InverseOfFivePower(3),
    InverseOfFivePower(4),  InverseOfFivePower(5),  InverseOfFivePower(6),  InverseOfFivePower(7),
    InverseOfFivePower(8),  InverseOfFivePower(9),  InverseOfFivePower(10), InverseOfFivePower(11),
    InverseOfFivePower(12), InverseOfFivePower(13), InverseOfFivePower(14), InverseOfFivePower(15),
    InverseOfFivePower(16)};

// The value of the digits in the first `ACount` bytes of `ADigits` (at most
// 16, zeros after them).
inline uint64_t ShortDigitsValue(__m128i ADigits, unsigned ACount) {
  const __m128i zero = _mm_setzero_si128();
  // Neighbours combine into 2, 4 and then 8 digit values.
  const __m128i tens = _mm_set1_epi32(0x0001000A);
  const __m128i twos = _mm_packs_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(ADigits, zero), tens),
                                       _mm_madd_epi16(_mm_unpackhi_epi8(ADigits, zero), tens));
  const __m128i fours = _mm_madd_epi16(twos, _mm_set1_epi32(0x00010064));
  const __m128i eights = _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(0x00012710));
  const auto halves = static_cast<uint64_t>(_mm_cvtsi128_si64(eights));
  // The 16 digits' value is the number's times 10^(16 - ACount) = 2^m * 5^m.
  const uint64_t scaled = (halves & 0xFFFFFFFFu) * 100000000u + (halves >> 32);
  const unsigned m = 16 - ACount;
  return (scaled >> m) * kInverseOfFivePowers[m];
}

// The forms ReadShortNumber reads.
enum TShortNumber : uint8_t { snNone, snInteger, snDecimal };

// Reads at `p` the most frequent numbers: a sign, then digits (of which at
// most 16 after the leading zeros) as an integer to `AInteger`, or digits, a
// full stop and digits of which one is not 0 (at most 28 after the leading
// zeros) as the inline decimal record PackInlineDecimal makes of them to
// `ARecord`. `p` moves past the digits. snNone, and `p` unchanged, for any
// other form or when the 32 units after the leading zeros would cross into
// the next page: the caller reads the number the general way. Works in
// registers, with no step per digit.
inline TShortNumber ReadShortNumber(const char16_t*& p, int64_t& AInteger, __m128i& ARecord) {
  const char16_t* q = p;
  const bool negative = *q == u'-';
  if (*q == u'-' || *q == u'+') ++q;
  if (static_cast<unsigned>(*q - u'0') > 9) return snNone;
  while (*q == u'0') ++q;
  constexpr unsigned kWindow = kNumberWindow;
  if (!NumberWindowInPage(q)) return snNone;
  const auto [lo, hi] = LoadDigitWindow(q);
  const __m128i nine = _mm_set1_epi8(9);
  auto digitBits = [&](__m128i v) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, nine), v)));
  };
  // Bit i set where unit i is not a digit, and every bit from 32 on.
  const uint64_t notDigit = ~static_cast<uint64_t>(digitBits(lo) | digitBits(hi) << 16);
  const auto integerCount = static_cast<size_t>(__builtin_ctzll(notDigit));
  const size_t fraction = integerCount + 1;
  if (fraction >= kWindow) return snNone;
  const uint8_t* const integerBytes = FirstBytes(integerCount);
  if (q[integerCount] != u'.') {
    if (integerCount > 16) return snNone;
    const uint64_t magnitude =
        ShortDigitsValue(_mm_and_si128(lo, LoadBytes(integerBytes)), static_cast<unsigned>(integerCount));
    AInteger = static_cast<int64_t>(negative ? 0 - magnitude : magnitude);
    p = q + integerCount;
    return snInteger;
  }
  const auto places = static_cast<size_t>(__builtin_ctzll(notDigit >> fraction));
  if (integerCount + places > kInlineDecimalDigits) return snNone;
  // The fraction's digits move one byte down over the full stop; all past
  // the last digit become 0.
  const __m128i integer0 = LoadBytes(integerBytes), integer1 = LoadBytes(integerBytes + 16);
  const uint8_t* const digitBytes = integerBytes - places;
  const __m128i fraction0 = _mm_andnot_si128(
      integer0, _mm_and_si128(_mm_or_si128(_mm_srli_si128(lo, 1), _mm_slli_si128(hi, 15)), LoadBytes(digitBytes)));
  const __m128i fraction1 =
      _mm_andnot_si128(integer1, _mm_and_si128(_mm_srli_si128(hi, 1), LoadBytes(digitBytes + 16)));
  // A fraction of zeros only (or none) makes an integer: the general way.
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(fraction0, fraction1), _mm_setzero_si128())) == 0xFFFF) {
    return snNone;
  }
  ARecord = InlineDecimalRecord(_mm_or_si128(_mm_and_si128(lo, integer0), fraction0),
                                _mm_or_si128(_mm_and_si128(hi, integer1), fraction1),
                                static_cast<unsigned>((integerCount + places) | places << 8) | (negative ? 0x8000u : 0u));
  p = q + fraction + places;
  return snDecimal;
}
#endif

}  // namespace vozaz::detail
