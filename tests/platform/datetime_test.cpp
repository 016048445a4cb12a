/*
 * Checks how the platform's date-time numbers are built, taken apart and rounded. The whole part
 * counts days from 30 December 1899 and the fraction is the time of day, also below zero, so -1.25
 * is 06:00 on 29 December. Most tests encode known calendar fields and compare the exact double,
 * or decode a double and compare the fields. The rest cover the edges: the epoch, the first and
 * last day of the calendar, and the last instants before midnight. The tests share no state and
 * can run in any order.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/exceptions.h"

using namespace platform;

// Checked while compiling: if these were aliases of one type, templates and overloads could not
// tell a date, a time and a plain number apart.
static_assert(!std::is_same_v<TDateTime, TDate> && !std::is_same_v<TDate, TTime>);
static_assert(!std::is_same_v<TDateTime, double>);

TEST(DateTime, TypesConvertToAndFromDouble) {
  TDateTime dt = 25569.5;
  double d = dt;
  TDate date = dt;
  TTime time = 0.25;
  EXPECT_EQ(d, 25569.5);
  // Converting to TDate does not cut off the time of day; the half day is still there.
  EXPECT_EQ(static_cast<double>(date), 25569.5);
  EXPECT_EQ(dt + time, 25569.75);
}

TEST(DateTime, LeapYearsAndMonthLengths) {
  // 2000 is divisible by 400 and so a leap year; 1900 is divisible by 100 but not by 400 and is
  // none.
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2024));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2023));
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2023, 12), 31);
  EXPECT_EQ(DaysInMonth(2023, 11), 30);
  // A month outside 1 to 12 has zero days and raises nothing, so a loop over its days simply does
  // not run.
  EXPECT_EQ(DaysInMonth(2023, 0), 0);
  EXPECT_EQ(DaysInMonth(2023, 13), 0);
}

TEST(DateTime, EncodeDateKnownValues) {
  struct Case {
    int y, m, d;
    double expected;
  } cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 31, 1},       {1900, 1, 1, 2},
      {1970, 1, 1, 25569},   {2000, 3, 1, 36586},     {1899, 12, 29, -1},
      {1, 1, 1, -693593},    {9999, 12, 31, 2958465}, {2024, 2, 29, 45351},
  };
  for (const auto& c : cases) {
    // The start value is none of the expected results, so a call that returns true without storing
    // anything is noticed.
    TDateTime r = -12345;
    ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, r)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(static_cast<double>(r), c.expected) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(static_cast<double>(EncodeDate(c.y, c.m, c.d)), c.expected);
  }
}

TEST(DateTime, EncodeDateRejectsInvalid) {
  // 65537 is 1 when cut to 16 bits, so these two cases catch a year or month that is narrowed
  // before it is checked.
  struct Case {
    int y, m, d;
  } cases[] = {{0, 1, 1},     {10000, 1, 1}, {2021, 0, 1},  {2021, 13, 1}, {2021, 2, 29},
               {1900, 2, 29}, {2021, 4, 31}, {2021, 1, 0},  {2021, 1, 32}, {-1, 1, 1},
               {65537, 1, 1}, {2021, 65537, 1}};
  for (const auto& c : cases) {
    // A refused date must leave the caller's variable as it was, here 7.
    TDateTime r = 7;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, r)) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(static_cast<double>(r), 7);
  }
  try {
    EncodeDate(2021, 2, 30);
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"Invalid argument to date encode");
  }
}

TEST(DateTime, EncodeTime) {
  TDateTime r;
  ASSERT_TRUE(TryEncodeTime(12, 0, 0, 0, r));
  EXPECT_EQ(static_cast<double>(r), 0.5);
  ASSERT_TRUE(TryEncodeTime(23, 59, 59, 999, r));
  // The last millisecond of a day is 86399999 of 86400000; the comparison is exact, so the result
  // must be the very double this division gives.
  EXPECT_EQ(static_cast<double>(r), 86399999.0 / 86400000.0);
  struct Case {
    int h, n, s, ms;
  } bad[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& c : bad) EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, r)) << c.h;
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateTime, DecodeRoundTripsEveryDayOfSomeYears) {
  for (int y : {1, 4, 100, 1600, 1899, 1900, 1970, 2000, 2023, 2024, 9999}) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= DaysInMonth(y, m); ++d) {
        uint16_t yy, mm, dd;
        // Composing is more than adding. 29 December 1899 is day -1 and must become -1.75; a plain
        // sum would give -0.25, which reads as 06:00 on 30 December.
        DecodeDate(ComposeDateTime(EncodeDate(y, m, d), 0.75), yy, mm, dd);
        ASSERT_EQ(yy, y);
        ASSERT_EQ(mm, m);
        ASSERT_EQ(dd, d);
      }
    }
  }
}

TEST(DateTime, BeforeTheEpochTheFractionCountsForward) {
  TDateTime dt;
  ASSERT_TRUE(TryEncodeDateTime(1899, 12, 29, 6, 0, 0, 0, dt));
  EXPECT_EQ(static_cast<double>(dt), -1.25);
  uint16_t y, m, d, h, n, s, ms;
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, s, ms);
  // The fields are packed into one decimal number, so a single comparison shows them all; times
  // below are packed as hhmmsszzz.
  EXPECT_EQ((y * 10000 + m * 100 + d), 18991229);
  EXPECT_EQ(h, 6);
  ASSERT_TRUE(TryEncodeDateTime(1850, 6, 1, 13, 14, 15, 16, dt));
  DecodeDate(dt, y, m, d);
  DecodeTime(dt, h, n, s, ms);
  EXPECT_EQ((y * 10000 + m * 100 + d), 18500601);
  EXPECT_EQ((h * 10000000 + n * 100000 + s * 1000 + ms), 131415016);
}

TEST(DateTime, MSecsToDateTimeCrossesTheEpoch) {
  EXPECT_EQ(static_cast<double>(MSecsToDateTime(0)), 0.0);
  EXPECT_EQ(static_cast<double>(MSecsToDateTime(MSecsPerDay / 2)), 0.5);
  // A quarter day before the epoch is day -1 with three quarters of a day gone, hence -1.75 and
  // not -0.25.
  EXPECT_EQ(static_cast<double>(MSecsToDateTime(-MSecsPerDay / 4)), -1.75);  // 29 Dec 18:00
  EXPECT_EQ(static_cast<double>(MSecsToDateTime(-MSecsPerDay)), -1.0);
  // And back, rounded to the millisecond.
  for (int64_t ms : {int64_t{0}, int64_t{MSecsPerDay / 2}, int64_t{-MSecsPerDay / 4}, int64_t{-MSecsPerDay},
                     int64_t{-62135553600000}, int64_t{1634911509123}})
    EXPECT_EQ(DateTimeToMSecs(MSecsToDateTime(ms)), static_cast<double>(ms)) << ms;
  EXPECT_EQ(DateTimeToMSecs(-0.25), DateTimeToMSecs(0.25));  // both 30 Dec 06:00
}

TEST(DateTime, DecodeTimeRoundsToTheMillisecondAndCarries) {
  uint16_t h, n, s, ms, y, m, d;
  DecodeTime(0.5 + 0.4 / MSecsPerDay, h, n, s, ms);
  EXPECT_EQ((h * 10000000 + n * 100000 + s * 1000 + ms), 120000000);
  // This lies about nine microseconds before midnight and rounds up to it. Date and time must
  // carry together; otherwise the result would be 00:00 on the 31st, a whole day too early.
  double almostMidnight = EncodeDate(2021, 12, 31) + 0.9999999999;
  DecodeTime(almostMidnight, h, n, s, ms);
  DecodeDate(almostMidnight, y, m, d);
  EXPECT_EQ((h + n + s + ms), 0);
  EXPECT_EQ((y * 10000 + m * 100 + d), 20220101);
}

// Rounding to the millisecond never leaves the range: the last half
// millisecond of 9999-12-31 reads as its last millisecond.
TEST(DateTime, TheLastDayEndsAtItsLastMillisecond) {
  uint16_t h, n, s, ms, y, m, d;
  const double last = EncodeDate(9999, 12, 31) + 0.999999995;  // 23:59:59.99957
  ASSERT_TRUE(IsValidDateTime(last));
  DecodeDate(last, y, m, d);
  DecodeTime(last, h, n, s, ms);
  EXPECT_EQ((y * 10000 + m * 100 + d), 99991231);
  EXPECT_EQ((h * 10000000 + n * 100000 + s * 1000 + ms), 235959999);
  // Rounding up would give 2958466, a day past the calendar's end, so the value comes back
  // unchanged.
  EXPECT_EQ(RoundToMSecs(last), last);
}

TEST(DateTime, RoundToMSecsCarriesIntoTheNextDay) {
  struct Case {
    double value, rounded;
  } cases[] = {
      {0.9999999999, 1.0},       // 23:59:59.99999 on the epoch's day
      {-0.9999999999, 1.0},      // the same instant on the scale's negative side
      {-1.9999999999, 0.0},      // 1899-12-29 23:59:59.99999: the epoch follows
      {0.5 + 0.4 / MSecsPerDay, 0.5},
      {2.0, 2.0},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToMSecs(c.value), c.rounded) << c.value;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN compares unequal even to itself, so it needs isnan in place of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(RoundToMSecs(nan)));
  EXPECT_EQ(RoundToMSecs(1e300), 1e300);
}

TEST(DateTime, DecodeRefusesValuesOutsideTheRange) {
  uint16_t a, b, c, e;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // -693594 and 2958466 are the days just outside the calendar. Doubles of this size lie about
  // 4.7e-10 apart, so the last literal is itself stored as 2958466.
  for (double v : {nan, inf, -inf, -693594.0, 2958466.0, 1e300, 2958465.9999999999}) {
    EXPECT_FALSE(TryDecodeDate(v, a, b, c)) << v;
    EXPECT_FALSE(TryDecodeTime(v, a, b, c, e)) << v;
  }
  EXPECT_THROW(DecodeDate(nan, a, b, c), EConvertError);
  EXPECT_THROW(DecodeTime(inf, a, b, c, e), EConvertError);
  // Day -693593 is 1 January of year 1, and the .5 is its noon, so the value is still in range.
  EXPECT_TRUE(TryDecodeDate(-693593.5, a, b, c));
  EXPECT_EQ((a * 10000 + b * 100 + c), 10101);
}
