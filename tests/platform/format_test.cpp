#include "platform/format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <limits>

#include "platform/exceptions.h"

using namespace platform;

namespace {

// Runs each test under the invariant settings and restores the process-wide
// ones afterwards, whatever the locale of the machine.
class FormatSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = FormatSettings;
    FormatSettings = TFormatSettings::Invariant();
  }
  void TearDown() override {
    FormatSettings = FSaved;
    TrueBoolStrs.clear();
    FalseBoolStrs.clear();
  }

  static TFormatSettings DecimalComma() {
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = u',';
    s.ThousandSeparator = u'.';
    return s;
  }

 private:
  TFormatSettings FSaved;
};

template <class F>
std::u16string ConvertErrorOf(F&& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return u"<no EConvertError>";
}

using StrToInt64Test = FormatSettingsTest;

TEST_F(StrToInt64Test, AcceptsSignedDecimalsAcrossTheWholeRange) {
  const std::pair<std::u16string, int64_t> cases[] = {
      {u"0", 0},
      {u"12", 12},
      {u"-12", -12},
      {u"+7", 7},
      {u"007", 7},
      {u"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {u"-9223372036854775808", std::numeric_limits<int64_t>::min()},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StrToInt64(text), expected);
}

TEST_F(StrToInt64Test, RejectsAnythingElseNamingTheText) {
  for (std::u16string text : {u"", u"-", u"+", u" 1", u"1 ", u"1.0", u"1e3", u"0x10", u"12a",
                              u"9223372036854775808", u"-9223372036854775809",
                              u"99999999999999999999"}) {
    int64_t v;
    EXPECT_FALSE(TryStrToInt64(text, v)) << std::string(text.begin(), text.end());
  }
  EXPECT_EQ(ConvertErrorOf([] { StrToInt64(u"12a"); }), u"'12a' is not a valid integer value");
}

using StrToFloatTest = FormatSettingsTest;

TEST_F(StrToFloatTest, ReadsTheFormsOfTheGrammar) {
  const std::pair<std::u16string, Extended> cases[] = {
      {u"1.5", 1.5L},       {u"-0.25", -0.25L}, {u"+3", 3.0L},     {u".5", 0.5L},
      {u"5.", 5.0L},        {u"1e3", 1000.0L},  {u"1.5E-2", 0.015L}, {u"2e+2", 200.0L},
      {u"0.1", 0.1L},  // correctly rounded to the 64-bit significand
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StrToFloat(text), expected);
  // Far below the smallest value: zero, keeping the sign.
  EXPECT_EQ(StrToFloat(u"1e-6000"), 0.0L);
  EXPECT_TRUE(std::signbit(StrToFloat(u"-1e-6000")));
  // A long text with thousands of digits still converts.
  std::u16string tiny = u"0." + std::u16string(5000, u'0') + u"1";
  EXPECT_EQ(StrToFloat(tiny), 0.0L);
  EXPECT_EQ(StrToFloat(std::u16string(3000, u'0') + u"1.25"), 1.25L);
  // Zero with any exponent is zero.
  EXPECT_EQ(StrToFloat(u"0.e999999999999"), 0.0L);
  EXPECT_TRUE(std::signbit(StrToFloat(u"-0e-999999")));
}

TEST_F(StrToFloatTest, ShortAndLongPathsAgreeWithCorrectRounding) {
  // Texts on both sides of the limits of the exact short path (19 digits,
  // powers of ten up to 27), checked against the library's own conversion.
  for (std::string text : {"0.3", "9007199254740993", "18446744073709551615", "9999999999999999999",
                           "99999999999999999999", "1234567890123456789e27", "1234567890123456789e28",
                           "1234567890123456789e-27", "1234567890123456789e-28", "4.9406564584124654e-324",
                           "2.2250738585072011e-308", "0.000000000000000000000000001",
                           "123.456e-5", "1.7976931348623157e308", "6.02214076e23"}) {
    long double expected;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    EXPECT_EQ(StrToFloat(std::u16string(text.begin(), text.end())), expected) << text;
  }
}

// Below the smallest normal number the nearest subnormal one is kept, not
// zero; only what lies below the smallest subnormal becomes a signed zero.
TEST_F(StrToFloatTest, KeepsSubnormalNumbers) {
  constexpr long double kTiny = 1.12070104770403E-4932L;  // a third of the smallest normal
  EXPECT_EQ(StrToFloat(u"3.6451995318824746e-4951"), std::numeric_limits<long double>::denorm_min());
  const Extended tiny = StrToFloat(u"-1.12070104770403E-4932");
  EXPECT_LT(std::fabs(tiny + kTiny), kTiny * 1e-9L);
  EXPECT_LT(tiny, 0);
  EXPECT_EQ(StrToFloat(u"1e-4960"), 0);
}

TEST_F(StrToFloatTest, RejectsMalformedAndOverflowingText) {
  for (std::u16string text : {u"", u"-", u".", u"e5", u"1e", u"1e+", u"1.2.3", u" 1", u"1 ",
                              u"1,5", u"inf", u"nan", u"INF", u"0x1p3", u"1e5000", u"1..2",
                              u"1,000"}) {
    Extended v;
    EXPECT_FALSE(TryStrToFloat(text, v)) << std::string(text.begin(), text.end());
  }
  EXPECT_EQ(ConvertErrorOf([] { StrToFloat(u"abc"); }),
            u"'abc' is not a valid floating point value");
}

TEST_F(StrToFloatTest, HonoursTheDecimalSeparatorOfTheSettings) {
  Extended v;
  FormatSettings = DecimalComma();
  EXPECT_TRUE(TryStrToFloat(u"1,5", v));
  EXPECT_EQ(v, 1.5L);
  EXPECT_FALSE(TryStrToFloat(u"1.5", v));
  EXPECT_FALSE(TryStrToFloat(u"1.000,5", v));  // no thousands separators
  // An explicit settings argument wins over the global ones.
  EXPECT_TRUE(TryStrToFloat(u"2.5", v, TFormatSettings::Invariant()));
  EXPECT_EQ(v, 2.5L);
}

using StrToBoolTest = FormatSettingsTest;

TEST_F(StrToBoolTest, NumbersAndTheBooleanWords) {
  const std::pair<std::u16string, bool> cases[] = {
      {u"true", true}, {u"TRUE", true}, {u"False", false}, {u"1", true},
      {u"0", false},   {u"-2.5", true}, {u"0.0", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(StrToBool(text), expected);
  for (std::u16string text : {u"yes", u"", u" true", u"truex"}) {
    bool v;
    EXPECT_FALSE(TryStrToBool(text, v));
  }
  EXPECT_EQ(ConvertErrorOf([] { StrToBool(u"yes"); }), u"'yes' is not a valid boolean value");
}

TEST_F(StrToBoolTest, TheWordListsReplaceTheDefaults) {
  TrueBoolStrs = {u"Ja", u"J"};
  FalseBoolStrs = {u"Nein"};
  EXPECT_TRUE(StrToBool(u"j"));
  EXPECT_FALSE(StrToBool(u"NEIN"));
  bool v;
  EXPECT_FALSE(TryStrToBool(u"True", v));
  EXPECT_EQ(BoolToStr(true), u"Ja");
  EXPECT_EQ(BoolToStr(false), u"Nein");
  TrueBoolStrs.clear();
  EXPECT_EQ(BoolToStr(true), u"True");
}

TEST_F(StrToBoolTest, NumbersFollowTheDecimalSeparator) {
  FormatSettings = DecimalComma();
  bool v = false;
  EXPECT_TRUE(TryStrToBool(u"0,5", v));
  EXPECT_TRUE(v);
  EXPECT_FALSE(TryStrToBool(u"0.5", v));
}

using FloatToStrTest = FormatSettingsTest;

TEST_F(FloatToStrTest, GeneralFormWithFifteenSignificantDigits) {
  const std::pair<Extended, std::u16string> cases[] = {
      {0.0L, u"0"},
      {-0.0L, u"-0"},
      {1.0L, u"1"},
      {-2.5L, u"-2.5"},
      {0.1L, u"0.1"},
      {0.1, u"0.1"},  // a double widened: still 0.1 at fifteen digits
      {1.0L / 3, u"0.333333333333333"},
      {2.0L / 3, u"0.666666666666667"},
      {123456789012345.0L, u"123456789012345"},
      {1e14L, u"100000000000000"},
      {1e15L, u"1E15"},
      {1234567890123456.0L, u"1.23456789012346E15"},
      {999999999999999.9L, u"1E15"},  // rounding carries into the exponent
      {1e20L, u"1E20"},
      {-1.5e300L, u"-1.5E300"},
      {0.00001L, u"0.00001"},
      {0.000015L, u"0.000015"},
      {1.5e-7L, u"1.5E-7"},
      {0.0000099L, u"9.9E-6"},
      {0.0000099999999999999999L, u"0.00001"},  // rounded up into the fixed range
      {1e-4000L, u"1E-4000"},
      {std::numeric_limits<Extended>::max(), u"1.18973149535723E4932"},
      {std::numeric_limits<Extended>::quiet_NaN(), u"NAN"},
      {std::numeric_limits<Extended>::infinity(), u"INF"},
      {-std::numeric_limits<Extended>::infinity(), u"-INF"},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(FloatToStr(value), expected);
}

TEST_F(FloatToStrTest, WritesTheDecimalSeparatorOfTheSettings) {
  FormatSettings = DecimalComma();
  EXPECT_EQ(FloatToStr(1.5L), u"1,5");
  EXPECT_EQ(FloatToStr(1.5e-7L), u"1,5E-7");
  EXPECT_EQ(FloatToStr(1234567.0L), u"1234567");  // no thousands separators
  EXPECT_EQ(FloatToStr(1.5L, TFormatSettings::Invariant()), u"1.5");
}

TEST_F(FloatToStrTest, ReadsBackThroughStrToFloat) {
  for (Extended v : {0.1L, -123.456L, 6.02214076e23L, 1e-300L, 2.0L / 3}) {
    Extended back = StrToFloat(FloatToStr(v));
    EXPECT_LE(std::fabs(back - v), std::fabs(v) * 1e-14L);
  }
}

TEST_F(FormatSettingsTest, CurrencyTextKeepsOnlyTheDecimalsItNeeds) {
  const std::pair<int64_t, std::u16string> cases[] = {
      {0, u"0"},
      {15000, u"1.5"},
      {1000000, u"100"},
      {-1, u"-0.0001"},
      {12345, u"1.2345"},
      {-10100, u"-1.01"},
      {std::numeric_limits<int64_t>::max(), u"922337203685477.5807"},
      {std::numeric_limits<int64_t>::min(), u"-922337203685477.5808"},
  };
  for (const auto& [scaled, expected] : cases) EXPECT_EQ(CurrToStr(Currency{scaled}), expected);
  EXPECT_EQ(CurrToStr(Currency{15000}, DecimalComma()), u"1,5");
}

using FormatDateTimeTest = FormatSettingsTest;

TEST_F(FormatDateTimeTest, WritesTheFieldsOfThePattern) {
  const TDateTime moment = EncodeDate(2021, 10, 22) + EncodeTime(14, 5, 9, 123);
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"yyyy-mm-dd", u"2021-10-22"},
      {u"hh:nn:ss.zzz", u"14:05:09.123"},
      {u"yyyy-mm-dd'T'hh:nn:ss.zzz", u"2021-10-22T14:05:09.123"},
      {u"YYYY-MM-DD HH:NN:SS", u"2021-10-22 14:05:09"},
      {u"yy/m/d h:n:s.z", u"21/10/22 14:5:9.123"},
      {u"hh:mm", u"14:05"},                        // m right after an hour is the minute
      {u"\"day\" d, 'mm' mm", u"day 22, mm 10"},  // quoted text is literal
      {u"dd 'open", u"22 open"},                   // an unclosed quote runs to the end
      {u"mmm", u"1010"},                           // longer runs repeat the field
      {u"", u""},
  };
  for (const auto& [pattern, expected] : cases)
    EXPECT_EQ(FormatDateTime(pattern, moment), expected) << std::string(pattern.begin(), pattern.end());
}

TEST_F(FormatDateTimeTest, TheDefaultJsonPatterns) {
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd", 0.0), u"1899-12-30");
  EXPECT_EQ(FormatDateTime(u"hh:nn:ss.zzz", 0.5), u"12:00:00.000");
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd", 44491.0), u"2021-10-22");
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd'T'hh:nn:ss.zzz", 44491.5), u"2021-10-22T12:00:00.000");
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh:nn", -1.25), u"1899-12-29 06:00");
}

TEST_F(FormatDateTimeTest, SeparatorsComeFromTheSettings) {
  TFormatSettings s = TFormatSettings::Invariant();
  s.TimeSeparator = u'.';
  s.DateSeparator = u'-';
  EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:nn", 44491.5, s), u"22-10-2021 12.00");
  // The quoted colon and the "-" of the pattern stay as they are.
  EXPECT_EQ(FormatDateTime(u"yyyy-mm-dd hh':'nn", 44491.5, s), u"2021-10-22 12:00");
}

TEST_F(FormatDateTimeTest, ValuesOutsideTheCalendarRaise) {
  for (double bad : {1e20, -1e7, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_THROW(FormatDateTime(u"yyyy", bad), EConvertError);
}

// A German locale: the installed one, or one compiled into the test output
// folder with localedef and found through LOCPATH. (Asking glibc for a locale
// that is not installed leaks a few bytes inside glibc; the suppression at the
// end of this file keeps the sanitizer build quiet about that.)
TFormatSettings GermanSettings() {
  TFormatSettings german = TFormatSettings::Create("de_DE.UTF-8");
  if (german.DecimalSeparator != u'.') return german;
  const std::string folder = std::string(VOZAZ_TEST_OUTPUT_DIR) + "/locales";
  const std::string command = "mkdir -p '" + folder + "' && localedef -i de_DE -f UTF-8 '" +
                              folder + "/de_DE.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return german;
  setenv("LOCPATH", folder.c_str(), 1);
  german = TFormatSettings::Create("de_DE.UTF-8");
  unsetenv("LOCPATH");
  return german;
}

TEST(FormatSettingsLocaleTest, LocalesGiveTheirSeparators) {
  TFormatSettings c = TFormatSettings::Create("C");
  EXPECT_EQ(c.DecimalSeparator, u'.');
  EXPECT_EQ(c.TimeSeparator, u':');
  EXPECT_EQ(c.DateSeparator, u'/');
  // An unknown locale leaves the invariant separators.
  TFormatSettings unknown = TFormatSettings::Create("xx_NOWHERE.UTF-8");
  EXPECT_EQ(unknown.DecimalSeparator, u'.');
  EXPECT_EQ(unknown.ThousandSeparator, u',');

  TFormatSettings german = GermanSettings();
  if (german.DecimalSeparator == u'.') GTEST_SKIP() << "no de_DE.UTF-8 locale available";
  EXPECT_EQ(german.DecimalSeparator, u',');
  EXPECT_EQ(german.ThousandSeparator, u'.');
  EXPECT_EQ(german.DateSeparator, u'.');
  EXPECT_EQ(german.TimeSeparator, u':');
}

}  // namespace

// LeakSanitizer reads its built-in suppressions from this hook: glibc's
// newlocale leaks the list of names it tried when a locale is missing.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
