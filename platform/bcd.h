// The platform's decimal number: up to 64 decimal digits with a sign and a
// count of digits after the point, in a fixed 34-byte record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format.h"
#include "platform/types.h"

namespace platform {

struct TBcd {
  // The number of digits held, 0 to 64 (no digits is zero).
  uint8_t Precision = 0;
  // Bit 7: negative. Bits 0 to 5: how many of the digits follow the point.
  uint8_t SignSpecialPlaces = 0;
  // The digits, two per byte, high nibble first.
  uint8_t Fraction[32] = {};
};
static_assert(sizeof(TBcd) == 34, "TBcd is a 34-byte record");

constexpr int MaxBcdDigits = 64;
constexpr int MaxBcdPlaces = 63;

// The decimal zero.
inline constexpr TBcd NullBcd{};

// Text to decimal: an optional sign, digits with at most one point (a full
// stop, or the decimal separator of the settings) and at least one digit, then
// an optional exponent ("e" or "E", optional sign, digits). No blanks.
// Leading zeros of the integer part are dropped and every fraction digit is
// kept, so the text of a decimal with up to 64 significant digits comes back
// unchanged from BcdToStr. Fraction digits beyond 64 digits in all (or 63
// after the point) are rounded half away from zero; an integer part of more
// than 64 digits is invalid. StrToBcd raises EConvertError
// "'%s' is not a valid BCD value".
bool TryStrToBcd(std::u16string_view text, TBcd& value,
                 const TFormatSettings& settings = FormatSettings) noexcept;
TBcd StrToBcd(std::u16string_view text, const TFormatSettings& settings = FormatSettings);

// Decimal to text: "-" for negatives, the integer digits ("0" when there are
// none), and a full stop with the fraction digits when there are any. Zero is
// always "0". BcdToChars writes the text to `out` without allocating and
// returns its length, or 0 when the record is malformed (precision above 64,
// more places than digits, a nibble above 9); BcdToStr raises EConvertError
// "Invalid BCD value" for such a record.
constexpr size_t BcdToStrMaxLength = MaxBcdDigits + 3;
size_t BcdToChars(const TBcd& value, char16_t (&out)[BcdToStrMaxLength]) noexcept;
std::u16string BcdToStr(const TBcd& value);

// Decimal to float, correctly rounded.
double BcdToDouble(const TBcd& value);
Extended BcdToExtended(const TBcd& value);

// The shortest decimal that reads back as `value`. Raises EConvertError for
// NaN, infinities and magnitudes of 1E64 and above.
TBcd DoubleToBcd(double value);

bool BcdIsZero(const TBcd& value) noexcept;

// -1, 0 or 1 as `a` is less than, equal to or greater than `b` by value
// (1.50 equals 1.5; zero equals negative zero). Raises like BcdToStr for a
// malformed record.
int BcdCompare(const TBcd& a, const TBcd& b);

}  // namespace platform
