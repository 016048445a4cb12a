/*
 * Checks the readers that turn UTF-16 text into integers and floating-point values. They take a
 * cursor by reference and move it past what they consumed, so the tests compare the cursor's
 * offset as well as the value. ExactText places the terminator at the very end of a heap block,
 * which exposes any lookahead past it. ReadNumber puts the cursor back on failure, whereas
 * ReadInteger may leave it behind a prefix or a plus sign.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "exact_text.h"
#include "text/scanning.h"

using namespace dadevar;

TEST(Numbers, ReadHexDigits) {
  struct Case {
    std::u16string text;
    // The number of digits is both the expected result and the distance the cursor moves.
    size_t digits;
    int64_t value;
  } cases[] = {
      {u"1F", 2, 31},
      {u"aBcDeFg", 6, 0xABCDEF},
      {u"g", 0, 0},
      {u"", 0, 0},
      {u"FFFFFFFFFFFFFFFF", 16, -1},
      {u"123456789ABCDEF01", 17, 0x23456789ABCDEF01},  // the first digit is shifted out
  };
  for (const auto& c : cases) {
    ExactText t(c.text);
    const char16_t* p = t.c_str();
    // Starting from 99 shows that value is set to 0 even when no digit is found.
    int64_t value = 99;
    EXPECT_EQ(ReadHexDigits(p, value), c.digits) << c.digits;
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(p - t.c_str(), static_cast<ptrdiff_t>(c.digits));
  }
}

TEST(Numbers, ReadInteger) {
  struct Case {
    std::u16string text;
    // For decimals the sign is counted, so a minus and 19 digits give 20. A result of 0 means no
    // number was read, yet the cursor may still have moved past "$", "0x" or "+".
    size_t result;
    // The limit applies to the magnitude, so 9223372036854775808 is refused even with a minus sign
    // in front.
    int64_t value;
    size_t cursor;
  } cases[] = {
      {u"123x", 3, 123, 3},
      {u"9223372036854775807", 19, INT64_MAX, 19},
      {u"-9223372036854775807", 20, -INT64_MAX, 20},
      {u"9223372036854775808", 0, 0, 0},   // overflow: cursor restored
      {u"-9223372036854775808", 0, 0, 0},
      {u"00000000000000000000000001", 26, 1, 26},
      {u"$1F", 2, 31, 3},                  // the count is of hex digits only
      {u"0x1f", 2, 31, 4},
      {u"0XfF", 2, 255, 4},
      {u"$", 0, 0, 1},
      {u"0x", 0, 0, 2},
      {u"-a", 1, 0, 1},                    // "-" alone is 0
      {u"-", 1, 0, 1},
      {u"+5", 2, 5, 2},
      {u"+", 0, 0, 1},                     // stays behind the "+"
      {u"+x", 0, 0, 1},
      {u"", 0, 0, 0},
      {u"x", 0, 0, 0},
  };
  for (const auto& c : cases) {
    ExactText t(c.text);
    const char16_t* p = t.c_str();
    int64_t value = 0;
    EXPECT_EQ(ReadInteger(p, value), c.result) << std::string(c.text.begin(), c.text.end());
    // On a result of 0 the test makes no demand on value.
    if (c.result > 0) {
      EXPECT_EQ(value, c.value) << std::string(c.text.begin(), c.text.end());
    }
    EXPECT_EQ(p - t.c_str(), static_cast<ptrdiff_t>(c.cursor)) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(Numbers, ReadNumber) {
  struct Case {
    std::u16string text;
    bool ok;
    long double value;
    // Set by a decimal point or an exponent, not by the value: "1." is a float while "42" and the
    // hexadecimal forms are not.
    bool isFloat;
    size_t cursor;  // where it stops on success
  } cases[] = {
      {u"1.5e2", true, 150, true, 5},
      {u"1.", true, 1, true, 2},
      {u"1.x", true, 1, true, 2},
      {u"-0.5", true, -0.5L, true, 4},
      {u"-1.25", true, -1.25L, true, 5},
      {u"0x10", true, 16, false, 4},
      {u"$10", true, 16, false, 3},
      {u"&10", true, 16, false, 3},
      {u"$", true, 0, false, 1},
      {u"0x", true, 0, false, 2},
      {u"0xFFFFFFFFFFFFFFFF", true, -1, false, 18},
      {u"42", true, 42, false, 2},
      {u"12abc", true, 12, false, 2},
      {u"1e3", true, 1000, true, 3},
      {u"1E-2", true, 0.01L, true, 4},
      {u"1e+2", true, 100, true, 4},
      {u"2e0.5", true, 2 * std::sqrt(10.0L), true, 5},
      {u"1e1e1", true, 1e10L, true, 5},             // the exponent is itself a number
      {u"1e$A", true, 1e10L, true, 4},
      {u"1.05", true, 1.05L, true, 4},
      {u"0.000001", true, 1e-6L, true, 8},
      {u"9223372036854775807", true, 9223372036854775807.0L, false, 19},
      {u"0.12345678901234567890123", true, 0.1234567890123456789L, true, 25},  // long fractions are read
      {u"1e4000", true, 1e4000L, true, 6},           // beyond double, within extended
      {u"1e", false, 0, false, 0},
      {u"1e-", false, 0, false, 0},
      {u"1ex", false, 0, false, 0},
      {u".5", false, 0, false, 0},
      {u"-", false, 0, false, 0},
      {u"-x", false, 0, false, 0},
      {u"+", false, 0, false, 0},
      {u"", false, 0, false, 0},
      {u"x", false, 0, false, 0},
      {u"12345678901234567890", false, 0, false, 0},  // 20 digits overflow the integer part
      {u"1e5000", false, 0, false, 0},               // overflow to infinity
      {u"-1e5000", false, 0, false, 0},
      {u"0e5000", true, 0, true, 6},                  // zero, though 10^5000 alone is infinite
      {u"1e1e1e1e1", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    ExactText t(c.text);
    std::string shown(c.text.begin(), c.text.end());
    const char16_t* p = t.c_str();
    // Both outputs start with wrong contents, so a reader that succeeds without setting them is
    // caught.
    long double value = 7;
    bool isFloat = !c.isFloat;
    ASSERT_EQ(ReadNumber(p, value, isFloat), c.ok) << shown;
    if (c.ok) {
      // The tolerance is relative, so an expected zero must be matched exactly. In the chained
      // failure case 1e1 is 10, the next level is 1e10, and ten to that power is infinite.
      EXPECT_LE(std::fabs(value - c.value), std::fabs(c.value) * 1e-18L) << shown << " gave " << static_cast<double>(value);
      EXPECT_EQ(isFloat, c.isFloat) << shown;
      EXPECT_EQ(p - t.c_str(), static_cast<ptrdiff_t>(c.cursor)) << shown;
    } else {
      // A failed read must leave the cursor at the start, even after digits were consumed as in
      // "1ex".
      EXPECT_EQ(p, t.c_str()) << shown;
    }
  }
}

TEST(Numbers, ReadNumberRoundsCorrectly) {
  // These values must equal the compiler's literals exactly. Since 0.01 has no exact binary form,
  // computing 1.5 times 0.01 rounds twice and can miss 0.015 in the last bit.
  struct Case {
    std::u16string text;
    long double value;
  } cases[] = {{u"-0.5", -0.5L}, {u"1.5e-2", 0.015L}, {u"1e-2", 0.01L}, {u"0.1", 0.1L},
               {u"123.456", 123.456L}, {u"2.5e3", 2500.0L}, {u"-7e-3", -0.007L}};
  for (const auto& c : cases) {
    ExactText t(c.text);
    const char16_t* p = t.c_str();
    Extended v;
    ASSERT_TRUE(ReadNumber(p, v));
    EXPECT_EQ(v, c.value) << std::string(c.text.begin(), c.text.end());
  }
}

// Powers of ten beyond the float range whose products are within it.
TEST(Numbers, ReadNumberReachesTheEndsOfTheRange) {
  // In "0.001e4935" the power 10^4935 exceeds the extended range although the product 1e4932 fits,
  // so scaling in one step would give infinity.
  struct Case {
    std::u16string text;
    long double value;
  } cases[] = {{u"1e-4940", 1e-4940L}, {u"-2.5e-4945", -2.5e-4945L}, {u"0.001e4935", 1e4932L},
               // Zero stays zero where the power of ten alone is infinite.
               {u"0e4933", 0.0L}, {u"-0.0e99999", -0.0L}, {u"0e1e9", 0.0L}};
  for (const auto& c : cases) {
    ExactText t(c.text);
    const char16_t* p = t.c_str();
    Extended v = 0;
    ASSERT_TRUE(ReadNumber(p, v)) << std::string(c.text.begin(), c.text.end());
    // Values near 1e-4945 are subnormal and carry few significant bits, hence the much wider
    // tolerance than in the tests above.
    EXPECT_LE(std::fabs(v - c.value), std::fabs(c.value) * 1e-6L) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(Numbers, ReadNumberIsNotDeepenedByLongExponentChains) {
  // A long chain of exponents is read without nesting calls.
  std::u16string chain = u"1";
  // Each exponent is itself a number, so the chain reduces from the right to 0 and the result is 1
  // times 10^0. One nested call per level could exhaust the stack at 200000 levels.
  for (int i = 0; i < 200000; ++i) chain += u"e0";
  ExactText t(chain);
  const char16_t* p = t.c_str();
  Extended v;
  ASSERT_TRUE(ReadNumber(p, v));
  EXPECT_EQ(v, 1.0L);
  EXPECT_EQ(*p, 0);
}
