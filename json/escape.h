// Escaping text for JSON string literals straight into a string builder's
// storage. Shared by JsonCat and the encoder's writer, which makes one
// escaper per call and writes a name or a string with its quotes in one go;
// inline, so that short names cost no calls.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/unit_copy.h"
#include "json/vozaz.h"
#include "text/string_builder.h"

namespace vozaz {

class TJsonEscaper {
 public:
  // What a code unit below U+007F becomes: 0 keeps it, 'u' writes \u00XX,
  // any other letter writes a backslash and that letter.
  using TEscapeTable = std::array<char16_t, 0x7F>;

  // Reads jesDoEscape and jesEscapeSlashes.
  explicit TJsonEscaper(TJsonEncodeSettings ASettings);

  // Appends `AHead`, then `S` escaped up to its first U+0000, then `ATail`;
  // the head and the tail are written as they stand. At least `AAfter`
  // units are left free after them.
  void Append(dadevar::TDAdevarCatHelperW& ABuilder, std::u16string_view AHead, std::u16string_view S,
              std::u16string_view ATail, int64_t AAfter = 0) const;

 private:
  static constexpr char16_t kHexDigits[] = u"0123456789abcdef";

  bool IsPlain(char16_t c) const { return c < 0x7F ? FEscapes[c] == 0 : !FEscapeWide; }
  // Copies the plain units from `p` on to `d`, up to the end or the first
  // unit that needs an escape. `d` must have room for end - p units.
  void CopyPlain(const char16_t*& p, const char16_t* end, char16_t*& d) const;
#if defined(__SSE2__)
  // Two mask bits for each of the eight units of `x` that needs an escape.
  unsigned SpecialUnits(__m128i x) const;
#endif
  static char16_t* CopyUnits(char16_t* d, std::u16string_view S) {
    detail::CopyUnits(d, S.data(), S.size());
    return d + S.size();
  }

  const TEscapeTable& FEscapes;
  const bool FEscapeWide;
#if defined(__SSE2__)
  __m128i FSlash;
  __m128i FWideFloor;
#endif
};

#if defined(__SSE2__)
inline unsigned TJsonEscaper::SpecialUnits(__m128i x) const {
  const __m128i zero = _mm_setzero_si128();
  const __m128i special = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi16(x, _mm_set1_epi16(u'"')), _mm_cmpeq_epi16(x, _mm_set1_epi16(u'\\'))),
      _mm_or_si128(_mm_cmpeq_epi16(x, FSlash),
                   _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(0x1F)), zero)));  // below U+0020
  const __m128i wide =
      _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(x, FWideFloor), zero), _mm_cmpeq_epi16(zero, zero));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, wide)));
}
#endif

inline void TJsonEscaper::CopyPlain(const char16_t*& p, const char16_t* end, char16_t*& d) const {
#if defined(__SSE2__)
  // Eight units at a time; a block holding a unit to escape gives its plain
  // units and ends the run. The whole block is stored: the room for the
  // remaining units covers it.
  const char16_t* const start = p;
  while (end - p >= 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask = SpecialUnits(x);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), x);
    if (mask != 0) {
      const int plain = __builtin_ctz(mask) / 2;
      p += plain;
      d += plain;
      return;
    }
    p += 8;
    d += 8;
  }
  // A tail of a run of eight units or more: the last eight units of the text
  // again, whose first ones this run has already copied unchanged.
  if (p < end && end - start >= 8) {
    const auto copied = static_cast<int>(8 - (end - p));
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(end - 8));
    const unsigned mask = SpecialUnits(x) >> (2 * copied);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d - copied), x);
    const int64_t plain = mask != 0 ? __builtin_ctz(mask) / 2 : end - p;
    p += plain;
    d += plain;
    return;
  }
  // A short run (most names) is tested in one go from its first and last
  // four (or two) units, which overlap; when all are plain both are stored.
  const int64_t count = end - p;
  if (count >= 4 && count < 8) {
    const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(end - 4));
    if (SpecialUnits(_mm_unpacklo_epi64(head, tail)) == 0) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d), head);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + count - 4), tail);
      p = end;
      d += count;
      return;
    }
  } else if (count >= 2 && count < 4) {
    uint32_t head, tail;
    std::memcpy(&head, p, sizeof head);
    std::memcpy(&tail, end - 2, sizeof tail);
    const __m128i both = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(head)),
                                            _mm_cvtsi32_si128(static_cast<int>(tail)));
    if ((SpecialUnits(both) & 0xFF) == 0) {  // the four units held; the rest are zeros
      std::memcpy(d, &head, sizeof head);
      std::memcpy(d + count - 2, &tail, sizeof tail);
      p = end;
      d += count;
      return;
    }
  }
#endif
  while (p < end && IsPlain(*p)) *d++ = *p++;
}

// Room for the rest of the head, of the text (every unit as itself), of
// the tail and `AAfter` is kept at all times, so plain units need no check; an escape
// first makes sure of room for its six units besides.
// Always inline: the constant head and tail then cost no loops, and a call
// per name or string would cost more than most of them take to copy.
[[gnu::always_inline]] inline void TJsonEscaper::Append(dadevar::TDAdevarCatHelperW& ABuilder,
                                                        std::u16string_view AHead, std::u16string_view S,
                                                        std::u16string_view ATail, int64_t AAfter) const {
  const auto tail = static_cast<int64_t>(ATail.size()) + AAfter;
  const auto room = static_cast<int64_t>(AHead.size() + S.size()) + tail;
  if (ABuilder.Last() - ABuilder.Current() < room) ABuilder.IncSize(room);
  char16_t* d = CopyUnits(ABuilder.Current(), AHead);
  const char16_t* p = S.data();
  const char16_t* const end = p + S.size();
  for (;;) {
    CopyPlain(p, end, d);
    if (p == end || *p == 0) break;
    const char16_t c = *p++;
    const int64_t needed = 6 + (end - p) + tail;
    if (ABuilder.Last() - d < needed) {
      ABuilder.SetCurrentWithin(d);
      ABuilder.IncSize(needed);
      d = ABuilder.Current();
    }
    const char16_t letter = c < 0x7F ? FEscapes[c] : u'u';
    *d++ = u'\\';
    *d++ = letter;
    if (letter == u'u') {
      d[0] = kHexDigits[c >> 12];
      d[1] = kHexDigits[(c >> 8) & 0xF];
      d[2] = kHexDigits[(c >> 4) & 0xF];
      d[3] = kHexDigits[c & 0xF];
      d += 4;
    }
  }
  ABuilder.SetCurrentWithin(CopyUnits(d, ATail));
}

}  // namespace vozaz
