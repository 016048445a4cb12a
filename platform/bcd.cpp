#include "platform/bcd.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "platform/exceptions.h"

namespace platform {
namespace {

constexpr uint8_t kNegative = 0x80;
constexpr uint8_t kPlacesMask = 0x3F;
// Exponents are read up to this size; anything larger cannot fit 64 digits.
constexpr int64_t kExponentLimit = 1000000000;

inline uint8_t DigitOf(const TBcd& bcd, int index) {
  uint8_t byte = bcd.Fraction[index >> 1];
  return (index & 1) != 0 ? byte & 0x0F : byte >> 4;
}

void SetDigit(TBcd& bcd, int index, uint8_t digit) {
  uint8_t& byte = bcd.Fraction[index >> 1];
  byte = (index & 1) != 0 ? static_cast<uint8_t>((byte & 0xF0) | digit)
                          : static_cast<uint8_t>((byte & 0x0F) | (digit << 4));
}

template <class Char>
bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

// Reads a decimal text (UTF-16 or ASCII) into a record; see TryStrToBcd.
template <class Char>
bool ParseBcd(const Char* text, size_t length, char16_t separator, TBcd& value) {
  size_t i = 0;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t intBegin = i;
  while (i < length && IsDigit(text[i])) ++i;
  size_t intEnd = i, fracBegin = i, fracEnd = i;
  if (i < length && (text[i] == '.' || text[i] == separator)) {
    fracBegin = ++i;
    while (i < length && IsDigit(text[i])) ++i;
    fracEnd = i;
  }
  if (intBegin == intEnd && fracBegin == fracEnd) return false;
  int64_t exponent = 0;
  if (i < length && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
    size_t start = i;
    for (; i < length && IsDigit(text[i]); ++i)
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
    if (i == start) return false;
    if (negativeExponent) exponent = -exponent;
  }
  if (i != length) return false;

  // The significant digits D: the integer digits without their leading zeros,
  // then the fraction digits. `point` counts the digits of D before the point
  // once the exponent has moved it; beyond either end of D the digits are 0.
  while (intBegin < intEnd && text[intBegin] == '0') ++intBegin;
  const int64_t intLength = static_cast<int64_t>(intEnd - intBegin);
  const int64_t total = intLength + static_cast<int64_t>(fracEnd - fracBegin);
  auto digitAt = [&](int64_t k) -> uint8_t {
    if (k < 0 || k >= total) return 0;
    return static_cast<uint8_t>(k < intLength ? text[intBegin + k] - '0'
                                              : text[fracBegin + (k - intLength)] - '0');
  };
  const int64_t point = intLength + exponent;
  // The integer part runs from `first` to `point`, without leading zeros
  // (those appear only when the exponent moved fraction digits before the point).
  int64_t first = std::min<int64_t>(0, point);
  if (first == 0) {
    const int64_t end = std::min(point, total);
    while (first < end && digitAt(first) == 0) ++first;
    if (first == end) first = point;
  }
  const int64_t intDigits = point - first;
  if (intDigits > MaxBcdDigits) return false;
  const int64_t places = std::max(total, point) - point;
  int64_t keptPlaces = std::min<int64_t>({places, MaxBcdPlaces, MaxBcdDigits - intDigits});

  TBcd result{};
  int count = 0;
  for (int64_t k = first; k < point + keptPlaces; ++k) SetDigit(result, count++, digitAt(k));
  if (keptPlaces < places && digitAt(point + keptPlaces) >= 5) {
    int j = count - 1;
    while (j >= 0 && DigitOf(result, j) == 9) SetDigit(result, j--, 0);
    if (j >= 0) {
      SetDigit(result, j, static_cast<uint8_t>(DigitOf(result, j) + 1));
    } else {
      // All nines rounded up: a leading 1 joins the integer part, and the
      // last fraction digit (now a zero) makes room for it when needed.
      if (count == MaxBcdDigits) {
        if (keptPlaces == 0) return false;
        --count;
        --keptPlaces;
      }
      for (int m = count; m > 0; --m) SetDigit(result, m, DigitOf(result, m - 1));
      SetDigit(result, 0, 1);
      ++count;
    }
  }
  bool zero = true;
  for (int k = 0; k < count && zero; ++k) zero = DigitOf(result, k) == 0;
  result.Precision = static_cast<uint8_t>(count);
  result.SignSpecialPlaces =
      static_cast<uint8_t>((negative && !zero ? kNegative : 0) | keptPlaces);
  value = result;
  return true;
}

// Where the digits of a well-formed record lie; `valid` is false otherwise.
struct BcdLayout {
  bool valid = false;
  bool zero = true;
  bool negative = false;
  int intBegin = 0;  // first non-zero integer digit
  int intEnd = 0;    // the point
  int count = 0;
};

BcdLayout LayoutOf(const TBcd& bcd) {
  BcdLayout layout;
  int places = bcd.SignSpecialPlaces & kPlacesMask;
  if (bcd.Precision > MaxBcdDigits || places > bcd.Precision) return layout;
  layout.count = bcd.Precision;
  layout.intEnd = bcd.Precision - places;
  for (int k = 0; k < layout.count; ++k) {
    uint8_t digit = DigitOf(bcd, k);
    if (digit > 9) return layout;
    if (digit != 0) layout.zero = false;
  }
  while (layout.intBegin < layout.intEnd && DigitOf(bcd, layout.intBegin) == 0) ++layout.intBegin;
  layout.negative = (bcd.SignSpecialPlaces & kNegative) != 0 && !layout.zero;
  layout.valid = true;
  return layout;
}

[[noreturn]] void RaiseInvalidBcd() { throw EConvertError(u"Invalid BCD value"); }


}  // namespace

bool TryStrToBcd(std::u16string_view text, TBcd& value, const TFormatSettings& settings) noexcept {
  return ParseBcd(text.data(), text.size(), settings.DecimalSeparator, value);
}

TBcd StrToBcd(std::u16string_view text, const TFormatSettings& settings) {
  TBcd value;
  if (!TryStrToBcd(text, value, settings))
    throw EConvertError(Format(u"'%s' is not a valid BCD value", text));
  return value;
}

size_t BcdToChars(const TBcd& value, char16_t (&out)[BcdToStrMaxLength]) noexcept {
  const int count = value.Precision;
  const int places = value.SignSpecialPlaces & kPlacesMask;
  if (count > MaxBcdDigits || places > count) return 0;
  // Every digit as text first, a byte (two digits) at a time; the same pass
  // finds nibbles above 9 (a malformed record) and whether any digit is not 0.
  char16_t digits[MaxBcdDigits];
  unsigned bad = 0, nonZero = 0;
  const int pairs = count >> 1;
  for (int i = 0; i < pairs; ++i) {
    const unsigned byte = value.Fraction[i];
    const unsigned high = byte >> 4, low = byte & 0x0F;
    bad |= (high + 6) | (low + 6);  // bit 4 is set exactly for a nibble above 9
    nonZero |= byte;
    // Both units in one store: the first digit in the low half.
    const uint32_t text = (u'0' + high) | ((u'0' + low) << 16);
    std::memcpy(digits + 2 * i, &text, sizeof text);
  }
  if ((count & 1) != 0) {  // the low half of the last byte is no digit
    const unsigned high = value.Fraction[pairs] >> 4;
    bad |= high + 6;
    nonZero |= high;
    digits[count - 1] = static_cast<char16_t>(u'0' + high);
  }
  if ((bad & 0x10) != 0) return 0;
  char16_t* p = out;
  if (nonZero == 0) {
    *p = u'0';
    return 1;
  }
  if ((value.SignSpecialPlaces & kNegative) != 0) *p++ = u'-';
  // Leading zeros of the integer part are dropped ("0" when none is left).
  const int intEnd = count - places;
  int k = 0;
  while (k < intEnd && digits[k] == u'0') ++k;
  if (k == intEnd) *p++ = u'0';
  for (; k < intEnd; ++k) *p++ = digits[k];
  if (places > 0) {
    *p++ = u'.';
    for (; k < count; ++k) *p++ = digits[k];
  }
  return static_cast<size_t>(p - out);
}

std::u16string BcdToStr(const TBcd& value) {
  char16_t text[BcdToStrMaxLength];
  size_t length = BcdToChars(value, text);
  if (length == 0) RaiseInvalidBcd();
  return std::u16string(text, length);
}

double BcdToDouble(const TBcd& value) {
  char16_t text[BcdToStrMaxLength];
  size_t length = BcdToChars(value, text);
  if (length == 0) RaiseInvalidBcd();
  char ascii[BcdToStrMaxLength];
  for (size_t i = 0; i < length; ++i) ascii[i] = static_cast<char>(text[i]);
  double result = 0;
  std::from_chars(ascii, ascii + length, result);
  return result;
}

Extended BcdToExtended(const TBcd& value) {
  char16_t text[BcdToStrMaxLength];
  size_t length = BcdToChars(value, text);
  if (length == 0) RaiseInvalidBcd();
  Extended result = 0;
  TryStrToFloat(std::u16string_view(text, length), result, TFormatSettings::Invariant());
  return result;
}

TBcd DoubleToBcd(double value) {
  char text[32];
  TBcd result;
  if (std::isfinite(value)) {
    // The shortest digits that read back as `value`: the plain form of
    // to_chars writes a large whole number with all the binary value's digits.
    char* end = std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific).ptr;
    if (ParseBcd(text, static_cast<size_t>(end - text), u'.', result)) return result;
  }
  throw EConvertError(Format(u"'%s' is not a valid BCD value", FloatToStr(value)));
}

