// The parser's block-wise scans: runs of blanks, string units and digits of
// every length around the eight-unit blocks, and texts that end right before
// memory the process may not read.
#include <gtest/gtest.h>


#include <cstring>
#include <iterator>
#include <random>
#include <string>

#include "json/text_scan.h"
#include "json/unit_copy.h"
#include "json/vozaz.h"
#include "parser_test_support.h"
#include "platform/bcd.h"

namespace vozaz::testing {
namespace {

const std::u16string kDigits = u"9876543210987654321098765432109876543210";

// A copy of `AText` at the start of a memory page: the window readers, which
// give up where their window would cross into the next page, always read it.
const char16_t* AtPageStart(const std::u16string& AText) {
  alignas(4096) static char16_t page[2048];
  EXPECT_LT(AText.size(), std::size(page));
  std::memcpy(page, AText.c_str(), (AText.size() + 1) * sizeof(char16_t));
  return page;
}

TEST(ParserScan, IntegersOfEveryLength) {
  for (size_t n = 1; n <= 24; ++n) {
    const std::u16string text = u"-000" + kDigits.substr(0, n);
    SCOPED_TRACE(Utf8(text));
    TQJson root;
    root.Parse(u"[" + text + u"]");
    TQJson* item = root.Items(0);
    if (n <= 18) {  // 19 digits starting with 9 pass the 64-bit range
      ASSERT_EQ(item->DataType(), jdtInteger);
      EXPECT_EQ(item->AsString(), u"-" + kDigits.substr(0, n));
    } else {
      ASSERT_EQ(item->DataType(), jdtBcd);
      EXPECT_EQ(platform::BcdToStr(item->AsBcd()), u"-" + kDigits.substr(0, n));
    }
  }
}

TEST(ParserScan, FractionsOfEveryLength) {
  for (size_t n = 1; n <= 40; ++n) {
    for (const std::u16string& integer :
         {std::u16string(u"0"), std::u16string(u"-7"), u"-" + kDigits.substr(0, 15), kDigits.substr(0, 30)}) {
      const std::u16string text = integer + u"." + kDigits.substr(0, n);
      SCOPED_TRACE(Utf8(text));
      TQJson root;
      root.Parse(u"[" + text + u",0]");
      ASSERT_EQ(root.Items(0)->DataType(), jdtBcd);
      const platform::TBcd expected = platform::StrToBcd(text), actual = root.Items(0)->AsBcd();
      EXPECT_EQ(actual.Precision, expected.Precision);
      EXPECT_EQ(actual.SignSpecialPlaces, expected.SignSpecialPlaces);
      EXPECT_EQ(std::memcmp(actual.Fraction, expected.Fraction, sizeof actual.Fraction), 0);
    }
    TQJson zeros;
    zeros.Parse(u"12." + std::u16string(n, u'0'));  // no non-zero fraction digit: an integer
    EXPECT_EQ(zeros.DataType(), jdtInteger);
    EXPECT_EQ(zeros.AsInt64(), 12);
  }
}

// The window reader of short decimals against the unit-by-unit digit reader,
// on random digit runs with and without a fraction, followed by what may end
// a number.
TEST(ParserScan, ShortDecimalsMatchTheDigitReader) {
#ifndef VOZAZ_SSE2_SCAN
  GTEST_SKIP() << "this build reads every number unit by unit";
#endif
  std::mt19937 random(20261215);
  const std::u16string enders = u",]} e.x";
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    const int integerDigits = static_cast<int>(random() % 34);
    for (int i = 0; i < integerDigits; ++i) text += static_cast<char16_t>(u'0' + (i == 0 ? 1 + random() % 9 : random() % 10));
    const bool fraction = random() % 3 != 0;
    if (fraction) {
      text += u'.';
      const int places = static_cast<int>(random() % 34);
      for (int i = 0; i < places; ++i) text += static_cast<char16_t>(u'0' + (random() % 4 == 0 ? 0 : random() % 10));
    }
    text += enders[random() % enders.size()];
    text += std::u16string(40, u'7');  // the window may read this far
    SCOPED_TRACE(Utf8(text));

    const char16_t* const start = AtPageStart(text);
    uint8_t expected[platform::MaxBcdDigits] = {}, actual[platform::MaxBcdDigits] = {};
    int integerCount = 0, places = 0, kept = 0;
    bool nonZero = false, fractionNonZero = false;
    const char16_t* end = detail::ReadDigitRun(start, expected, platform::MaxBcdDigits, kept, nonZero);
    integerCount = static_cast<int>(end - start);
    if (*end == u'.') {
      const char16_t* start = ++end;
      end = detail::ReadDigitRun(end, expected, platform::MaxBcdDigits, kept, fractionNonZero);
      places = static_cast<int>(end - start);
    }

    int shortIntegers = -1, shortPlaces = -1;
    bool shortNonZero = false;
    const char16_t* shortEnd = detail::ReadShortDecimal(start, actual, shortIntegers, shortPlaces, shortNonZero);
    if (shortEnd == nullptr) {  // only numbers that leave the window fall back
      EXPECT_GE(end - start, 31);
      continue;
    }
    ASSERT_EQ(shortEnd, end);
    EXPECT_EQ(shortIntegers, integerCount);
    EXPECT_EQ(shortPlaces, places);
    EXPECT_EQ(shortNonZero, fractionNonZero);
    EXPECT_EQ(std::memcmp(actual, expected, static_cast<size_t>(integerCount + places)), 0);
  }
}

// The register reader of the usual integers and decimals against the
// unit-by-unit digit reader and the record packer, on random numbers with
// signs, leading zeros and fractions of zeros, followed by what may end a
// number.
TEST(ParserScan, ShortNumbersMatchTheDigitReader) {
#ifndef VOZAZ_SSE2_SCAN
  GTEST_SKIP() << "this build reads every number unit by unit";
#else
  std::mt19937 random(20261216);
  const std::u16string signs = u" -+", enders = u",]} e.x";
  for (int round = 0; round < 20000; ++round) {
    std::u16string text;
    if (const char16_t sign = signs[random() % signs.size()]; sign != u' ') text += sign;
    text += std::u16string(random() % 4 == 0 ? random() % 3 : 0, u'0');
    const int integerDigits = static_cast<int>(random() % 20);
    for (int i = 0; i < integerDigits; ++i) text += static_cast<char16_t>(u'0' + random() % 10);
    if (random() % 4 != 0) {
      text += u'.';
      const int places = static_cast<int>(random() % 32);
      const bool zeros = random() % 8 == 0;
      for (int i = 0; i < places; ++i) text += static_cast<char16_t>(zeros ? u'0' : u'0' + random() % 10);
    }
    text += enders[random() % enders.size()];
    text += std::u16string(40, u'7');  // the window may read this far
    SCOPED_TRACE(Utf8(text));

    // What the general way makes of it.
    const char16_t* const start = AtPageStart(text);
    const char16_t* q = start;
    const bool negative = *q == u'-';
    if (*q == u'-' || *q == u'+') ++q;
    const bool digitFirst = *q >= u'0' && *q <= u'9';
    while (*q == u'0') ++q;
    uint8_t digits[platform::MaxBcdDigits] = {};
    int kept = 0;
    bool nonZero = false, fractionNonZero = false;
    const char16_t* end = detail::ReadDigitRun(q, digits, platform::MaxBcdDigits, kept, nonZero);
    const int integerCount = static_cast<int>(end - q);
    const bool point = *end == u'.';
    int places = 0;
    if (point) {
      const char16_t* fraction = ++end;
      end = detail::ReadDigitRun(end, digits, platform::MaxBcdDigits, kept, fractionNonZero);
      places = static_cast<int>(end - fraction);
    }
    detail::TShortNumber expectedForm = detail::snNone;
    if (digitFirst && !point && integerCount <= 16) expectedForm = detail::snInteger;
    if (digitFirst && fractionNonZero && integerCount + places <= detail::kInlineDecimalDigits) {
      expectedForm = detail::snDecimal;
    }

    const char16_t* shortEnd = start;
    int64_t integer = 0;
    __m128i record = _mm_setzero_si128();
    const detail::TShortNumber form = detail::ReadShortNumber(shortEnd, integer, record);
    ASSERT_EQ(form, expectedForm);
    if (form == detail::snNone) {
      EXPECT_EQ(shortEnd, start);
      continue;
    }
    EXPECT_EQ(shortEnd, end);
    if (form == detail::snInteger) {
      uint64_t magnitude = 0;
      for (int i = 0; i < integerCount; ++i) magnitude = magnitude * 10 + digits[i];
      EXPECT_EQ(integer, static_cast<int64_t>(negative ? 0 - magnitude : magnitude));
    } else {
      uint8_t expected[16], actual[16];
      detail::PackInlineDecimal(digits, integerCount + places, static_cast<uint8_t>((negative ? 0x80 : 0) | places),
                                expected);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(actual), record);
      EXPECT_EQ(std::memcmp(actual, expected, sizeof expected), 0);
    }
  }
#endif
}

