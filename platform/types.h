// Basic value types of the platform: the 80-bit float, currency and byte arrays.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <vector>

namespace platform {

// The integer types that hold numbers rather than characters: not bool, and
// no character type (signed and unsigned char, int8_t and uint8_t among them,
// are numbers).
template <class T>
concept IntegerNumber = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> &&
                        !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t> &&
                        !std::same_as<T, wchar_t>;

// The extended-precision float: x87 80-bit format (64-bit significand with an
// explicit integer bit, 15-bit exponent). Stored values rely on its layout.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the x87 80-bit format");

// A fixed-point amount with four decimals, kept as its value times 10000.
struct Currency {
  int64_t Scaled = 0;

  Extended ToExtended() const { return static_cast<Extended>(Scaled) / 10000; }
  friend bool operator==(Currency, Currency) = default;
};

using TBytes = std::vector<uint8_t>;

}  // namespace platform
