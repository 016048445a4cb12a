// Reading integers, hexadecimal numbers and extended-precision numbers.
#include <cmath>
#include <vector>

#include "text/char_classes.h"
#include "text/scanning.h"

namespace dadevar {

using namespace detail;

namespace {

bool StartsHexPrefix(const char16_t* p) {
  return p[0] == u'0' && (p[1] == u'x' || p[1] == u'X');
}

// Reads the decimal digits of a fraction that does not fit 64 bits: the first
// nineteen significant digits count, the rest are passed over (they lie
// beyond the 64-bit mantissa anyway). Returns digits / 10^k.
Extended ReadLongFraction(const char16_t*& p) {
  uint64_t digits = 0;
  int64_t scale = 0;
  for (; IsDecimalDigit(*p); ++p) {
    if (digits < 1000000000000000000ull) {
      digits = digits * 10 + (*p - u'0');
      ++scale;
    }
  }
  return static_cast<Extended>(digits) / std::pow(Extended(10), static_cast<Extended>(scale));
}

// One number without its exponent: the hexadecimal form, or the decimal form
// with integer part and fraction. `hasExponent` tells whether an "e" follows
// (the cursor is then behind it).
bool ReadMantissa(const char16_t*& p, Extended& value, bool& isFloat, bool& hasExponent) {
  hasExponent = false;
  if (*p == u'$' || *p == u'&' || StartsHexPrefix(p)) {
    p += (*p == u'0') ? 2 : 1;
    int64_t bits;
    ReadHexDigits(p, bits);
    value = static_cast<Extended>(bits);
    return true;  // the prefix alone is the value 0
  }
  const bool negative = *p == u'-';
  if (negative) ++p;
  int64_t integer;
  if (ReadInteger(p, integer) == 0) return false;
  value = static_cast<Extended>(integer);
  if (negative) value = -value;
  if (*p == u'.') {
    isFloat = true;
    ++p;
    const char16_t* fractionStart = p;
    int64_t fraction;
    size_t units = ReadInteger(p, fraction);
    Extended part = 0;
    if (units > 0) {
      part = static_cast<Extended>(fraction) / std::pow(Extended(10), static_cast<Extended>(units));
    } else {
      // Nothing read, as after "1." (the cursor stays behind the "."), or
      // more digits than 64 bits hold, which are read here.
      p = fractionStart;
      if (IsDecimalDigit(*p)) part = ReadLongFraction(p);
    }
    value = (negative || value < 0) ? value - part : value + part;
  }
  if (*p == u'e' || *p == u'E') {
    isFloat = true;
    ++p;
    hasExponent = true;
  }
  return true;
}

}  // namespace

size_t ReadHexDigits(const char16_t*& p, int64_t& value) noexcept {
  const char16_t* start = p;
  uint64_t bits = 0;
  for (int digit; (digit = HexDigitValue(*p)) >= 0; ++p) bits = (bits << 4) | static_cast<uint64_t>(digit);
  value = static_cast<int64_t>(bits);
  return static_cast<size_t>(p - start);
}

size_t ReadInteger(const char16_t*& p, int64_t& value) noexcept {
  const char16_t* start = p;
  if (*p == u'$') {
    ++p;
    return ReadHexDigits(p, value);
  }
  if (StartsHexPrefix(p)) {
    p += 2;
    return ReadHexDigits(p, value);
  }
  value = 0;
  const bool negative = *p == u'-';
  if (negative) {
    ++p;
  } else if (*p == u'+') {
    ++p;
    if (!IsDecimalDigit(*p)) return 0;
  }
  int64_t v = 0;
  for (; IsDecimalDigit(*p); ++p) {
    // Computed modulo 2^64; a step that does not divide back overflowed.
    int64_t next = static_cast<int64_t>(static_cast<uint64_t>(v) * 10u + static_cast<uint64_t>(*p - u'0'));
    if (next / 10 != v) {
      p = start;
      return 0;
    }
    v = next;
  }
  value = negative ? -v : v;
  return static_cast<size_t>(p - start);
}

namespace {

// part x 10^exponent. Dividing by an exact power of ten rounds 1.5e-2
// correctly, where multiplying by the inexact 10^-2 could be off by one
// unit. Where 10^exponent alone lies beyond the float range but the result
// may not (1e-4940 is a subnormal number, 0.001e4935 a large one), the
// scaling goes in steps; a part that reaches zero or infinity ends them.
Extended ScaleByPowerOfTen(Extended part, Extended exponent) {
  if (part == 0) return part;  // even for an exponent whose power of ten is infinite
  constexpr Extended kStep = 4000;  // 10^4000 lies within the extended range
  while (exponent > kStep && part != 0 && std::isfinite(part)) {
    part *= std::pow(Extended(10), kStep);
    exponent -= kStep;
  }
  while (exponent < -kStep && part != 0) {
    part /= std::pow(Extended(10), kStep);
    exponent += kStep;
  }
  return exponent < 0 ? part / std::pow(Extended(10), -exponent) : part * std::pow(Extended(10), exponent);
}

}  // namespace

bool ReadNumber(const char16_t*& p, Extended& value, bool& isFloat) {
  const char16_t* start = p;
  isFloat = false;
  // "1e2e3" is 1 x 10^(2 x 10^3): the exponent is itself a number. The parts
  // are gathered first and scaled from the right, so no input nests calls;
  // only chains of more than a few exponents allocate.
  constexpr size_t InlineParts = 4;
  Extended inlineParts[InlineParts];
  std::vector<Extended> moreParts;
  size_t count = 0;
  bool hasExponent = true;
  bool partIsFloat = false;
  while (hasExponent) {
    Extended part;
    if (!ReadMantissa(p, part, count == 0 ? isFloat : partIsFloat, hasExponent)) {
      p = start;
      return false;
    }
    if (count < InlineParts)
      inlineParts[count] = part;
    else
      moreParts.push_back(part);
    ++count;
  }
  auto partAt = [&](size_t i) { return i < InlineParts ? inlineParts[i] : moreParts[i - InlineParts]; };
  Extended result = partAt(count - 1);
  for (size_t i = count - 1; i-- > 0;) {
    result = ScaleByPowerOfTen(partAt(i), result);
    if (!std::isfinite(result)) {  // overflow, or 0 x infinity
      p = start;
      return false;
    }
  }
  value = result;
  return true;
}

bool ReadNumber(const char16_t*& p, Extended& value) {
  bool isFloat;
  return ReadNumber(p, value, isFloat);
}

}  // namespace dadevar
