// Typed access to a node's value: the value text, the lenient TryGet
// conversions, the raising getters, the setters, kind tests, lookups with a
// default and the bytes properties.
#include <cmath>
#include <cstring>
#include <limits>

#include "json/messages.h"
#include "json/vozaz.h"
#include "platform/base64.h"
#include "platform/datetime.h"
#include "platform/format.h"
#include "text/dadevar.h"

namespace vozaz {

using platform::Exception;
using platform::Format;

// Converts a node's value between its stored kind and the types callers ask for. FDataType names
// the kind and, for the plain kinds, a member of FValue holds the payload, so readers switch on
// the kind and setters call SetDataType before they store. The TryGet methods do the conversions:
// the boolean, integer, float and date getters raise when one returns false, and the ByName
// lookups hand them to ReadOrDefault. Bytes pass through an encoder or decoder to and from the
// string value. The names below are indexed by TQJsonDataType and must keep its order.
const char16_t* const DataTypeNames[10] = {u"Unknown", u"Null",    u"String",   u"Integer", u"Float",
                                           u"Bcd",     u"Boolean", u"DateTime", u"Array",   u"Object"};

namespace {

// One above the largest 64-bit integer and, as a power of two, exact in floating point.
constexpr long double kTwoTo63 = 9223372036854775808.0L;

// Whether v truncated toward zero lies within the 64-bit range.
bool TruncatesToInt64(Extended v) { return v > -kTwoTo63 - 1.0L && v < kTwoTo63; }

// Truncates toward zero; a value outside the 64-bit range is an invalid operation.
int64_t TruncToInt64(Extended v) {
  // NaN fails both comparisons and so raises here too. The cast below is undefined for a value
  // outside the range, so the test must come first.
  if (!TruncatesToInt64(v)) throw platform::EInvalidOp();
  return static_cast<int64_t>(v);
}

// ReadNumber over the whole text: nothing may stand before or after the number.
bool ReadWholeNumber(const char16_t* text, size_t length, Extended& value) {
  const char16_t* p = text;
  // For "12x" the reader stops at the x, short of the end, and the text is refused.
  return dadevar::ReadNumber(p, value) && p == text + length && length > 0;
}

// The text in one encoding, with its byte-order mark when asked for (ANSI has none).
TBytes EncodeTextBytes(std::u16string_view text, dadevar::TTextEncoding encoding, bool withMark) {
  TBytes bytes;
  switch (encoding) {
    case dadevar::teUTF8: {
      if (withMark) bytes.assign(std::begin(dadevar::Utf8Bom), std::end(dadevar::Utf8Bom));
      const dadevar::DAdevarA utf8 = dadevar::StringToUtf8Text(text);
      bytes.insert(bytes.end(), utf8.Data(), utf8.Data() + utf8.Length());
      return bytes;
    }
    case dadevar::teAnsi: {
      const dadevar::DAdevarA ansi = dadevar::StringToAnsiText(text);
      bytes.assign(ansi.Data(), ansi.Data() + ansi.Length());
      return bytes;
    }
    case dadevar::teUnicode16BE:
      if (withMark) bytes.assign(std::begin(dadevar::Utf16BeBom), std::end(dadevar::Utf16BeBom));
      break;
    // Little-endian UTF-16, which also serves any encoding not named above.
    default:
      if (withMark) bytes.assign(std::begin(dadevar::Utf16LeBom), std::end(dadevar::Utf16LeBom));
      break;
  }
  // The text goes in behind the mark, which already has its final byte order, so the swap must
  // begin at this offset. On a little-endian machine "A" is copied as 41 00 and swapped to 00 41
  // for big-endian.
  const size_t start = bytes.size();
  bytes.resize(start + text.size() * 2);
  std::memcpy(bytes.data() + start, text.data(), text.size() * 2);
  if (encoding == dadevar::teUnicode16BE) {
    dadevar::SwapByteOrder16(bytes.data() + start, static_cast<int64_t>(text.size() * 2));
  }
  return bytes;
}

[[noreturn]] void RaiseConversion(TQJsonDataType kind, const char16_t* target) {
  throw Exception(Format(kMsgCannotConvertValue, DataTypeNames[kind], target));
}

}  // namespace

bool TQJson::ReadAnyDateTime(const char16_t* text, TDateTime& AValue, bool ATryWebForm) {
  // The forms are tried in this order and the first that reads wins. Setters pass false for the
  // web form, while the lenient readers of string nodes pass true.
  return dadevar::ReadDateTimeText(text, AValue) || ReadEpochDateTime(text, AValue) ||
         (ATryWebForm && dadevar::ReadWebDateTime(text, AValue));
}

// ---------------------------------------------------------------- text

std::u16string TQJson::BooleanText(bool AValue) { return AValue ? u"true" : u"false"; }

std::u16string TQJson::Value() const {
  switch (FDataType) {
    case jdtUnknown:
    case jdtNull:
      return u"null";
    case jdtString:
      return FValue.s.Str();
    case jdtInteger:
      return platform::IntToStr(FValue.i);
    case jdtFloat:
      return platform::FloatToStr(FValue.f);
    case jdtBcd:
      return platform::BcdToStr(LoadBcd());
    case jdtBoolean:
      return BooleanText(FValue.b);
    case jdtDateTime:
      return DateTimeValueText(static_cast<double>(FValue.f));
    // Containers have no single value, so their JSON text stands for it.
    default:
      return JsonText();
  }
}

std::u16string TQJson::DateTimeValueText(double AValue) {
  // The pattern follows the value as written: a time that rounds up to
  // midnight needs the date it moves to.
  const double v = platform::RoundToMSecs(AValue);
  // "Is 0" allows the platform's default tolerance of 1e-16.
  auto isZero = [](double x) { return std::fabs(x) <= 1e-16; };
  // With no whole days the time pattern is used, otherwise the date or date-time pattern: 0.25 is
  // a time, 2.0 a date, 2.25 both, and exactly 0 a date. 0.999999999 is less than a tenth of a
  // millisecond short of midnight, rounds to 1.0 and is written as a date.
  const double t = std::trunc(v);
  const std::u16string& pattern = t == 0 ? (isZero(v) ? JsonDatePattern : JsonTimePattern)
                                         : (isZero(v - t) ? JsonDatePattern : JsonDateTimePattern);
  return platform::FormatDateTime(pattern, v);
}

// The node's present kind decides how the text is read. Integer and float share a branch, since
// the number itself picks which of the two the node becomes.
void TQJson::SetValue(std::u16string_view Value) {
  switch (FDataType) {
    case jdtString:
      SetAsString(Value);
      break;
    case jdtBoolean:
      SetAsBoolean(platform::StrToBool(Value));
      break;
    case jdtInteger:
    case jdtFloat: {
      // The reader needs a zero-terminated string, which a view does not promise.
      const std::u16string text(Value);
      const char16_t* p = text.c_str();
      Extended v;
      if (!dadevar::ReadNumber(p, v)) throw Exception(Format(kMsgNotANumber, text));
      const int64_t whole = TruncToInt64(v);
      // A number without a fraction makes an integer node, even if the node was a float: "3.0"
      // stores the integer 3, while "3.5" turns an integer node into a float.
      if (static_cast<Extended>(whole) == v) SetAsInt64(whole);
      else SetAsFloat(v);
      break;
    }
    case jdtDateTime: {
      const std::u16string text(Value);
      TDateTime v;
      if (!ReadAnyDateTime(text.c_str(), v, false)) throw Exception(Format(kMsgNotADateTime, text));
      SetAsDateTime(v);
      break;
    }
    default:
      SetValueFromText(Value);
      break;
  }
}

// ---------------------------------------------------------------- lenient conversions

bool TQJson::TryGetBoolean(bool& AValue) const {
  switch (FDataType) {
    case jdtString:
      return platform::TryStrToBool(FValue.s.View(), AValue);
    case jdtInteger:
      AValue = FValue.i != 0;
      return true;
    case jdtFloat:
    case jdtDateTime:
      // 5e-324 is about the smallest positive double, so zero, and what is no farther from it than
      // that, reads as false.
      AValue = std::fabs(FValue.f) > 5e-324L;
      return true;
    case jdtBcd:
      AValue = platform::BcdToStr(LoadBcd()) != u"0";
      return true;
    case jdtBoolean:
      AValue = FValue.b;
      return true;
    // A null node has no boolean reading, though TryGetInt64 and TryGetFloat give 0 for it.
    default:
      return false;
  }
}

bool TQJson::TryGetInt64(int64_t& AValue) const {
  switch (FDataType) {
    case jdtInteger:
      AValue = FValue.i;
      return true;
    case jdtFloat:
    case jdtDateTime:
      // A value outside the 64-bit range raises EInvalidOp here instead of returning false;
      // TryGetInt64InRange is the form that reports it.
      AValue = TruncToInt64(FValue.f);
      return true;
    case jdtBcd: {
      // The integer digits, when the value lies within 64 bits: a fraction
      // beyond either end of the range puts it outside.
      const std::u16string text = platform::BcdToStr(LoadBcd());
      const std::u16string whole = dadevar::TextBeforeChar(text, u'.', false);
      // For 12.75 this parses "12", which is the result: decimals are truncated like floats.
      if (!platform::TryStrToInt64(whole, AValue)) return false;
      const bool atAnEnd = AValue == std::numeric_limits<int64_t>::max() || AValue == std::numeric_limits<int64_t>::min();
      // 9223372036854775807.5 parses to the largest integer, but its 5 lies beyond the range, so
      // it fails; with .0 it passes. Away from the two ends the fraction does not matter.
      return !atAnEnd || text.find_first_of(u"123456789", whole.size()) == std::u16string::npos;
    }
    case jdtBoolean:
      AValue = FValue.b ? 1 : 0;
      return true;
    case jdtString: {
      Extended v;
      if (!TryGetFloat(v)) return false;
      // Fractions in strings are cut as well: "7.9" gives 7.
      AValue = TruncToInt64(v);
      return true;
    }
    case jdtNull:
      AValue = 0;
      return true;
    default:
      return false;
  }
}

// Floats, dates and strings are the kinds for which TryGetInt64 can raise over the range, so they
// are tested here first and the rest are passed on. A float of 1e30 thus returns false.
bool TQJson::TryGetInt64InRange(int64_t& AValue) const {
  Extended v;
  switch (FDataType) {
    case jdtFloat:
    case jdtDateTime:
      v = FValue.f;
      break;
    case jdtString:
      if (!TryGetFloat(v)) return false;
      break;
    default:
      return TryGetInt64(AValue);
  }
  if (!TruncatesToInt64(v)) return false;
  AValue = static_cast<int64_t>(v);
  return true;
}

bool TQJson::TryGetFloat(Extended& AValue) const {
  switch (FDataType) {
    case jdtNull:
      AValue = 0;
      return true;
    case jdtString:
      return ReadWholeNumber(FValue.s.CStr(), FValue.s.Length(), AValue);
    case jdtInteger:
      AValue = static_cast<Extended>(FValue.i);
      return true;
    case jdtFloat:
    case jdtDateTime:
      AValue = FValue.f;
      return true;
    case jdtBcd:
      AValue = platform::BcdToExtended(LoadBcd());
      return true;
    case jdtBoolean:
      AValue = FValue.b ? 1 : 0;
      return true;
    default:
      return false;
  }
}

bool TQJson::TryGetDateTime(TDateTime& AValue) const {
  switch (FDataType) {
    case jdtUnknown:
    case jdtNull:
      // Unlike in the numeric conversions, an unknown node converts as well. Both kinds give the
      // zero of the date scale, 30 December 1899.
      AValue = 0.0;
      return true;
    case jdtString:
      return !FValue.s.Empty() && ReadAnyDateTime(FValue.s.CStr(), AValue, true);
    case jdtInteger:
      AValue = static_cast<double>(FValue.i);
      return true;
    case jdtFloat:
    case jdtDateTime:
      // A number counts days on the date scale, with the time of day as its fraction: 1.5 is noon
      // on 31 December 1899.
      AValue = static_cast<double>(FValue.f);
      return true;
    case jdtBcd:
      AValue = platform::BcdToDouble(LoadBcd());
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- getters and setters

bool TQJson::AsBoolean() const {
  bool v;
  // RaiseConversion does not return, so v is read only after a conversion has filled it. The other
  // getters of this form rely on the same.
  if (!TryGetBoolean(v)) RaiseConversion(FDataType, u"Boolean");
  return v;
}

int64_t TQJson::AsInt64() const {
  int64_t v;
  if (!TryGetInt64(v)) RaiseConversion(FDataType, u"Numeric");
  return v;
}

// Keeps the low 32 bits of the 64-bit value: 4294967297 reads as 1.
int32_t TQJson::AsInteger() const { return static_cast<int32_t>(AsInt64()); }

Extended TQJson::AsFloat() const {
  Extended v;
  if (!TryGetFloat(v)) RaiseConversion(FDataType, u"Numeric");
  return v;
}

TDateTime TQJson::AsDateTime() const {
  TDateTime v;
  if (!TryGetDateTime(v)) RaiseConversion(FDataType, u"DateTime");
  return v;
}

TBcd TQJson::AsBcd() const {
  if (FDataType == jdtBcd) return LoadBcd();
  // Other kinds go through their text, so a text that is no number is left to StrToBcd.
  return platform::StrToBcd(AsString());
}

void TQJson::SetAsBoolean(bool Value) {
  SetDataType(jdtBoolean);
  FValue.b = Value;
}

void TQJson::SetAsInt64(int64_t Value) {
  SetDataType(jdtInteger);
  FValue.i = Value;
}

void TQJson::SetAsInteger(int32_t Value) { SetAsInt64(Value); }

void TQJson::SetAsFloat(Extended Value) {
  // JSON has no text for NaN or the infinities. The test stands before SetDataType, so a refused
  // value leaves the node as it was.
  if (!std::isfinite(Value)) throw Exception(kMsgNotFinite);
  SetDataType(jdtFloat);
  FValue.f = Value;
}

void TQJson::SetAsBcd(const TBcd& Value) {
  SetDataType(jdtBcd);
  StoreBcd(Value);
}

void TQJson::SetAsDateTime(TDateTime Value) {
  SetDataType(jdtDateTime);
  // Dates share the float member but are cut to double precision, the width in which they are read
  // back.
  FValue.f = static_cast<double>(Value);
}

std::u16string TQJson::AsArray() const {
  if (FDataType != jdtArray) throw Exception(Format(kMsgCannotConvertValue, AsString(), u"Array"));
  return Value();
}

void TQJson::SetAsArray(const std::u16string& Value) {
  SetDataType(jdtArray);
  // The old children go before the text is parsed, so they cannot mix with the new ones; if the
  // parse raises, they are already gone.
  Clear();
  const char16_t* p = Value.c_str();
  ParseNodeText(p);
}

std::u16string TQJson::AsObject() const {
  if (FDataType != jdtObject) throw Exception(Format(kMsgCannotConvertValue, AsString(), u"Object"));
  return Value();
}

// Unlike SetAsArray, this sets no kind itself and leaves the whole text to Parse.
void TQJson::SetAsObject(const std::u16string& Value) { Parse(Value); }

// ---------------------------------------------------------------- kind tests and lookups

bool TQJson::IsBool() const {
  switch (FDataType) {
    case jdtString: {
      bool v;
      return platform::TryStrToBool(FValue.s.View(), v);
    }
    case jdtInteger:
    case jdtFloat:
    case jdtBoolean:
    case jdtDateTime:
      return true;
    default:
      return false;
  }
}

// Here too decimals, booleans and null are left out, although TryGetFloat converts them.
bool TQJson::IsNumeric() const {
  switch (FDataType) {
    case jdtInteger:
    case jdtFloat:
      return true;
    case jdtString: {
      Extended v;
      return platform::TryStrToFloat(FValue.s.View(), v);
    }
    default:
      return false;
  }
}

bool TQJson::IsDateTime() const {
  if (FDataType == jdtDateTime) return true;
  TDateTime v;
  // Only dates and strings qualify; a plain number does not, even though TryGetDateTime would take
  // it as a count of days.
  return FDataType == jdtString && ReadAnyDateTime(FValue.s.CStr(), v, true);
}

bool TQJson::BoolByName(std::u16string_view AName, bool ADefVal) {
  return ReadOrDefault(ItemByName(AName), &TQJson::TryGetBoolean, ADefVal);
}

int64_t TQJson::IntByName(std::u16string_view AName, int64_t ADefVal) {
  // The range-checked form is used so that a number too large for 64 bits counts as a failed read
  // rather than raising EInvalidOp.
  return ReadOrDefault(ItemByName(AName), &TQJson::TryGetInt64InRange, ADefVal);
}

Extended TQJson::FloatByName(std::u16string_view AName, Extended ADefVal) {
  return ReadOrDefault(ItemByName(AName), &TQJson::TryGetFloat, ADefVal);
}

TDateTime TQJson::DateTimeByName(std::u16string_view AName, TDateTime ADefVal) {
  return ReadOrDefault(ItemByName(AName), &TQJson::TryGetDateTime, ADefVal);
}

// ---------------------------------------------------------------- dates in the "/DATE(...)/" form

bool TQJson::ReadEpochDateTime(const char16_t* p, TDateTime& AValue) {
  // With JavaDateUnit 0, "/DATE(86400000)/" is one day after 1 January 1970: 25569 days up to 1970
  // plus 1 give 25570, which is 2 January 1970.
  if (!dadevar::HasPrefixAt(p, u"/DATE", true)) return false;
  p += 5;
  dadevar::SkipWhitespace(p);
  if (*p != u'(') return false;
  ++p;
  dadevar::SkipWhitespace(p);
  int64_t count, zone = 0;
  if (dadevar::ReadInteger(p, count) == 0) return false;
  dadevar::SkipWhitespace(p);
  // The sign is only looked at, not skipped, so that ReadInteger takes it as part of the zone.
  // Without a zone the offset stays 0.
  if (*p == u'+' || *p == u'-') {
    if (dadevar::ReadInteger(p, zone) == 0) return false;
    dadevar::SkipWhitespace(p);
  }
  // Reading ends at the parenthesis; what follows it is not examined.
  if (*p != u')') return false;
  // Counted in milliseconds from 30 December 1899, the zone's hours
  // included, so that a time before that day reads as the date scale has it
  // there (its fraction runs away from zero). A value outside the years 1 to
  // 9999 fails, as it could not be written again; the bounds first keep the
  // sum within 64 bits.
  constexpr int64_t kMaxCount = 1000000000000000LL, kMaxZone = 1000000;
  // At these bounds the largest product, 10^15 times 1000, is 10^18, and the zone adds at most 3.6
  // * 10^12, well below the 64-bit limit of about 9.2 * 10^18.
  if (count > kMaxCount || count < -kMaxCount || zone > kMaxZone || zone < -kMaxZone) return false;
  // When JavaDateUnit is not 0, counts up to ten thousand million are seconds: 1700000000 is
  // multiplied by 1000, while 1700000000000 is already in milliseconds. Negative counts fall under
  // the seconds rule as well.
  const bool inSeconds = JavaDateUnit != 0 && count <= 10000000000LL;
  const int64_t msecs = count * (inSeconds ? 1000 : 1) + zone * 3600000 +
                        int64_t{platform::UnixDateDelta} * platform::MSecsPerDay;
  const double v = platform::MSecsToDateTime(msecs);
  if (!platform::IsValidDateTime(v)) return false;
  // Written only on success, so a failed attempt leaves AValue alone for the next form.
  AValue = v;
  return true;
}

// ---------------------------------------------------------------- bytes

void EncodeHexValue(const TBytes& ABytes, std::u16string& AText) { AText = dadevar::BytesToHex(ABytes, false); }

void DecodeHexValue(const std::u16string& AText, TBytes& ABytes) { ABytes = dadevar::HexToBytes(AText); }

void EncodeBase64Value(const TBytes& ABytes, std::u16string& AText) {
  // The codec is not called for empty input; empty bytes and empty text stand for each other.
  AText = ABytes.empty() ? std::u16string() : platform::EncodeBase64(ABytes);
}

void DecodeBase64Value(const std::u16string& AText, TBytes& ABytes) {
  ABytes = AText.empty() ? TBytes() : platform::DecodeBase64(AText);
}

TBytes TQJson::BytesFromValue(const TBytesDecoder& ADecoder, dadevar::TTextEncoding AFallback,
                              bool AWithMark) const {
  TBytes bytes;
  if (FDataType == jdtString) {
    const std::u16string text = FValue.s.Str();
    try {
      ADecoder(text, bytes);
    } catch (const std::bad_alloc&) {
      throw;  // no verdict on the text
    } catch (...) {
      // Clearing also drops bytes the decoder may have stored before it threw.
      bytes.clear();  // an undecodable text falls back to its own encoding
    }
    // A decoder that returns nothing for a text that is not empty counts as failed too. An empty
    // string gives no bytes, and no mark either.
    if (bytes.empty() && !text.empty()) bytes = EncodeTextBytes(text, AFallback, AWithMark);
    return bytes;
  }
  if (FDataType == jdtArray) {
    bytes.reserve(static_cast<size_t>(Count()));
    for (const TQJson* c : *this) {
      // Each element must be an integer node from 0 to 255; a 256 or a float such as 1.0 raises
      // for the whole array.
      if (c->FDataType != jdtInteger || c->FValue.i < 0 || c->FValue.i > 255) {
        throw Exception(Format(kMsgCannotConvertType, u"jdtArray", u"Bytes"));
      }
      bytes.push_back(static_cast<uint8_t>(c->FValue.i));
    }
    return bytes;
  }
  throw Exception(Format(kMsgCannotConvertType, DataTypeNames[FDataType], u"Bytes"));
}

void TQJson::BytesToValue(const TBytesEncoder& AEncoder, const TBytes& ABytes) {
  std::u16string text;
  // Encoding comes before the node is touched, so an encoder that throws leaves the old value in
  // place.
  AEncoder(ABytes, text);
  SetAsString(text);
}

TBytes TQJson::AsBytes() const {
  // JsonBytesDecoder, when set, replaces the hex decoder. It must match JsonBytesEncoder, used by
  // the setter, or bytes will not come back as they were stored. Text that cannot be decoded comes
  // back as UTF-16 with a mark.
  return BytesFromValue(JsonBytesDecoder ? JsonBytesDecoder : TBytesDecoder(DecodeHexValue),
                        dadevar::teUnicode16LE, true);
}
void TQJson::SetAsBytes(const TBytes& Value) {
  BytesToValue(JsonBytesEncoder ? JsonBytesEncoder : TBytesEncoder(EncodeHexValue), Value);
}
// The fixed hex and Base64 forms ignore the replaceable pair and fall back to UTF-8 without a
// mark.
TBytes TQJson::AsHexBytes() const { return BytesFromValue(DecodeHexValue, dadevar::teUTF8, false); }
void TQJson::SetAsHexBytes(const TBytes& Value) { BytesToValue(EncodeHexValue, Value); }
TBytes TQJson::AsBase64Bytes() const { return BytesFromValue(DecodeBase64Value, dadevar::teUTF8, false); }
void TQJson::SetAsBase64Bytes(const TBytes& Value) { BytesToValue(EncodeBase64Value, Value); }

}  // namespace vozaz