// Numbers at the edges of the forms read as before whichever way the parser
// takes: a number right before a comma or closer may take the short way, one
// before a blank always takes the general way.
TEST(ParserScan, TrickyNumbersReadAlikeByEveryWay) {
  const struct {
    const char16_t* text;
    TQJsonDataType kind;  // jdtUnknown: the parse fails
  } cases[] = {
      {u"0", jdtInteger},
      {u"-0", jdtInteger},
      {u"+7", jdtInteger},
      {u"-0007", jdtInteger},
      {u"08", jdtInteger},
      {u"017", jdtInteger},  // octal
      {u"0x1F", jdtInteger},
      {u"$ff", jdtInteger},
      {u"9999999999999999", jdtInteger},
      {u"-1234567890123456", jdtInteger},
      {u"12345678901234567", jdtInteger},
      {u"-9223372036854775808", jdtInteger},
      {u"9223372036854775808", jdtBcd},
      {u"1.", jdtInteger},
      {u"-1.000", jdtInteger},
      {u"0.0", jdtInteger},
      {u"0.5", jdtBcd},
      {u"-0.000123", jdtBcd},
      {u"-65.613616999999977", jdtBcd},
      {u"1234567890123456789012345.678", jdtBcd},
      {u"1234567890123456789012345.6789", jdtBcd},
      {u"0.1234567890123456789012345678", jdtBcd},
      {u"0.12345678901234567890123456789", jdtBcd},
      {u"1e5", jdtFloat},
      {u"-1.5E-3", jdtFloat},
      {u".5", jdtUnknown},
      {u"-.5", jdtUnknown},
      {u"00.5", jdtUnknown},
      {u"1.5.5", jdtUnknown},
      {u"1.5x", jdtUnknown},
      {u"-", jdtUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.text));
    std::u16string values[3];
    TQJsonDataType kinds[3];
    platform::TBcd records[3];
    const std::u16string texts[3] = {u"[" + std::u16string(c.text) + u"]", u"[" + std::u16string(c.text) + u" ]",
                                     u"[" + std::u16string(c.text) + u",1]"};
    for (int i = 0; i < 3; ++i) {
      TQJson root;
      try {
        root.Parse(texts[i]);
      } catch (const EJsonError&) {
        kinds[i] = jdtUnknown;
        continue;
      }
      kinds[i] = root.Items(0)->DataType();
      values[i] = root.Items(0)->Value();
      if (kinds[i] == jdtBcd) records[i] = root.Items(0)->AsBcd();
    }
    EXPECT_EQ(kinds[0], c.kind);
    for (int i = 1; i < 3; ++i) {
      EXPECT_EQ(kinds[i], kinds[0]);
      EXPECT_EQ(values[i], values[0]);
      EXPECT_EQ(std::memcmp(&records[i], &records[0], sizeof records[0]), 0);
    }
  }
}

