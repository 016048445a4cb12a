/*
 * Checks two date readers, one for ISO-like and slashed dates or bare times, the other for the
 * dates used in web headers. Both tests run a table of texts through the same helper, which
 * compares the result with a date encoded from separate fields. The helper also requires that a
 * reader which fails leaves its output unchanged.
 */
#include "text/dates.h"

#include <gtest/gtest.h>

#include "exact_text.h"

using namespace dadevar;
using platform::TDateTime;

namespace {

// The expected value, or a negative year for "fails".
struct Expect {
  // A year of 0 marks a time without a date, and a negative year marks a text that must be
  // refused.
  int year, month, day, hour, min, sec, msec;
};
constexpr Expect Fails{-1, 0, 0, 0, 0, 0, 0};

// Narrows each character to one byte, which is enough for failure messages because the texts in
// the tables are plain ASCII.
std::string Show(const std::u16string& s) { return std::string(s.begin(), s.end()); }

void Check(bool (*reader)(const char16_t*, TDateTime&), const std::u16string& text, const Expect& e) {
  ExactText t(text);
  // An arbitrary start value that a failing reader must leave alone; the failure branch checks
  // that it is still there.
  TDateTime value = 12345.0;
  bool ok = reader(t.c_str(), value);
  if (e.year < 0) {
    EXPECT_FALSE(ok) << Show(text);
    EXPECT_EQ(static_cast<double>(value), 12345.0) << Show(text);
    return;
  }
  ASSERT_TRUE(ok) << Show(text);
  TDateTime expected;
  if (e.year == 0) {  // a time alone
    ASSERT_TRUE(platform::TryEncodeTime(e.hour, e.min, e.sec, e.msec, expected));
  } else {
    ASSERT_TRUE(platform::TryEncodeDateTime(e.year, e.month, e.day, e.hour, e.min, e.sec, e.msec, expected));
  }
  // The tolerance is in days: 1e-9 of a day is about 0.09 milliseconds, so a result off by a
  // single millisecond still fails.
  EXPECT_NEAR(static_cast<double>(value), static_cast<double>(expected), 1e-9) << Show(text);
}

}  // namespace

// With slashes, the day comes first wherever that is possible: 10/11/2021 is 10 November, and
// 10/22/2021 is read month first only because there is no month 22. A trailing offset such as
// +08:00 does not shift the time.
TEST(Dates, ReadDateTimeText) {
  // Digits after the seconds are read as a whole number of milliseconds, not as a decimal
  // fraction, so ".5" gives 5 and ".500" gives 500.
  struct Case {
    std::u16string text;
    Expect e;
  } cases[] = {
      {u"2021-10-22", {2021, 10, 22, 0, 0, 0, 0}},
      {u"2021/10/22 13:45", {2021, 10, 22, 13, 45, 0, 0}},
      {u"2021-10/22", {2021, 10, 22, 0, 0, 0, 0}},  // separators may differ
      {u"2021-10-22T13:45:30.5", {2021, 10, 22, 13, 45, 30, 5}},
      {u"2021-10-22T13:45:30.50", {2021, 10, 22, 13, 45, 30, 50}},
      {u"2021-10-22T13:45:30.500", {2021, 10, 22, 13, 45, 30, 500}},
      {u"2021-10-22T13:45:30.1234", {2021, 10, 22, 13, 45, 30, 123}},
      {u"2021-10-22T13:45:30.12345", {2021, 10, 22, 13, 45, 30, 0}},  // overflows the field
      {u"2021-10-22T13:45:30.", {2021, 10, 22, 13, 45, 30, 0}},
      {u"2021-10-22T13:45:30.-5", Fails},
      {u"22/10/2021", {2021, 10, 22, 0, 0, 0, 0}},
      {u"10/22/2021", {2021, 10, 22, 0, 0, 0, 0}},
      {u"10/11/2021", {2021, 11, 10, 0, 0, 0, 0}},
      {u"13:45", {0, 0, 0, 13, 45, 0, 0}},
      {u"13:", {0, 0, 0, 13, 0, 0, 0}},
      {u"2021-10-22 13", {2021, 10, 22, 13, 0, 0, 0}},
      {u"2021-10-22 25", Fails},
      {u"2021-10-22 abc", {2021, 10, 22, 0, 0, 0, 0}},
      {u"2021-10-22   ", {2021, 10, 22, 0, 0, 0, 0}},
      {u"2021-02-30", Fails},
      {u"2020-02-29", {2020, 2, 29, 0, 0, 0, 0}},
      {u"2021-10-22x", Fails},
      {u"24:00", Fails},
      {u"12:60", Fails},
      {u"12:30:60", Fails},
      {u"2021-10-22T10:20:30+08:00", {2021, 10, 22, 10, 20, 30, 0}},
      {u"1850-06-01 13:14:15.016", {1850, 6, 1, 13, 14, 15, 16}},  // before the epoch
      {u"1899-12-29 12", {1899, 12, 29, 12, 0, 0, 0}},
      {u"0000-01-01", Fails},
      {u"10000-01-01", Fails},
      {u"-1-01-01", Fails},
      {u"2021--1-01", Fails},
      {u"12:-1", Fails},
      {u"\"2021-10-22 10:20\"", {2021, 10, 22, 10, 20, 0, 0}},
      {u"'2021-10-22 10:20:30.25'", {2021, 10, 22, 10, 20, 30, 25}},
      {u"\"2021-10-22\"", Fails},           // a quoted date without time
      {u"\"2021-10-22 10:20'", Fails},      // closed by another quote
      {u"\"2021-10-22 10:20", Fails},       // never closed
      {u"\"10:20\"", {0, 0, 0, 10, 20, 0, 0}},
      {u"", Fails},
      {u"\"", Fails},
      {u"-", Fails},
      {u"2021-", Fails},
      {u"2021-10-", Fails},
      {u"2021-10-22T", {2021, 10, 22, 0, 0, 0, 0}},
      {u"x", Fails},
      {u"2021", Fails},
  };
  for (const auto& c : cases) Check(ReadDateTimeText, c.text, c.e);
}

