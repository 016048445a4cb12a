// Readers of numeric and internet date-time texts.
#include "text/dates.h"

#include "text/char_classes.h"
#include "text/scanning.h"

namespace dadevar {

using namespace detail;
using platform::TDateTime;

namespace {

constexpr const char16_t* DayNames[] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
constexpr const char16_t* MonthNames[] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                          u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

// A field of a numeric date: an optional "-" and up to four significant
// digits. A negative value is kept in unsigned form, so it fails every range
// test. False when the cursor did not move or the value reached 10000.
bool ReadField(const char16_t*& p, uint32_t& value) {
  const char16_t* start = p;
  const bool negative = *p == u'-';
  if (negative) ++p;
  uint32_t v = 0;
  for (; IsDecimalDigit(*p); ++p) {
    v = v * 10 + (*p - u'0');
    if (v >= 10000) return false;
  }
  value = negative ? 0u - v : v;
  return p != start;
}

// A field as an int for the encoders; negative ones stay out of range.
int AsInt(uint32_t field) { return field < 10000 ? static_cast<int>(field) : -1; }

// The time part after "hour:"; see ReadDateTimeText.
bool ReadTimePart(const char16_t* p, char16_t quote, double date, uint32_t hour,
                  TDateTime& value) {
  if (hour > 23) return false;
  uint32_t minutes = 0, seconds = 0, millis = 0;
  if (ReadField(p, minutes)) {
    if (minutes > 59) return false;
    if (*p == u':') {
      ++p;
      if (ReadField(p, seconds)) {
        if (seconds > 59) return false;
        if (*p == u'.') {
          ++p;
          uint32_t fraction;
          if (ReadField(p, fraction)) {
            if (fraction >= 10000) return false;  // a negative fraction
            // The digits count milliseconds: ".5" is 5 ms, ".1234" 123 ms.
            while (fraction >= 1000) fraction /= 10;
            millis = fraction;
          }
        }
      }
    }
  }
  if (quote != 0 && *p != quote) return false;
  TDateTime time;
  platform::TryEncodeTime(AsInt(hour), AsInt(minutes), AsInt(seconds), AsInt(millis), time);
  value = platform::ComposeDateTime(date, time);
  return true;
}

// Decimal digits of an internet date field, any number of them; values that
// do not fit 16 bits are held at 65536, which no field accepts.
int ReadWebNumber(const char16_t*& p) {
  int v = 0;
  for (; IsDecimalDigit(*p); ++p) v = v > 65535 ? 65536 : v * 10 + (*p - u'0');
  return v > 65535 ? 65536 : v;
}

// After a day or month: whitespace or "-" must follow; both are passed.
bool SkipWebSeparator(const char16_t*& p) {
  if (*p == u'-') {
    ++p;
  } else if (!IsWhitespaceAt(p)) {
    return false;
  }
  SkipWhitespace(p);
  return true;
}

// The index of the name in `names` with which the text begins, or -1.
template <size_t N>
int MatchName(const char16_t* p, const char16_t* const (&names)[N]) {
  for (size_t i = 0; i < N; ++i)
    if (HasPrefixAt(p, names[i], true)) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool ReadDateTimeText(const char16_t* p, TDateTime& value) {
  char16_t quote = 0;
  if (*p == u'"' || *p == u'\'') quote = *p++;
  uint32_t d1;
  if (!ReadField(p, d1)) return false;
  if (*p == u':') return ReadTimePart(p + 1, quote, 0, d1, value);
  if (*p != u'-' && *p != u'/') return false;

  uint32_t d2, d3;
  ++p;
  if (!ReadField(p, d2)) return false;
  if (*p != u'-' && *p != u'/') return false;
  ++p;
  if (!ReadField(p, d3)) return false;
  if (*p == u'T' || *p == u' ')
    ++p;
  else if (*p != 0)
    return false;

  uint32_t year = d1, month = d2, day = d3;
  if (d3 > 31) {
    year = d3;
    month = d2 > 12 ? d1 : d2;
    day = d2 > 12 ? d2 : d1;
  }
  TDateTime date;
  if (!platform::TryEncodeDate(AsInt(year), AsInt(month), AsInt(day), date)) return false;

  SkipWhitespace(p);
  uint32_t hour;
  if (*p == 0 || !ReadField(p, hour)) {
    value = date;
    return true;
  }
  if (*p == u':') return ReadTimePart(p + 1, quote, date, hour, value);
  if (hour >= 24) return false;
  value = platform::ComposeDateTime(date, hour / 24.0);
  return true;
}

bool ReadWebDateTime(const char16_t* p, TDateTime& value) {
  SkipWhitespace(p);
  if (MatchName(p, DayNames) >= 0) {
    p += 3;
    SkipWhitespace(p);
  }
  if (*p == u',') ++p;
  SkipWhitespace(p);

  const int day = ReadWebNumber(p);
  if (day < 1 || day > 31 || !SkipWebSeparator(p)) return false;
  const int month = MatchName(p, MonthNames) + 1;
  if (month == 0) return false;
  p += 3;
  if (!SkipWebSeparator(p)) return false;
  const int year = ReadWebNumber(p);
  if (*p != u'-' && !IsWhitespaceAt(p)) return false;  // the year must not end the text
  SkipWhitespace(p);

  int hour = 0, minute = 0, second = 0, offsetMinutes = 0;
  if (*p != 0) {
    hour = ReadWebNumber(p);
    if (*p++ != u':') return false;
    minute = ReadWebNumber(p);
    if (*p++ != u':') return false;
    second = ReadWebNumber(p);
    SkipWhitespace(p);
    if (HasPrefixAt(p, u"GMT", true)) {
      p += 3;
      int sign = 1;
      if (*p == u'-') {
        sign = -1;
        ++p;
      } else if (*p == u'+') {
        ++p;
      }
      SkipWhitespace(p);
      const int offsetHours = ReadWebNumber(p);
      int offsetMins = 0;
      if (*p == u':') {
        ++p;
        offsetMins = ReadWebNumber(p);
      }
      if (offsetHours > 65535 || offsetMins > 65535) return false;  // did not fit 16 bits
      offsetMinutes = sign * (offsetHours * 60 + offsetMins);
    }
  }

  TDateTime date, time;
  if (!platform::TryEncodeDate(year, month, day, date) ||
      !platform::TryEncodeTime(hour, minute, second, 0, time))
    return false;
  if (offsetMinutes == 0) {
    value = platform::ComposeDateTime(date, time);
    return true;
  }
  // Expressed in GMT: count milliseconds across midnight and the epoch.
  const int64_t msecs = static_cast<int64_t>(static_cast<double>(date)) * platform::MSecsPerDay +
                        ((hour * 60 + minute) * 60 + second) * int64_t{1000} -
                        int64_t{offsetMinutes} * 60000;
  TDateTime shifted = platform::MSecsToDateTime(msecs);
  if (!platform::IsValidDateTime(shifted)) return false;
  value = shifted;
  return true;
}

}  // namespace dadevar
