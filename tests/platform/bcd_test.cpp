/*
 * Checks decimal values held as packed digits: reading them from text and floats, writing them
 * back, comparing them, and refusing bad ones. Most cases send a text through StrToBcd and
 * BcdToStr and compare the result, so parser and writer are tested together. Records filled in by
 * hand then test the writer alone, with layouts the parser need not produce.
 */
#include "platform/bcd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/exceptions.h"

using namespace platform;

namespace {

// Invariant settings fix the decimal separator, so the expected texts hold whatever the default
// settings are.
std::u16string RoundTrip(std::u16string_view text) {
  return BcdToStr(StrToBcd(text, TFormatSettings::Invariant()));
}

TEST(BcdTest, DecimalTextsSurviveExactlyUpToSixtyFourDigits) {
  const std::u16string sixtyFour = u"1234567890123456789012345678901234567890123456789012345678901234";
  for (const std::u16string& text : std::initializer_list<std::u16string>{
           u"0", u"1", u"-1", u"1.5", u"-0.25", u"1.50", u"0.000000000000000000001",
        u"123456789012345678901234567890.123456789",
        u"-9223372036854775809",  // beyond the 64-bit integers
        sixtyFour, u"-" + sixtyFour, u"0." + sixtyFour.substr(1),
        sixtyFour.substr(0, 20) + u"." + sixtyFour.substr(20)}) {
    EXPECT_EQ(RoundTrip(text), text) << std::string(text.begin(), text.end());
  }
  // The count of places shares a byte with the sign, so a positive value with 32 places reads as
  // plain 32. Digits are packed two to a byte, high half first: 1 and 2 give 0x12.
  TBcd full = StrToBcd(sixtyFour.substr(0, 32) + u"." + sixtyFour.substr(32));
  EXPECT_EQ(full.Precision, 64);
  EXPECT_EQ(full.SignSpecialPlaces, 32);
  EXPECT_EQ(full.Fraction[0], 0x12);
}

// An exponent only moves the point: 12.5e-1 has one place and gains another, giving 1.25. Zero
// loses its sign and its places, while other values keep trailing zeros, as 1.50 does above.
TEST(BcdTest, OtherSpellingsComeBackInTheCanonicalForm) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"+1.5", u"1.5"},      {u"007.5", u"7.5"},      {u".5", u"0.5"},
      {u"5.", u"5"},          {u"-0", u"0"},           {u"0.00", u"0"},
      {u"-0.000", u"0"},      {u"1e3", u"1000"},       {u"1.5E-7", u"0.00000015"},
      {u"12.5e-1", u"1.25"},  {u"0.05e2", u"5"},       {u"0.0e9", u"0"},
      {u"1E20", u"100000000000000000000"},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(RoundTrip(text), expected) << std::string(text.begin(), text.end());
}

TEST(BcdTest, DigitsBeyondTheCapacityAreRounded) {
  const std::u16string nines(70, u'9');
  // Fraction digits past 63 places are rounded half away from zero.
  EXPECT_EQ(RoundTrip(u"0." + std::u16string(62, u'0') + u"15"), u"0." + std::u16string(62, u'0') + u"2");
  // The 64th place holds 4, so it is dropped; the 5 above it rounds up instead.
  EXPECT_EQ(RoundTrip(u"-0." + std::u16string(62, u'0') + u"14"), u"-0." + std::u16string(62, u'0') + u"1");
  // 64 digits at most: a carry through all the nines gains an integer digit.
  EXPECT_EQ(RoundTrip(u"9." + nines), u"10." + std::u16string(62, u'0'));
  // Here the carry yields one integer digit and 63 places, exactly 64 digits, so no place is given
  // up as it was for 10.
  EXPECT_EQ(RoundTrip(u"0." + nines), u"1." + std::u16string(63, u'0'));
  // Tiny values round to zero.
  EXPECT_EQ(RoundTrip(u"1e-100"), u"0");
}

// The last text has only 64 integer digits, but rounding its .9 would carry into a 65th. A huge
// positive exponent is refused too, whereas 1e-100 merely rounds to zero.
TEST(BcdTest, RejectsMalformedTextAndIntegerPartsBeyondSixtyFourDigits) {
  for (const std::u16string& text : std::initializer_list<std::u16string>{
           u"", u"-", u".", u"e1", u"1e", u"1.2.3", u" 1", u"1 ", u"1,5",
                              u"abc", u"0x10", u"1e99999999999999999999",
                              std::u16string(65, u'1'), std::u16string(64, u'9') + u".9"}) {
    TBcd v;
    EXPECT_FALSE(TryStrToBcd(text, v, TFormatSettings::Invariant()))
        << std::string(text.begin(), text.end());
  }
  // Caught by hand because the message, which quotes the rejected text, is checked as well as the
  // type.
  try {
    StrToBcd(u"1x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'1x' is not a valid BCD value");
  }
}

TEST(BcdTest, AcceptsTheDecimalSeparatorOfTheSettingsBesideTheFullStop) {
  TFormatSettings comma = TFormatSettings::Invariant();
  // The setting affects reading only: BcdToStr still writes a full stop.
  comma.DecimalSeparator = u',';
  EXPECT_EQ(BcdToStr(StrToBcd(u"1,5", comma)), u"1.5");
  EXPECT_EQ(BcdToStr(StrToBcd(u"1.5", comma)), u"1.5");
}