bool BcdIsZero(const TBcd& value) noexcept {
  BcdLayout layout = LayoutOf(value);
  return layout.valid && layout.zero;
}

int BcdCompare(const TBcd& a, const TBcd& b) {
  BcdLayout la = LayoutOf(a), lb = LayoutOf(b);
  if (!la.valid || !lb.valid) RaiseInvalidBcd();
  if (la.zero && lb.zero) return 0;
  if (la.negative != lb.negative) return la.negative ? -1 : 1;
  // Compare magnitudes, then flip for negatives.
  int magnitude = 0;
  int intA = la.intEnd - la.intBegin, intB = lb.intEnd - lb.intBegin;
  if (intA != intB) {
    magnitude = intA < intB ? -1 : 1;
  } else {
    for (int k = 0; k < intA && magnitude == 0; ++k) {
      int da = DigitOf(a, la.intBegin + k), db = DigitOf(b, lb.intBegin + k);
      if (da != db) magnitude = da < db ? -1 : 1;
    }
    int placesA = la.count - la.intEnd, placesB = lb.count - lb.intEnd;
    for (int k = 0; k < std::max(placesA, placesB) && magnitude == 0; ++k) {
      int da = k < placesA ? DigitOf(a, la.intEnd + k) : 0;
      int db = k < placesB ? DigitOf(b, lb.intEnd + k) : 0;
      if (da != db) magnitude = da < db ? -1 : 1;
    }
  }
  return la.negative ? -magnitude : magnitude;
}

}  // namespace platform