TEST(ParserScan, BlankRunsAndStringsOfEveryLength) {
  const std::u16string blanks = u" \t\r\n \u00A0 \u3000";
  for (size_t n = 0; n <= 40; ++n) {
    std::u16string gap;
    for (size_t i = 0; i < n; ++i) gap += blanks[i % blanks.size()];
    std::u16string plain;
    for (size_t i = 0; i < n; ++i) plain += static_cast<char16_t>(i % 3 == 0 ? 0x4E2D : u'a' + i % 26);
    SCOPED_TRACE(n);
    TQJson root;
    root.Parse(gap + u"{" + gap + u"\"" + plain + u"\"" + gap + u":" + gap + u"\"" + plain + u"\\n" + plain + u"\"" +
               gap + u"}" + gap);
    ASSERT_EQ(root.Count(), 1);
    EXPECT_EQ(root.Items(0)->Name(), plain);
    EXPECT_EQ(root.Items(0)->AsString(), plain + u"\n" + plain);
  }
}

// The comparison of a name with a kept one reads runs of units that may
// overlap: a single differing unit, at any place of any length, must count.
TEST(ParserScan, NameComparisonSeesEveryUnit) {
  for (size_t n = 0; n <= 40; ++n) {
    std::u16string a;
    for (size_t i = 0; i < n; ++i) a += static_cast<char16_t>(i % 5 == 0 ? 0x4E2D + i : u'a' + i);
    SCOPED_TRACE(n);
    std::u16string b = a;
    EXPECT_TRUE(detail::SameUnits(a.data(), b.data(), n));
    for (size_t at = 0; at < n; ++at) {
      b[at] ^= 0x0100;  // the high byte only: a test of each unit's low byte would miss it
      EXPECT_FALSE(detail::SameUnits(a.data(), b.data(), n)) << at;
      b[at] ^= 0x0101;
      EXPECT_FALSE(detail::SameUnits(a.data(), b.data(), n)) << at;
      b[at] ^= 0x0001;
    }
  }
}