TEST(BcdTest, ConvertsToAndFromFloats) {
  EXPECT_EQ(BcdToDouble(StrToBcd(u"0.1")), 0.1);
  EXPECT_EQ(BcdToExtended(StrToBcd(u"0.1")), 0.1L);
  EXPECT_EQ(BcdToDouble(StrToBcd(u"-12345.678")), -12345.678);
  EXPECT_EQ(BcdToDouble(NullBcd), 0.0);
  EXPECT_EQ(BcdToStr(DoubleToBcd(0.1)), u"0.1");
  EXPECT_EQ(BcdToStr(DoubleToBcd(-1.5e-7)), u"-0.00000015");
  EXPECT_EQ(BcdToStr(DoubleToBcd(1e20)), u"100000000000000000000");
  // The shortest digits, not those of the binary value.
  EXPECT_EQ(BcdToStr(DoubleToBcd(2.2767738930687667e17)), u"227677389306876670");
  EXPECT_EQ(BcdToStr(DoubleToBcd(1e23)), u"100000000000000000000000");
  EXPECT_EQ(BcdToStr(DoubleToBcd(0.0)), u"0");
  // 1e64 is a 1 with 64 zeros, one integer digit more than a record holds.
  EXPECT_THROW(DoubleToBcd(1e64), EConvertError);
  EXPECT_THROW(DoubleToBcd(std::numeric_limits<double>::quiet_NaN()), EConvertError);
}

TEST(BcdTest, ZeroAndComparison) {
  EXPECT_TRUE(BcdIsZero(NullBcd));
  EXPECT_EQ(BcdToStr(NullBcd), u"0");
  EXPECT_TRUE(BcdIsZero(StrToBcd(u"-0.000")));
  EXPECT_FALSE(BcdIsZero(StrToBcd(u"0.001")));
  EXPECT_EQ(BcdCompare(StrToBcd(u"1.50"), StrToBcd(u"1.5")), 0);
  EXPECT_EQ(BcdCompare(StrToBcd(u"-0"), NullBcd), 0);
  // Neither digit count nor magnitude alone gives the order: 1.49 has more digits than 1.5 but is
  // smaller, and a negative sign reverses the result for 10 and 9.99.
  EXPECT_EQ(BcdCompare(StrToBcd(u"1.49"), StrToBcd(u"1.5")), -1);
  EXPECT_EQ(BcdCompare(StrToBcd(u"10"), StrToBcd(u"9.99")), 1);
  EXPECT_EQ(BcdCompare(StrToBcd(u"-10"), StrToBcd(u"-9.99")), -1);
  EXPECT_EQ(BcdCompare(StrToBcd(u"-1"), StrToBcd(u"0.5")), -1);
}

// Records built by hand, as callers may: integer digits with leading zeros,
// an odd digit count (the unused low half of the last byte is ignored), all
// digits after the point, a negative zero, the full 64 digits.
TEST(BcdTest, HandBuiltRecordsAsText) {
  auto record = [](uint8_t precision, uint8_t signPlaces, std::initializer_list<uint8_t> bytes) {
    TBcd r{};
    r.Precision = precision;
    r.SignSpecialPlaces = signPlaces;
    size_t i = 0;
    for (uint8_t b : bytes) r.Fraction[i++] = b;
    return r;
  };
  // The top bit of SignSpecialPlaces is the sign and the low bits count the places. With 63 of 64
  // digits after the point, the repeated 0x98 reads as -9.8989 and so on.
  TBcd full{};
  full.Precision = 64;
  full.SignSpecialPlaces = 0x80 | 63;
  for (uint8_t& b : full.Fraction) b = 0x98;
  // In the first record the five digits are 0, 0, 1, 2, 3 with two places: 001.23, written without
  // its leading zeros as 1.23.
  const struct {
    TBcd value;
    std::u16string text;
  } cases[] = {
      {record(5, 2, {0x00, 0x12, 0x30}), u"1.23"},
      {record(3, 0x80 | 1, {0x00, 0x5F}), u"-0.5"},
      {record(3, 3, {0x01, 0x20}), u"0.012"},
      {record(4, 0x80 | 2, {0x00, 0x00}), u"0"},
      {record(1, 0, {0x7F}), u"7"},
      {full, u"-9." + std::u16string(u"89898989898989898989898989898989898989898989898989898989898989898").substr(0, 63)},
  };
  for (const auto& c : cases) {
    char16_t out[BcdToStrMaxLength];
    // BcdToChars returns the length it wrote, which bounds the string here.
    EXPECT_EQ(std::u16string(out, BcdToChars(c.value, out)), c.text);
    EXPECT_EQ(BcdToStr(c.value), c.text);
  }
}

TEST(BcdTest, MalformedRecordsAreRefusedNotRead) {
  TBcd tooLong{};
  tooLong.Precision = 65;
  TBcd badPlaces{};
  badPlaces.Precision = 2;
  badPlaces.SignSpecialPlaces = 3;
  TBcd badNibble{};
  badNibble.Precision = 2;
  badNibble.Fraction[0] = 0x1A;
  // One fault each: 65 digits, three places among two digits, and a half byte of A, which is no
  // decimal digit. The first two hold nothing but zero digits, yet BcdIsZero must still answer
  // false.
  for (const TBcd& bad : {tooLong, badPlaces, badNibble}) {
    char16_t out[BcdToStrMaxLength];
    EXPECT_EQ(BcdToChars(bad, out), 0u);
    EXPECT_THROW(BcdToStr(bad), EConvertError);
    EXPECT_THROW(BcdToDouble(bad), EConvertError);
    EXPECT_FALSE(BcdIsZero(bad));
  }
}

}  // namespace
