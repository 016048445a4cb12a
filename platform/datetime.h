// Dates and times of the platform: a date-time is a double counting days since
// 30 December 1899 00:00, its fraction being the time of day (0.5 is noon).
// Days before that epoch are negative; their fraction still counts forward
// from midnight, so -1.25 is 29 December 1899 06:00 (the whole part is the day,
// the absolute fraction the time). Valid calendar dates run from 1 January 1
// to 31 December 9999 in the proleptic Gregorian calendar.
#pragma once

#include <cstdint>

namespace platform {

// A double that is known to hold a date-time, a date or a time. The three are
// distinct types so that reflection can tell them from a plain double and from
// each other; each converts implicitly to and from double and to the others.
template <class Tag>
struct TDateValue {
  double FValue = 0;

  constexpr TDateValue() = default;
  constexpr TDateValue(double value) : FValue(value) {}
  template <class OtherTag>
  constexpr TDateValue(TDateValue<OtherTag> other) : FValue(other.FValue) {}
  constexpr operator double() const { return FValue; }
};

using TDateTime = TDateValue<struct DateTimeTag>;
using TDate = TDateValue<struct DateTag>;
using TTime = TDateValue<struct TimeTag>;

constexpr int32_t HoursPerDay = 24;
constexpr int32_t MinsPerHour = 60;
constexpr int32_t SecsPerMin = 60;
constexpr int32_t MSecsPerSec = 1000;
constexpr int32_t SecsPerDay = HoursPerDay * MinsPerHour * SecsPerMin;
constexpr int32_t MSecsPerDay = SecsPerDay * MSecsPerSec;
// The day number of 30 December 1899 when 1 January 1 is day 1.
constexpr int32_t DateDelta = 693594;
// The date-time of 1 January 1970 00:00.
constexpr int32_t UnixDateDelta = 25569;

bool IsLeapYear(int year) noexcept;

// Days in each month, January first, for common ([0]) and leap ([1]) years.
extern const uint8_t MonthDays[2][12];

// Days of the month in that year; 0 when the month is not 1 to 12.
int DaysInMonth(int year, int month) noexcept;

// False when the year is not 1 to 9999, the month not 1 to 12 or the day not
// within that month; `result` is then left untouched.
bool TryEncodeDate(int year, int month, int day, TDateTime& result) noexcept;

// False unless hour < 24, min < 60, sec < 60 and msec < 1000.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result) noexcept;

// Both encodings together, combined with ComposeDateTime.
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& result) noexcept;

// Raise EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);

// Joins a whole-day date and a time of day. Before the epoch the time is
// subtracted, since there the fraction runs away from zero.
TDateTime ComposeDateTime(double date, double time) noexcept;

// The date-time `msecs` milliseconds after 30 December 1899 00:00 (negative
// counts reach back before it).
TDateTime MSecsToDateTime(int64_t msecs) noexcept;
// The milliseconds from 30 December 1899 00:00 to `value` (negative before
// it), rounded to the millisecond: the inverse of MSecsToDateTime, kept in
// floating point so that no value overflows.
double DateTimeToMSecs(double value) noexcept;

// True when `value` is finite and its day lies from 0001-01-01 to 9999-12-31.
bool IsValidDateTime(double value) noexcept;

// `value` rounded to the millisecond, as a text to the millisecond shows it:
// a time of day within half a millisecond of midnight becomes that midnight,
// of the next day when it rounds up. A value that is not valid, or would no
// longer be, is returned as it is.
double RoundToMSecs(double value) noexcept;

// Split a date-time into its parts. The time of day is rounded to the nearest
// millisecond (a carry moves to the next day, except on 9999-12-31, which
// stops at 23:59:59.999). Values that are not finite or
// lie outside the valid range raise EConvertError "Invalid date-time value";
// the Try forms return false instead.
bool TryDecodeDate(double value, uint16_t& year, uint16_t& month, uint16_t& day) noexcept;
void DecodeDate(double value, uint16_t& year, uint16_t& month, uint16_t& day);
bool TryDecodeTime(double value, uint16_t& hour, uint16_t& min, uint16_t& sec,
                   uint16_t& msec) noexcept;
void DecodeTime(double value, uint16_t& hour, uint16_t& min, uint16_t& sec, uint16_t& msec);

}  // namespace platform
