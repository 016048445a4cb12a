// Copying and comparing the short texts that names and values mostly are: a
// few fixed-size moves that may overlap cost less than a call to memcpy or memcmp.
#pragma once

#include <cstddef>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vozaz::detail {

// Copies `n` code units from `ASource` to `ATarget` (which do not overlap).
inline void CopyUnits(char16_t* ATarget, const char16_t* ASource, size_t n) noexcept {
  if (n >= 8) {
    if (n > 16) {
      std::memcpy(ATarget, ASource, n * sizeof(char16_t));
      return;
    }
    std::memcpy(ATarget, ASource, 16);
    std::memcpy(ATarget + n - 8, ASource + n - 8, 16);
  } else if (n >= 4) {
    std::memcpy(ATarget, ASource, 8);
    std::memcpy(ATarget + n - 4, ASource + n - 4, 8);
  } else if (n >= 2) {
    std::memcpy(ATarget, ASource, 4);
    std::memcpy(ATarget + n - 2, ASource + n - 2, 4);
  } else if (n == 1) {
    ATarget[0] = ASource[0];
  }
}

// Whether the `n` code units at `a` and `b` are the same. Up to 32 units
// take no call: names of that length are compared once for every member a
// parse reads.
[[gnu::always_inline]] inline bool SameUnits(const char16_t* a, const char16_t* b, size_t n) noexcept {
  const auto same = [](const char16_t* x, const char16_t* y, size_t bytes) { return std::memcmp(x, y, bytes) == 0; };
  if (n >= 8) {
    if (n > 32) return same(a, b, n * sizeof(char16_t));
#ifdef __SSE2__
    // Two or four runs of eight units that may overlap, their differences
    // gathered before one test.
    const auto differ = [](const char16_t* x, const char16_t* y) {
      return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)),
                           _mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    };
    __m128i difference = _mm_or_si128(differ(a, b), differ(a + n - 8, b + n - 8));
    if (n > 16) difference = _mm_or_si128(difference, _mm_or_si128(differ(a + 8, b + 8), differ(a + n - 16, b + n - 16)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(difference, _mm_setzero_si128())) == 0xFFFF;
#else
    if (n > 16) return same(a, b, n * sizeof(char16_t));
    return same(a, b, 16) && same(a + n - 8, b + n - 8, 16);
#endif
  }
  if (n >= 4) return same(a, b, 8) && same(a + n - 4, b + n - 4, 8);
  if (n >= 2) return same(a, b, 4) && same(a + n - 2, b + n - 2, 4);
  return n == 0 || a[0] == b[0];
}

}  // namespace vozaz::detail
