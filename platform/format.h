// Text formatting of the platform: Format with %s, %d, %u and %%; the
// process-wide format settings and the conversions between text and numbers,
// Booleans and date-times that follow them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/types.h"

namespace platform {

// One argument of Format: an integer or a text.
class FormatArg {
 public:
  FormatArg(int v) : FIsText(false), FInt(v) {}
  FormatArg(unsigned v) : FIsText(false), FInt(v) {}
  FormatArg(long v) : FIsText(false), FInt(v) {}
  FormatArg(long long v) : FIsText(false), FInt(v) {}
  FormatArg(unsigned long v) : FIsText(false), FInt(static_cast<int64_t>(v)) {}
  FormatArg(const char16_t* v) : FIsText(true), FText(v ? v : u"") {}
  FormatArg(std::u16string_view v) : FIsText(true), FText(v) {}
  FormatArg(const std::u16string& v) : FIsText(true), FText(v) {}

  bool IsText() const { return FIsText; }
  int64_t Int() const { return FInt; }
  std::u16string_view Text() const { return FText; }

 private:
  bool FIsText;
  int64_t FInt = 0;
  std::u16string_view FText;
};

// Replaces each %s, %d or %u in `pattern` by the next argument (an integer
// given to %s prints as decimal digits, a text given to %d as itself) and %%
// by a percent sign. Missing arguments format as nothing.
std::u16string FormatList(std::u16string_view pattern, std::initializer_list<FormatArg> args);

template <class... Args>
std::u16string Format(std::u16string_view pattern, const Args&... args) {
  return FormatList(pattern, {FormatArg(args)...});
}

std::u16string IntToStr(int64_t value);

// The separators that number and date-time texts use. Only single code units,
// so every field is a plain character and the global below needs no dynamic
// initialisation before its locale values are filled in.
struct TFormatSettings {
  char16_t DecimalSeparator = u'.';
  char16_t ThousandSeparator = u',';
  char16_t DateSeparator = u'/';
  char16_t TimeSeparator = u':';

  // The separators of the user's locale (LC_NUMERIC and LC_TIME from the
  // environment); the invariant ones for whatever the locale does not give.
  static TFormatSettings Create();
  // The separators of a named locale such as "de_DE.UTF-8"; the invariant ones
  // when the locale is not installed.
  static TFormatSettings Create(const char* localeName);
  // Full stop, comma, solidus and colon, whatever the locale.
  static constexpr TFormatSettings Invariant() { return TFormatSettings(); }
};

// The process-wide settings, taken from the user's locale at start-up. They are
// read without locking; set them before other threads convert values.
extern TFormatSettings FormatSettings;

// The Boolean words of the platform. While a list is empty, it stands for
// {"True"} or {"False"}. Text-to-Boolean compares with every word without
// regard to ASCII case; BoolToStr writes the first one.
extern std::vector<std::u16string> TrueBoolStrs;
extern std::vector<std::u16string> FalseBoolStrs;

// Strict text to a 64-bit integer: an optional sign and decimal digits, nothing
// else (no blanks); a value outside the 64-bit range is invalid. StrToInt64
// raises EConvertError "'%s' is not a valid integer value".
bool TryStrToInt64(std::u16string_view text, int64_t& value) noexcept;
int64_t StrToInt64(std::u16string_view text);

// Strict text to float: an optional sign, digits with at most one decimal
// separator of the settings among them (at least one digit), and an optional
// exponent "e" or "E" with an optional sign and digits. No blanks, no
// thousands separators, no "INF" or "NAN". A value too large for Extended is
// invalid; one too small becomes zero. StrToFloat raises EConvertError
// "'%s' is not a valid floating point value".
bool TryStrToFloat(std::u16string_view text, Extended& value,
                   const TFormatSettings& settings = FormatSettings);
Extended StrToFloat(std::u16string_view text, const TFormatSettings& settings = FormatSettings);

// Text to Boolean: any text TryStrToFloat accepts (non-zero is true), else one
// of the Boolean words. StrToBool raises EConvertError
// "'%s' is not a valid boolean value".
bool TryStrToBool(std::u16string_view text, bool& value,
                  const TFormatSettings& settings = FormatSettings);
bool StrToBool(std::u16string_view text, const TFormatSettings& settings = FormatSettings);

// The first true word or the first false word.
std::u16string BoolToStr(bool value);

// The general float form: rounded to 15 significant digits, trailing zeros
// dropped, fixed notation for decimal exponents from -5 to 14 and otherwise
// scientific with an unpadded exponent ("1E20", "1.5E-7"). Non-finite values
// give "NAN", "INF" and "-INF"; negative zero gives "-0".
std::u16string FloatToStr(Extended value, const TFormatSettings& settings = FormatSettings);
// The same text written to `out` without allocating; returns its length.
constexpr size_t FloatToStrMaxLength = 32;
size_t FloatToChars(Extended value, char16_t (&out)[FloatToStrMaxLength],
                    const TFormatSettings& settings = FormatSettings) noexcept;

// A currency amount with the decimals it needs (none to four): "1.5", "-0.0001", "100".
std::u16string CurrToStr(Currency value, const TFormatSettings& settings = FormatSettings);

// A date-time written by a pattern. Letters, in either case: yyyy (four-digit
// year; y or yy gives two digits), m and mm (month, or minute right after an
// hour), d and dd (day), h and hh (hour 0 to 23), n and nn (minute), s and ss
// (second), z and zzz (millisecond); the doubled forms pad with zeros. ":" is
// the time separator and "/" the date separator of the settings; text in
// single or double quotes is written as it stands, and every other character
// too. A value outside the valid date range raises EConvertError.
std::u16string FormatDateTime(std::u16string_view pattern, TDateTime value,
                              const TFormatSettings& settings = FormatSettings);

}  // namespace platform
