// Readers of date-time texts. Both take a position in NUL-terminated text,
// move no cursor of the caller, ignore what follows the recognised part and
// return false (leaving `value` untouched) for anything malformed or out of
// range.
#pragma once

#include "platform/datetime.h"

namespace dadevar {

// Numeric dates and times, optionally inside double or single quotes:
// year-month-day, day/month/year or month/day/year (the separators "-" and
// "/" mix freely; a last field above 31 is the year, and then a middle field
// above 12 is the day), followed by "T" or a space and an optional time; or a
// time alone ("hh:nn", "hh:nn:ss", "hh:nn:ss.zzz", where the fraction digits
// count milliseconds: ".5" is 5 ms, ".500" 500 ms).
bool ReadDateTimeText(const char16_t* p, platform::TDateTime& value);

// Internet dates such as "Sun, 06 Nov 1994 08:49:37 GMT+8" or
// "06-Nov-1994 08:49:37", English names in any case; a "GMT" offset is taken
// out so the value is in GMT.
bool ReadWebDateTime(const char16_t* p, platform::TDateTime& value);

}  // namespace dadevar
