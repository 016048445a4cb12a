/*
 * Converts between calendar fields and a double that counts days from 30 December 1899, with the
 * time of day as its fraction. Encoding checks the fields, then joins a day number and a day
 * fraction in ComposeDateTime. Decoding first rounds to whole milliseconds in SplitDateTime, then
 * takes the date or the time from the result. Below zero the fraction still runs forward from the
 * start of the day, so -1.25 is 06:00 on 29 December 1899. The Try functions report bad input as
 * false, and their plain counterparts raise EConvertError.
 */
#include "platform/datetime.h"

#include <cmath>

#include "platform/exceptions.h"

namespace platform {

namespace {

// Whole days of the valid range, relative to 30 December 1899.
constexpr int64_t FirstDay = 1 - DateDelta;         // 0001-01-01
constexpr int64_t LastDay = 3652059 - DateDelta;    // 9999-12-31

// Days from 1 January 1 to the first day of `year`.
int64_t DaysBeforeYear(int64_t year) {
  int64_t y = year - 1;
  // Adds a day for each leap year among the y years before: for year 5, 4 * 365 + 1 = 1461.
  return y * 365 + y / 4 - y / 100 + y / 400;
}

// Splits a valid value into whole days (relative to the epoch) and the
// milliseconds of that day, the time rounded and carried into the day.
bool SplitDateTime(double value, int64_t& days, int64_t& msec) {
  // Checked before the cast below, which has no defined result for NaN or huge values.
  if (!IsValidDateTime(value)) return false;
  double whole = std::trunc(value);
  days = static_cast<int64_t>(whole);
  // The absolute value makes the time run forward on negative days too: -1.25 gives day -1 and
  // 21600000 ms.
  msec = std::llround(std::fabs(value - whole) * MSecsPerDay);
  // Rounding can fill the day: 0.9999999999 comes to 86400000 ms, which becomes day 1 at 0 ms.
  if (msec >= MSecsPerDay) {
    if (days == LastDay) {
      msec = MSecsPerDay - 1;  // no day follows the last one: 23:59:59.999
    } else {
      ++days;
      msec -= MSecsPerDay;
    }
  }
  return true;
}

}  // namespace

const uint8_t MonthDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

bool IsLeapYear(int year) noexcept {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) noexcept {
  if (month < 1 || month > 12) return 0;
  return MonthDays[IsLeapYear(year) ? 1 : 0][month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) noexcept {
  // A month outside 1 to 12 also fails here, since DaysInMonth returns 0 for it, so the table is
  // never read out of range.
  if (year < 1 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
  const uint8_t* table = MonthDays[IsLeapYear(year) ? 1 : 0];
  int64_t days = DaysBeforeYear(year);
  for (int m = 1; m < month; ++m) days += table[m - 1];
  days += day;  // so 1 January 1 is day 1
  result = static_cast<double>(days - DateDelta);
  return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) noexcept {
  if (hour < 0 || hour >= HoursPerDay || min < 0 || min >= MinsPerHour || sec < 0 ||
      sec >= SecsPerMin || msec < 0 || msec >= MSecsPerSec)
    return false;
  // At most 86399999, which fits 32 bits and keeps the fraction below 1.
  int32_t total = ((hour * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec;
  result = static_cast<double>(total) / MSecsPerDay;
  return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& result) noexcept {
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
    return false;
  result = ComposeDateTime(date, time);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError(u"Invalid argument to date encode");
  return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime result;
  if (!TryEncodeTime(hour, min, sec, msec, result))
    throw EConvertError(u"Invalid argument to time encode");
  return result;
}

TDateTime ComposeDateTime(double date, double time) noexcept {
  // On a negative day the time is subtracted, as its size is what counts: day -1 with 0.25 is
  // -1.25, not -0.75.
  return date < 0 ? date - time : date + time;
}

TDateTime MSecsToDateTime(int64_t msecs) noexcept {
  int64_t days = msecs / MSecsPerDay;
  int64_t rest = msecs % MSecsPerDay;
  // Division truncates towards zero, so a negative remainder borrows a day: -21600000 gives day -1
  // and 64800000 ms, composed as -1.75.
  if (rest < 0) {
    --days;
    rest += MSecsPerDay;
  }
  return ComposeDateTime(static_cast<double>(days), static_cast<double>(rest) / MSecsPerDay);
}

double DateTimeToMSecs(double value) noexcept {
  const double day = std::trunc(value);
  // Undoes MSecsToDateTime: -1.75 gives -86400000 + 64800000 = -21600000.
  return day * MSecsPerDay + std::round(std::fabs(value - day) * MSecsPerDay);
}

// Both bounds are exclusive. The lower one is a full day under FirstDay because times on negative
// days extend downwards.
bool IsValidDateTime(double value) noexcept {
  // NaN fails both comparisons.
  return value > static_cast<double>(FirstDay - 1) && value < static_cast<double>(LastDay + 1);
}

double RoundToMSecs(double value) noexcept {
  if (!IsValidDateTime(value)) return value;
  const double rounded = MSecsToDateTime(static_cast<int64_t>(DateTimeToMSecs(value)));
  // Rounding the last half millisecond of 9999-12-31 would leave the range, so such a value comes
  // back unrounded.
  return IsValidDateTime(rounded) ? rounded : value;
}

bool TryDecodeDate(double value, uint16_t& year, uint16_t& month, uint16_t& day) noexcept {
  int64_t days, msec;
  // Uses the same rounding as TryDecodeTime, so a value just short of midnight gives the next day
  // here and 00:00 there.
  if (!SplitDateTime(value, days, msec)) return false;
  // Days since 1 January 1; walk 400-, 100-, 4- and 1-year cycles.
  int64_t n = days + DateDelta - 1;
  // n is 0 for 1 January 1, and 400 years have 146097 days.
  int64_t y = 1 + 400 * (n / 146097);
  n %= 146097;
  int64_t centuries = n / 36524;
  // For 31 December 400, n is 146096 and 146096 / 36524 is 4, which would give year 401.
  if (centuries == 4) centuries = 3;  // the last day of a 400-year cycle
  y += 100 * centuries;
  n -= centuries * 36524;
  // No cap is needed for this step: n is at most 36524, which holds 24 whole cycles of 1461 days.
  y += 4 * (n / 1461);
  n %= 1461;
  int64_t years = n / 365;
  if (years == 4) years = 3;  // the last day of a 4-year cycle
  y += years;
  n -= years * 365;
  const uint8_t* table = MonthDays[IsLeapYear(static_cast<int>(y)) ? 1 : 0];
  // n is now the zero-based day of the year, so the walk stops by December. In a common year 59
  // loses 31 and 28, leaving 1 March.
  int m = 0;
  while (n >= table[m]) n -= table[m++];
  year = static_cast<uint16_t>(y);
  month = static_cast<uint16_t>(m + 1);
  day = static_cast<uint16_t>(n + 1);
  return true;
}

void DecodeDate(double value, uint16_t& year, uint16_t& month, uint16_t& day) {
  if (!TryDecodeDate(value, year, month, day)) throw EConvertError(u"Invalid date-time value");
}

bool TryDecodeTime(double value, uint16_t& hour, uint16_t& min, uint16_t& sec,
                   uint16_t& msec) noexcept {
  int64_t days, ms;
  if (!SplitDateTime(value, days, ms)) return false;
  // Peels off the smallest unit first: 21600000 ms leaves 21600 seconds, then 360 minutes, then
  // hour 6.
  msec = static_cast<uint16_t>(ms % MSecsPerSec);
  ms /= MSecsPerSec;
  sec = static_cast<uint16_t>(ms % SecsPerMin);
  ms /= SecsPerMin;
  min = static_cast<uint16_t>(ms % MinsPerHour);
  hour = static_cast<uint16_t>(ms / MinsPerHour);
  return true;
}

void DecodeTime(double value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec) {
  if (!TryDecodeTime(value, hour, min, sec, msec)) throw EConvertError(u"Invalid date-time value");
}

}  // namespace platform