// An offset after GMT is taken off to reach GMT itself: 08:49:37 GMT+8 becomes 00:49:37, and
// GMT-05:30 becomes 14:19:37. The shift may cross midnight or a year, but a result beyond year
// 9999 is refused.
TEST(Dates, ReadWebDateTime) {
  const Expect nov6{1994, 11, 6, 8, 49, 37, 0};
  // Names of days and months must have three letters, in either case. A date alone fails, yet the
  // same date followed by a space is read as midnight.
  struct Case {
    std::u16string text;
    Expect e;
  } cases[] = {
      {u"Sun, 06 Nov 1994 08:49:37 GMT", nov6},
      {u"sun, 06 nov 1994 08:49:37 gmt", nov6},
      {u"  Sun,06 Nov 1994 08:49:37", nov6},
      {u"06-Nov-1994 08:49:37", nov6},
      {u"06 Nov 1994 08:49:37 GMT+8", {1994, 11, 6, 0, 49, 37, 0}},
      {u"06 Nov 1994 08:49:37 GMT+08:30", {1994, 11, 6, 0, 19, 37, 0}},
      {u"06 Nov 1994 08:49:37 GMT-05:30", {1994, 11, 6, 14, 19, 37, 0}},
      {u"06 Nov 1994 01:00:00 GMT+2", {1994, 11, 5, 23, 0, 0, 0}},  // back over midnight
      {u"01 Jan 1800 01:00:00 GMT+2", {1799, 12, 31, 23, 0, 0, 0}},  // before the epoch
      {u"06 Nov 1994 08:49:37 PST", nov6},  // other zones are ignored
      {u"06 Nov 1994 08:49: GMT", {1994, 11, 6, 8, 49, 0, 0}},  // seconds may be absent
      {u"06 Nov 1994", Fails},
      {u"06 Nov 1994 ", {1994, 11, 6, 0, 0, 0, 0}},
      {u"Sunday, 06 Nov 1994 08:49:37 GMT", Fails},
      {u"06 November 1994 08:49:37 GMT", Fails},
      {u"32 Nov 1994 08:49:37 GMT", Fails},
      {u"31 Nov 1994 08:49:37 GMT", Fails},
      {u"00 Nov 1994 08:49:37 GMT", Fails},
      {u"06 Nov 1994 24:00:00", Fails},
      {u"06 Nov 1994 08:60:00", Fails},
      {u"06 Nov 1994 08-49-37", Fails},
      {u"06 Nov 99999999999999999999 08:49:37", Fails},
      {u"99999999999999999999 Nov 1994 08:49:37", Fails},
      {u"06 Nov 1994 99999999999999999999:00:00", Fails},
      {u"31 Dec 9999 23:00:00 GMT-2", Fails},  // would leave the year range
      {u"06 Nov 1994 08:49:37 GMT+99999999999999", Fails},
      {u"", Fails},
      {u"06", Fails},
      {u"06 Nov", Fails},
      {u"06 No", Fails},
      {u"06 Nov 1994 08", Fails},
      {u"06 Nov 1994 08:", Fails},
      {u"06 Nov 1994 08:49:37 GMT", nov6},
      {u"06 Nov 1994 08:49:37 GMT-", nov6},  // an offset of zero
      {u"Sun", Fails},
  };
  // The same helper serves both readers, since they share one signature and the same rule for
  // failures.
  for (const auto& c : cases) Check(ReadWebDateTime, c.text, c.e);
}
