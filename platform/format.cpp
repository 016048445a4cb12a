/*
 * Turns numbers and Booleans into UTF-16 text and back, and currency amounts and date-times into
 * text. Separators come from the TFormatSettings passed in; the global FormatSettings is filled
 * from the user's locale during start-up. The Try parsers return false on bad text, and their
 * raising counterparts wrap them and throw EConvertError with a message built by Format.
 * TryStrToBool tries TryStrToFloat first and then the shared word lists, which BoolToStr also
 * reads.
 */
#include "platform/format.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <system_error>

#include "platform/exceptions.h"

namespace platform {

std::u16string IntToStr(int64_t value) {
  char16_t buf[24];
  char16_t* end = buf + 24;
  char16_t* p = end;
  // Negating in unsigned arithmetic keeps the lowest int64_t valid: its magnitude,
  // 9223372036854775808, has no positive int64_t.
  uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Digits are written backwards from the end of the buffer; testing after the first pass makes
  // zero print as "0".
  do {
    *--p = static_cast<char16_t>(u'0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (value < 0) *--p = u'-';
  return std::u16string(p, end);
}

std::u16string FormatList(std::u16string_view pattern, std::initializer_list<FormatArg> args) {
  std::u16string out;
  out.reserve(pattern.size() + 16);
  auto next = args.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    // A percent sign that ends the pattern has no letter after it and is copied as it is.
    if (c != u'%' || i + 1 >= pattern.size()) {
      out.push_back(c);
      continue;
    }
    char16_t letter = pattern[i + 1];
    if (letter == u'%') {
      out.push_back(u'%');
      ++i;
    } else if (letter == u's' || letter == u'd' || letter == u'u') {
      // The placeholder is consumed even when the arguments have run out. Surplus arguments are
      // ignored.
      if (next != args.end()) {
        if (next->IsText()) out.append(next->Text());
        else out.append(IntToStr(next->Int()));
        ++next;
      }
      ++i;
    } else {
      // Only the percent sign is written here; the next pass copies the letter, so "%x" comes out
      // unchanged.
      out.push_back(c);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Format settings from the locale

namespace {

// The one character that `text` (in the locale's character set) consists of;
// `fallback` when it is empty, longer or outside the BMP.
char16_t SingleChar(const char* text, locale_t loc, char16_t fallback) {
  if (text == nullptr || *text == 0) return fallback;
  size_t length = std::strlen(text);
  // mbrtowc decodes by the thread's current locale, so `loc` is put in place for the call and the
  // previous one restored before any return.
  locale_t previous = uselocale(loc);
  std::mbstate_t state{};
  wchar_t wc = 0;
  size_t used = std::mbrtowc(&wc, text, length, &state);
  uselocale(previous);
  // mbrtowc reports errors as huge size_t values, so comparing with the length rejects those as
  // well as texts of several characters.
  if (used != length || wc <= 0 || wc > 0xFFFF) return fallback;
  return static_cast<char16_t>(wc);
}

// The separator that follows the first of `fields` in a strftime pattern, such
// as ':' after %H in "%H:%M:%S". The composite conversions that stand for a
// whole date or time give their fixed separators.
char16_t PatternSeparator(const char* pattern, const char* fields, locale_t loc,
                          char16_t fallback) {
  if (pattern == nullptr) return fallback;
  for (const char* p = pattern; *p != 0; ++p) {
    if (*p != '%') continue;
    ++p;
    while (*p != 0 && std::strchr("EO-_0^#", *p) != nullptr) ++p;
    char conversion = *p;
    if (conversion == 0) break;
    if (conversion == 'T' || conversion == 'R') return u':';
    if (conversion == 'D') return u'/';
    if (conversion == 'F') return u'-';
    // Other conversions are passed over, so in "%a %d.%m.%Y" the search goes on to %d and gives
    // the full stop.
    if (std::strchr(fields, conversion) == nullptr) continue;
    const char* next = p + 1;
    // With nothing or another conversion directly after the field there is no separator to read.
    if (*next == 0 || *next == '%') return fallback;
    locale_t previous = uselocale(loc);
    std::mbstate_t state{};
    wchar_t wc = 0;
    size_t used = std::mbrtowc(&wc, next, std::strlen(next), &state);
    uselocale(previous);
    if (used == 0 || used > std::strlen(next) || wc <= 0 || wc > 0xFFFF) return fallback;
    return static_cast<char16_t>(wc);
  }
  return fallback;
}

// Takes ownership of `loc` and frees it. A null locale, which newlocale returns on failure, leaves
// the invariant separators.
TFormatSettings SettingsOfLocale(locale_t loc) {
  TFormatSettings s = TFormatSettings::Invariant();
  if (loc == static_cast<locale_t>(0)) return s;
  s.DecimalSeparator = SingleChar(nl_langinfo_l(RADIXCHAR, loc), loc, s.DecimalSeparator);
  s.ThousandSeparator = SingleChar(nl_langinfo_l(THOUSEP, loc), loc, s.ThousandSeparator);
  s.DateSeparator = PatternSeparator(nl_langinfo_l(D_FMT, loc), "dmyYeCg", loc, s.DateSeparator);
  s.TimeSeparator = PatternSeparator(nl_langinfo_l(T_FMT, loc), "HIkl", loc, s.TimeSeparator);
  // Must come after the last nl_langinfo_l result is used, since those strings belong to the
  // locale.
  freelocale(loc);
  return s;
}

// LC_CTYPE is included because mbrtowc needs the locale's character set to decode the separators.
constexpr int kLocaleMask = LC_CTYPE_MASK | LC_NUMERIC_MASK | LC_TIME_MASK;

}  // namespace

TFormatSettings TFormatSettings::Create() {
  return SettingsOfLocale(newlocale(kLocaleMask, "", static_cast<locale_t>(0)));
}

TFormatSettings TFormatSettings::Create(const char* localeName) {
  return SettingsOfLocale(newlocale(kLocaleMask, localeName, static_cast<locale_t>(0)));
}

// Constant-initialised to the invariant separators, then filled from the
// user's locale while the program starts.
TFormatSettings FormatSettings;
namespace {
// The initialiser runs for its side effect. Dynamic initialisers in other translation units may
// run earlier and then still see the invariant separators.
[[maybe_unused]] const bool kSettingsRead = (FormatSettings = TFormatSettings::Create(), true);
}

std::vector<std::u16string> TrueBoolStrs;
std::vector<std::u16string> FalseBoolStrs;

// ---------------------------------------------------------------------------
// Text to numbers and Booleans

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Folds only a to z; every other code unit must match exactly.
bool SameTextAscii(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool MatchesWord(std::u16string_view text, const std::vector<std::u16string>& words,
                 std::u16string_view defaultWord) {
  // The default word counts only while the list is empty: once TrueBoolStrs holds just "yes", the
  // text "True" no longer matches.
  if (words.empty()) return SameTextAscii(text, defaultWord);
  for (const std::u16string& w : words)
    if (SameTextAscii(text, w)) return true;
  return false;
}

}  // namespace

bool TryStrToInt64(std::u16string_view text, int64_t& value) noexcept {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    i = 1;
  }
  // Rejects an empty text and a lone sign.
  if (i == text.size()) return false;
  // Accumulate the magnitude; the negative range reaches one further.
  const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
    unsigned digit = text[i] - u'0';
    // Tests whether magnitude * 10 + digit would exceed the limit without computing it. For the
    // positive limit 9223372036854775807 and magnitude 922337203685477580, digit 7 passes, while
    // digit 8 lowers the quotient to 922337203685477579 and fails.
    if (magnitude > (limit - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // `value` is written only here, so a failed parse leaves it untouched.
  value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

int64_t StrToInt64(std::u16string_view text) {
  int64_t value;
  if (!TryStrToInt64(text, value))
    throw EConvertError(Format(u"'%s' is not a valid integer value", text));
  return value;
}

namespace {

// The powers of ten that an Extended holds exactly (5^27 < 2^64).
constexpr Extended kExactPowersOfTen[] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
    1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
    1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
constexpr int kMaxExactPower = 27;
constexpr int kMaxExactDigits = 19;  // every 19-digit integer fits 64 bits

}  // namespace

bool TryStrToFloat(std::u16string_view text, Extended& value, const TFormatSettings& settings) {
  // The text is checked here and copied as ASCII with "." for the separator,
  // the form from_chars reads; long texts get a heap copy.
  char small[96];
  std::string large;
  char* buf = small;
  // Each input character yields at most one output character, so a buffer as long as the text is
  // enough.
  if (text.size() > sizeof(small)) {
    large.resize(text.size());
    buf = large.data();
  }
  size_t out = 0, i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    if (negative) buf[out++] = '-';
    i = 1;
  }
  // Up to 19 significant digits are also gathered as an integer, with the
  // power of ten that scales it (`scale`), for the exact short path below.
  // `magnitude` is the decimal magnitude of the mantissa: digits before the
  // point counted from the first non-zero one, less the zeros that open the
  // fraction. It tells an overflow from an underflow when from_chars
  // reports either.
  uint64_t mantissa = 0;
  int significant = 0;
  int64_t scale = 0, magnitude = 0;
  bool seenNonZero = false, seenPoint = false;
  size_t digits = 0;
  for (; i < text.size(); ++i) {
    char16_t c = text[i];
    if (IsDigit(c)) {
      ++digits;
      if (c != u'0') seenNonZero = true;
      // "123.4" ends with magnitude 3 and "0.001" with -2.
      if (!seenPoint && seenNonZero) ++magnitude;
      if (seenPoint && !seenNonZero) --magnitude;
      // Digits past the nineteenth are counted but not added, which keeps `mantissa` from
      // overflowing; the count then rules out the short path.
      if (seenNonZero && ++significant <= kMaxExactDigits) mantissa = mantissa * 10 + (c - u'0');
      // Each fraction digit moves the scale down by one: "1.25" gathers mantissa 125 and scale -2,
      // "0.05" mantissa 5 and scale -2.
      if (seenPoint && significant <= kMaxExactDigits) --scale;
      buf[out++] = static_cast<char>(c);
    } else if (c == settings.DecimalSeparator && !seenPoint) {
      seenPoint = true;
      buf[out++] = '.';
    } else {
      break;
    }
  }
  // Catches an empty text, a lone sign and a lone separator.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    buf[out++] = 'e';
    ++i;
    bool negativeExponent = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
      negativeExponent = text[i] == u'-';
      buf[out++] = static_cast<char>(text[i++]);
    }
    size_t exponentDigits = 0;
    int64_t exponent = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i, ++exponentDigits) {
      // The exponent stops growing once it reaches a thousand million, so endless digits cannot
      // overflow it. The digits still go to the buffer for from_chars.
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - u'0');
      buf[out++] = static_cast<char>(text[i]);
    }
    if (exponentDigits == 0) return false;
    if (negativeExponent) exponent = -exponent;
    magnitude += exponent;
    scale += exponent;
  }
  // Whatever stopped the scans, such as a blank or a second separator, makes the text invalid.
  if (i != text.size()) return false;

  // Short path: an integer of at most 19 digits and an exact power of ten
  // are both exact, so one multiplication or division rounds correctly.
  if (significant <= kMaxExactDigits &&
      (mantissa == 0 || (scale >= -kMaxExactPower && scale <= kMaxExactPower))) {
    Extended result = static_cast<Extended>(mantissa);
    // The mantissa test also guards the table index: a zero mantissa enters this path with any
    // scale, as in "0e999", where the index would lie outside the table.
    if (mantissa != 0 && scale > 0) result *= kExactPowersOfTen[scale];
    if (mantissa != 0 && scale < 0) result /= kExactPowersOfTen[-scale];
    // The sign is applied last, so "-0" gives negative zero.
    value = negative ? -result : result;
    return true;
  }

  Extended result = 0;
  auto [end, error] = std::from_chars(buf, buf + out, result);
  if (error == std::errc::result_out_of_range) {
    // "1e5000" has magnitude 5001 and is an overflow; "1e-5000" has -4999 and goes on as an
    // underflow.
    if (magnitude > 0) return false;
    // An underflow, of which from_chars gives nothing: strtold gives the
    // nearest value, a subnormal one where there is one, else a signed zero.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // strtold_l needs a terminating zero, which `buf` lacks, and the "C" locale so that it reads
    // "." as the decimal point.
    const std::string terminated(buf, out);
    result = cLocale != nullptr ? strtold_l(terminated.c_str(), nullptr, cLocale) : (negative ? -0.0L : 0.0L);
  } else if (error != std::errc() || end != buf + out) {
    return false;
  }
  value = result;
  return true;
}

Extended StrToFloat(std::u16string_view text, const TFormatSettings& settings) {
  Extended value;
  if (!TryStrToFloat(text, value, settings))
    throw EConvertError(Format(u"'%s' is not a valid floating point value", text));
  return value;
}

bool TryStrToBool(std::u16string_view text, bool& value, const TFormatSettings& settings) {
  Extended number;
  // Numbers come first, so a numeric entry in the word lists never decides the result. The
  // separator in `settings` matters too: "0,5" is a number only where the comma is the decimal
  // separator.
  if (TryStrToFloat(text, number, settings)) {
    value = number != 0;
    return true;
  }
  if (MatchesWord(text, TrueBoolStrs, u"True")) {
    value = true;
    return true;
  }
  if (MatchesWord(text, FalseBoolStrs, u"False")) {
    value = false;
    return true;
  }
  return false;
}

bool StrToBool(std::u16string_view text, const TFormatSettings& settings) {
  bool value;
  if (!TryStrToBool(text, value, settings))
    throw EConvertError(Format(u"'%s' is not a valid boolean value", text));
  return value;
}

std::u16string BoolToStr(bool value) {
  const std::vector<std::u16string>& words = value ? TrueBoolStrs : FalseBoolStrs;
  // Uses the default words while the chosen list is empty, as front() needs at least one element.
  if (words.empty()) return value ? u"True" : u"False";
  return words.front();
}

// ---------------------------------------------------------------------------
// Numbers to text

size_t FloatToChars(Extended value, char16_t (&out)[FloatToStrMaxLength],
                    const TFormatSettings& settings) noexcept {
  char16_t* p = out;
  auto put = [&p](const char* text) {
    while (*text != 0) *p++ = static_cast<char16_t>(*text++);
  };
  if (std::isnan(value)) {
    put("NAN");
    return p - out;
  }
  if (std::isinf(value)) {
    put(value < 0 ? "-INF" : "INF");
    return p - out;
  }
  // Fifteen significant digits, correctly rounded: "d.dddddddddddddde+XX".
  // A value that a double holds exactly is written as that double, which
  // gives the same digits much faster than the Extended conversion.
  constexpr int kPrecision = 15;
  char sci[48];
  const double narrow = static_cast<double>(value);
  // The precision counts digits after the point, so kPrecision - 1 gives fifteen with the leading
  // one.
  char* end = static_cast<Extended>(narrow) == value
                  ? std::to_chars(sci, sci + sizeof(sci), narrow, std::chars_format::scientific,
                                  kPrecision - 1).ptr
                  : std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific,
                                  kPrecision - 1).ptr;
  const char* s = sci;
  // Testing the text rather than the value keeps the sign of negative zero.
  if (*s == '-') {
    *p++ = u'-';
    ++s;
  }
  char digits[kPrecision];
  int count = 0;
  // Collects the digits without the point and stops with `s` on the 'e', where the exponent is
  // read next.
  for (; s < end && *s != 'e' && count < kPrecision; ++s)
    if (*s != '.') digits[count++] = *s;
  int exponent = 0;
  // from_chars accepts a minus sign but no plus, so a plus is stepped over.
  std::from_chars(s + (s[1] == '+' ? 2 : 1), end, exponent);
  while (count > 1 && digits[count - 1] == '0') --count;

  // 1e14 is still written out in full, but 1e15 becomes "1E15"; likewise 0.00001 stays fixed and
  // 0.000001 becomes "1E-6".
  if (exponent >= kPrecision || exponent < -5) {
    *p++ = static_cast<char16_t>(digits[0]);
    if (count > 1) {
      *p++ = settings.DecimalSeparator;
      for (int i = 1; i < count; ++i) *p++ = static_cast<char16_t>(digits[i]);
    }
    *p++ = u'E';
    char exponentText[8];
    char* exponentEnd = std::to_chars(exponentText, exponentText + sizeof(exponentText), exponent).ptr;
    *exponentEnd = 0;
    put(exponentText);
  } else if (exponent >= 0) {
    int integerDigits = exponent + 1;
    // Zeros stripped earlier are put back in the integer part: 1500 has digits "15" and exponent
    // 3, so four places give "1500".
    for (int i = 0; i < integerDigits; ++i)
      *p++ = static_cast<char16_t>(i < count ? digits[i] : '0');
    if (count > integerDigits) {
      *p++ = settings.DecimalSeparator;
      for (int i = integerDigits; i < count; ++i) *p++ = static_cast<char16_t>(digits[i]);
    }
  } else {
    *p++ = u'0';
    *p++ = settings.DecimalSeparator;
    // Writes one zero fewer than the exponent's size: 0.0015 has exponent -3, so two zeros precede
    // "15". The lower bound of -5 keeps this to four.
    for (int i = -1; i > exponent; --i) *p++ = u'0';
    for (int i = 0; i < count; ++i) *p++ = static_cast<char16_t>(digits[i]);
  }
  return p - out;
}

std::u16string FloatToStr(Extended value, const TFormatSettings& settings) {
  char16_t buf[FloatToStrMaxLength];
  return std::u16string(buf, FloatToChars(value, buf, settings));
}

std::u16string CurrToStr(Currency value, const TFormatSettings& settings) {
  // Scaled counts ten-thousandths. The magnitude is taken unsigned so that the lowest int64_t also
  // works.
  uint64_t magnitude = value.Scaled < 0 ? 0 - static_cast<uint64_t>(value.Scaled)
                                        : static_cast<uint64_t>(value.Scaled);
  std::u16string text = IntToStr(static_cast<int64_t>(magnitude / 10000));
  // The sign is added separately because the integer part may be zero: Scaled -1 gives "0" here,
  // then "-0" and finally "-0.0001".
  if (value.Scaled < 0) text.insert(text.begin(), u'-');
  unsigned fraction = static_cast<unsigned>(magnitude % 10000);
  if (fraction != 0) {
    text.push_back(settings.DecimalSeparator);
    // Stops when nothing remains, which drops trailing zeros but keeps leading ones: a fraction of
    // 2500 gives "25", and 1 gives "0001".
    for (unsigned unit = 1000; fraction != 0; unit /= 10) {
      text.push_back(static_cast<char16_t>(u'0' + fraction / unit));
      fraction %= unit;
    }
  }
  return text;
}

// ---------------------------------------------------------------------------
// Date-times to text

namespace {

char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Appends `value` in decimal, padded with zeros to `width` digits.
void AppendNumber(std::u16string& out, unsigned value, int width) {
  char16_t digits[8];
  int count = 0;
  do {
    // Digits come out lowest first and are appended in reverse after the padding.
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = count; i < width; ++i) out.push_back(u'0');
  while (count > 0) out.push_back(digits[--count]);
}

}  // namespace

std::u16string FormatDateTime(std::u16string_view pattern, TDateTime value,
                              const TFormatSettings& settings) {
  uint16_t year, month, day, hour, minute, second, msec;
  if (!TryDecodeDate(value, year, month, day) || !TryDecodeTime(value, hour, minute, second, msec))
    throw EConvertError(u"Invalid date-time value");
  std::u16string out;
  out.reserve(pattern.size() + 8);
  char16_t lastLetter = 0;  // the last field letter, for "m" after "h"
  size_t i = 0;
  while (i < pattern.size()) {
    const char16_t c = pattern[i];
    const char16_t letter = UpperAscii(c);
    // The run ignores case, so "Yy" is one field of two letters.
    size_t run = 1;
    while (i + run < pattern.size() && UpperAscii(pattern[i + run]) == letter) ++run;
    // Letters of one, two (or, for y and z, more) characters are one field.
    const size_t pair = std::min<size_t>(run, 2);
    // Longer runs of most letters are split into pairs: on day 5, "ddd" is "dd" and then "d",
    // giving "055".
    size_t used = pair;
    switch (letter) {
      case u'Y':
        // The whole run is one year field, so three or more letters all give the four-digit form.
        used = run;
        if (run <= 2) AppendNumber(out, year % 100, 2);
        else AppendNumber(out, year, 4);
        break;
      case u'M':
        // Separators and quoted text leave `lastLetter` alone, so "hh:mm" shows the minute. The
        // "m" field then replaces it, and in "hh:mm mm" the second one is the month.
        AppendNumber(out, lastLetter == u'H' ? minute : month, static_cast<int>(pair));
        break;
      case u'D':
        AppendNumber(out, day, static_cast<int>(pair));
        break;
      case u'H':
        AppendNumber(out, hour, static_cast<int>(pair));
        break;
      case u'N':
        AppendNumber(out, minute, static_cast<int>(pair));
        break;
      case u'S':
        AppendNumber(out, second, static_cast<int>(pair));
        break;
      case u'Z':
        used = std::min<size_t>(run, 3);
        // One or two letters give the number unpadded: 5 milliseconds is "5" for "z" and "005" for
        // "zzz".
        AppendNumber(out, msec, used == 3 ? 3 : 1);
        break;
      case u'\'':
      case u'"': {
        // Only the same kind of quote closes the text, so the other kind can stand inside it.
        // Without a closing quote the rest of the pattern is literal.
        size_t close = pattern.find(c, i + 1);
        if (close == std::u16string_view::npos) close = pattern.size();
        out.append(pattern.substr(i + 1, close - i - 1));
        // Steps over the closing quote when there is one, without passing the end of the pattern.
        used = std::min(close + 1, pattern.size()) - i;
        break;
      }
      case u':':
        out.push_back(settings.TimeSeparator);
        used = 1;
        break;
      case u'/':
        out.push_back(settings.DateSeparator);
        used = 1;
        break;
      default:
        out.push_back(c);
        used = 1;
        break;
    }
    // Set after the switch, so that the month case sees the field before it and not itself.
    if (std::u16string_view(u"YMDHNSZ").find(letter) != std::u16string_view::npos) lastLetter = letter;
    i += used;
  }
  return out;
}

}  // namespace platform
