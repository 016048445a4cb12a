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

// True when 16 bytes at `p` lie in one page.
inline bool BlockInPage(const char16_t* p) {
  return (reinterpret_cast<uintptr_t>(p) & (kPageSize - 1)) <= kPageSize - 16;
}

// A bit pair per code unit of the block at `p`: set where the unit is tab, LF, CR or space.
inline unsigned AsciiBlankMask(const char16_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i spaces = _mm_cmpeq_epi16(v, _mm_set1_epi16(u' '));
  const __m128i lf = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\n'));
  const __m128i cr = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\r'));
  const __m128i tab = _mm_cmpeq_epi16(v, _mm_set1_epi16(u'\t'));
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

// The first unit at or after `p` that is `AQuote`, a backslash or NUL, in
// NUL-terminated text.
inline const char16_t* FindQuoteOrEscape(const char16_t* p, char16_t AQuote) {
#ifdef VOZAZ_SSE2_SCAN
  const __m128i quote = _mm_set1_epi16(static_cast<short>(AQuote));
  const __m128i backslash = _mm_set1_epi16(u'\\');
  const __m128i zero = _mm_setzero_si128();
  while (BlockInPage(p)) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, quote), _mm_cmpeq_epi16(v, backslash)),
                                     _mm_cmpeq_epi16(v, zero));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return p + static_cast<unsigned>(__builtin_ctz(mask)) / 2;
    p += 8;
  }
#endif
  while (*p != AQuote && *p != u'\\' && *p != 0) ++p;
  return p;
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

}  // namespace vozaz::detail