// The scan for a string's end, at every length and offset before the end of
// a page that may be read, past which is one that may not: it stops at the
// first quote, backslash or end, and at no unit that only shares their low
// byte or saturates near them.
TEST(ParserScan, StringEndScanStopsOnlyAtQuoteEscapeOrEnd) {
  const GuardedPage guarded;
  char16_t* const pageEnd = guarded.End();

  const std::u16string fillers = u"a \u0122\u2222\uFF22\u015C\u8000\u7F5C\u0100\uFFFF\u00A2";
  const std::u16string stops[] = {u"\"", u"'", u"\\", u""};
  std::mt19937 random(20261216);
  for (int round = 0; round < 3000; ++round) {
    std::u16string text;
    for (size_t n = random() % 40; n > 0; --n) text += fillers[random() % fillers.size()];
    const size_t length = text.size();
    text += stops[random() % std::size(stops)];
    const size_t offset = random() % 40;  // units between the terminator and the end of the page
    char16_t* const start = pageEnd - offset - text.size() - 1;
    std::memcpy(start, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    for (const char16_t quote : {u'"', u'\''}) {
      SCOPED_TRACE(::testing::Message() << "length " << length << ", offset " << offset << ", text " << Utf8(text));
      const char16_t* expected = start;
      while (*expected != quote && *expected != u'\\' && *expected != 0) ++expected;
      EXPECT_EQ(detail::FindQuoteOrEscape(start, quote), expected);
    }
  }
}

// Texts placed so that their last unit is the last one before a page the
// process may not read; a scan that loaded past the text would fault.
TEST(ParserScan, TextsEndingAtUnreadableMemory) {
  const GuardedPage guarded;
  const std::u16string texts[] = {u"[1, 22, 333]",           u"  \"text\"   ",          u"12345.678901234567",
                                  u"[\"a\\tb\",   true]",   u"{\"name\":\"value\"}        ", u"[-65.613616999999977]",
                                  u"[1234567890123456]",     u"[0.5,-7]"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(Utf8(text));
    TQJson expected;
    expected.Parse(text);
    // Without a terminator: Parse(p, l) may read only the l units given.
    auto* unterminated = guarded.End() - text.size();
    std::memcpy(unterminated, text.data(), text.size() * sizeof(char16_t));
    TQJson a;
    a.Parse(unterminated, static_cast<int64_t>(text.size()));
    EXPECT_EQ(a.Value(), expected.Value());
    // With the terminator as the last unit of the page.
    char16_t* terminated = unterminated - 1;
    std::memcpy(terminated, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    TQJson b;
    b.Parse(terminated, -1);
    EXPECT_EQ(b.Value(), expected.Value());
  }
}

}  // namespace
}  // namespace vozaz::testing
