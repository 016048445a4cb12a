// Escaping text for JSON string literals straight into a string builder's
// storage. Shared by JsonCat and the encoder's writer, which makes one
// escaper per call and writes a name or a string with its quotes in one go;
// inline, so that short names cost no calls.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  // the head and the tail are written as they stand.
  void Append(dadevar::TDAdevarCatHelperW& ABuilder, std::u16string_view AHead, std::u16string_view S,
              std::u16string_view ATail) const;

 private:
  static constexpr char16_t kHexDigits[] = u"0123456789abcdef";

  bool IsPlain(char16_t c) const { return c < 0x7F ? FEscapes[c] == 0 : !FEscapeWide; }
  // Copies the plain units from `p` on to `d`, up to the end or the first
  // unit that needs an escape. `d` must have room for end - p units.
  void CopyPlain(const char16_t*& p, const char16_t* end, char16_t*& d) const;
  static char16_t* CopyUnits(char16_t* d, std::u16string_view S) {
    for (char16_t c : S) *d++ = c;
    return d;
  }

  const TEscapeTable& FEscapes;
  const bool FEscapeWide;
#if defined(__SSE2__)
  __m128i FSlash;
  __m128i FWideFloor;
#endif
};

inline void TJsonEscaper::CopyPlain(const char16_t*& p, const char16_t* end, char16_t*& d) const {
#if defined(__SSE2__)
  // Eight units at a time; a block holding a unit to escape gives its plain
  // units and ends the run. The whole block is stored: the room for the
  // remaining units covers it.
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 8) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(x, _mm_set1_epi16(u'"')), _mm_cmpeq_epi16(x, _mm_set1_epi16(u'\\'))),
        _mm_or_si128(_mm_cmpeq_epi16(x, FSlash),
                     _mm_cmpeq_epi16(_mm_subs_epu16(x, _mm_set1_epi16(0x1F)), zero)));  // below U+0020
    const __m128i wide =
        _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(x, FWideFloor), zero), _mm_cmpeq_epi16(zero, zero));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(special, wide)));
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
#endif
  while (p < end && IsPlain(*p)) *d++ = *p++;
}

// Room for the rest of the head, of the text (every unit as itself) and of
// the tail is kept at all times, so plain units need no check; an escape
// first makes sure of room for its six units besides.
inline void TJsonEscaper::Append(dadevar::TDAdevarCatHelperW& ABuilder, std::u16string_view AHead,
                                 std::u16string_view S, std::u16string_view ATail) const {
  const auto tail = static_cast<int64_t>(ATail.size());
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
      ABuilder.SetCurrent(d);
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
  ABuilder.SetCurrent(CopyUnits(d, ATail));
}

}  // namespace vozaz
