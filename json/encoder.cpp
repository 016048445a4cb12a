// The encoder: a node and its subtree as JSON text, compact or formatted with
// CR LF line breaks and a caller's indent, through one string builder per
// call. Every value is written with a comma after it and the last comma of a
// list is taken back, so no look-ahead is needed for children that the
// settings leave out.
#include <cmath>
#include <string>

#include "json/vozaz.h"
#include "platform/bcd.h"
#include "platform/format.h"
#include "text/scanning.h"
#include "text/string_builder.h"

namespace vozaz {

using dadevar::TDAdevarCatHelperW;

namespace {

constexpr char16_t kLineBreak[] = u"\r\n";
// What is taken back off the end of an object's text before its closing brace.
constexpr char16_t kTrailingBlanks[] = u" \t\n\r";

// The date-time of 1970-01-01 00:00, and milliseconds a day.
constexpr double kUnixEpoch = 25569;
constexpr double kMsPerDay = 86400000;

}  // namespace

// One encoding call: the root, the builder, the settings and the indent.
class TJsonWriter {
 public:
  TJsonWriter(TDAdevarCatHelperW& ABuilder, TJsonEncodeSettings ASettings, std::u16string_view AIndent,
              const TQJson* ARoot)
      : FBuilder(ABuilder),
        FSettings(ASettings),
        FIndent(AIndent),
        FRoot(ARoot),
        FDoFormat(ASettings.Contains(jesDoFormat)),
        FWithComment(ASettings.Contains(jesWithComment)),
        FIgnoreDefault(ASettings.Contains(jesIgnoreDefault)),
        FOmitNull(FIgnoreDefault || ASettings.Contains(jesIgnoreNull)) {}

  void WriteNode(const TQJson* N, int ALevel) {
    if (FWithComment && HasCommentIn(N, jcsBeforeName)) WriteCommentLines(N);
    if (N->FParent != nullptr && N->FParent->FDataType != jdtArray && N != FRoot) {
      if (FDoFormat) WriteIndent(ALevel);
      FBuilder.Cat(u'"');
      TQJson::JsonCat(FBuilder, N->FName.View(), FSettings);
      FBuilder.Cat(u"\":", 2);
    }
    switch (N->FDataType) {
      case jdtUnknown:
      case jdtNull:
        if (FSettings.Contains(jesNullAsString)) FBuilder.Cat(u"\"\"", 2);
        else FBuilder.Cat(u"null", 4);
        break;
      case jdtString:
        FBuilder.Cat(u'"');
        TQJson::JsonCat(FBuilder, N->FValue.s.View(), FSettings);
        FBuilder.Cat(u'"');
        break;
      case jdtInteger:
        FBuilder.Cat(N->FValue.i);
        break;
      case jdtFloat: {
        char16_t text[platform::FloatToStrMaxLength];
        FBuilder.Cat(text, static_cast<int64_t>(platform::FloatToChars(N->FValue.f, text)));
        break;
      }
      case jdtBcd:
        WriteBcd(N->LoadBcd());
        break;
      case jdtBoolean:
        if (N->FValue.b) FBuilder.Cat(u"true", 4);
        else FBuilder.Cat(u"false", 5);
        break;
      case jdtDateTime:
        FBuilder.Cat(u'"');
        if (FSettings.Contains(jesJavaDateTime)) WriteJavaDate(static_cast<double>(N->FValue.f));
        else FBuilder.Cat(TQJson::DateTimeValueText(static_cast<double>(N->FValue.f)));
        FBuilder.Cat(u'"');
        break;
      case jdtArray:
        WriteArray(N, ALevel);
        break;
      case jdtObject:
        WriteObject(N, ALevel);
        break;
    }
    if (FWithComment && HasCommentIn(N, jcsAfterValue)) {
      WriteCommentLines(N);
      if (FDoFormat) WriteIndent(ALevel);
    }
    FBuilder.Cat(u',');
  }

 private:
  // Scalar elements stay on the array's line; each container element starts
  // a new indented line.
  void WriteArray(const TQJson* N, int ALevel) {
    FBuilder.Cat(u'[');
    bool brokeLine = false;
    bool wroteChild = false;
    for (const TQJson* child : *N) {
      if (IsOmitted(child)) continue;
      if (FDoFormat && TQJson::IsContainerKind(child->FDataType)) {
        FBuilder.Cat(kLineBreak, 2);
        WriteIndent(ALevel + 1);
        brokeLine = true;
      }
      WriteNode(child, ALevel + 1);
      wroteChild = true;
    }
    if (wroteChild) FBuilder.Back(1);
    if (brokeLine) {
      FBuilder.Cat(kLineBreak, 2);
      WriteIndent(ALevel);
    }
    FBuilder.Cat(u']');
  }

  // Formatted, each member stands on a line of its own.
  void WriteObject(const TQJson* N, int ALevel) {
    FBuilder.Cat(u'{');
    if (FDoFormat) FBuilder.Cat(kLineBreak, 2);
    bool wroteChild = false;
    for (const TQJson* child : *N) {
      if (IsOmitted(child)) continue;
      WriteNode(child, ALevel + 1);
      wroteChild = true;
      if (FDoFormat) FBuilder.Cat(kLineBreak, 2);
    }
    if (!wroteChild) {
      FBuilder.BackIf(kTrailingBlanks);
    } else {
      if (FDoFormat) FBuilder.BackIf(kTrailingBlanks);
      FBuilder.Back(1);
      if (FDoFormat) {
        // A comment after the last value ends in a line break and an indent.
        FBuilder.BackIf(kTrailingBlanks);
        FBuilder.Cat(kLineBreak, 2);
        WriteIndent(ALevel);
      }
    }
    FBuilder.Cat(u'}');
  }

  bool IsOmitted(const TQJson* C) const {
    if (!FOmitNull) return false;
    switch (C->FDataType) {
      case jdtUnknown:
      case jdtNull:
        return true;
      case jdtString:
        return FIgnoreDefault && C->FValue.s.Empty();
      case jdtInteger:
        return FIgnoreDefault && C->FValue.i == 0;
      case jdtFloat:
        return FIgnoreDefault && std::fabs(C->FValue.f) <= 1e-16L;
      case jdtBoolean:
        return FIgnoreDefault && !C->FValue.b;
      case jdtDateTime:
        return FIgnoreDefault && std::fabs(C->FValue.f) <= 1e-12L;
      case jdtArray:
      case jdtObject:
        return FIgnoreDefault && C->Count() == 0;
      case jdtBcd:
        return false;
    }
    return false;
  }

  // Whether N's comment is written at `AWhere`: an inherited style is the
  // encoding root's.
  bool HasCommentIn(const TQJson* N, TQJsonCommentStyle AWhere) const {
    if (N->FExtras == nullptr || N->FExtras->comment.Empty()) return false;
    const TQJsonCommentStyle style = N->FCommentStyle == jcsInherited ? FRoot->FCommentStyle : N->FCommentStyle;
    return style == AWhere;
  }

  // Each line of the comment as a // line comment, not indented. An empty
  // line is kept as // alone, so the line count survives a reading back.
  void WriteCommentLines(const TQJson* N) {
    const char16_t* p = N->FExtras->comment.CStr();
    std::u16string line;
    while (*p != 0) {
      dadevar::ReadLineClipped(p, false, INT32_MAX, line, 0);
      if (line.empty()) p += *p == u'\r' ? 2 : 1;  // the reader stays on an empty line's break
      FBuilder.Cat(u"//", 2).Cat(line).Cat(kLineBreak, 2);
    }
  }

  // "/DATE(ms)/", or "/DATE(ms+z)/" with a zone of -12 to 12 hours (ms then
  // counted from the zone's midnight, in seconds when JavaDateUnit is 1).
  // Milliseconds are rounded, not truncated: most millisecond date-times are
  // not exact in binary, and truncation would write many of them, such as
  // every one read from this form, a millisecond early. The arithmetic stays
  // in floating point until the end, so no date can overflow an integer.
  void WriteJavaDate(double D) {
    double ms = std::round((D - kUnixEpoch) * kMsPerDay);
    FBuilder.Cat(u"/DATE(", 6);
    const int zone = JavaDateZoneHours;
    const bool zoned = zone >= -12 && zone <= 12;
    if (zoned) ms -= zone * 3600000.0;
    int64_t count = std::llround(ms);
    if (zoned && JavaDateUnit == 1) count /= 1000;
    FBuilder.Cat(count);
    if (zoned) {
      if (zone >= 0) FBuilder.Cat(u'+');
      FBuilder.Cat(int64_t{zone});
    }
    FBuilder.Cat(u")/", 2);
  }

  void WriteBcd(const TBcd& AValue) {
    char16_t text[platform::BcdToStrMaxLength];
    const size_t length = platform::BcdToChars(AValue, text);
    // No length means a malformed record, for which BcdToStr raises.
    if (length == 0) FBuilder.Cat(platform::BcdToStr(AValue));
    else FBuilder.Cat(text, static_cast<int64_t>(length));
  }

  void WriteIndent(int ALevel) {
    if (FIndent.empty()) return;
    const size_t length = FIndent.size() * static_cast<size_t>(ALevel);
    while (FIndents.size() < length) FIndents.append(FIndent);
    FBuilder.Cat(FIndents.data(), static_cast<int64_t>(length));
  }

  TDAdevarCatHelperW& FBuilder;
  const TJsonEncodeSettings FSettings;
  const std::u16string_view FIndent;
  const TQJson* const FRoot;
  const bool FDoFormat;
  const bool FWithComment;
  const bool FIgnoreDefault;
  const bool FOmitNull;
  // FIndent repeated for the deepest level written so far.
  std::u16string FIndents;
};

void TQJson::EncodeTo(TDAdevarCatHelperW& ABuilder, TJsonEncodeSettings ASettings, std::u16string_view AIndent) const {
  TJsonWriter(ABuilder, ASettings, AIndent, this).WriteNode(this, 0);
}

std::u16string TQJson::Encode(TJsonEncodeSettings ASettings, std::u16string_view AIndent) const {
  TDAdevarCatHelperW builder;
  EncodeTo(builder, ASettings, AIndent);
  builder.Back(1);  // the comma after the root's value
  return builder.Value();
}

std::u16string TQJson::Encode(bool ADoFormat, bool ADoEscape, std::u16string_view AIndent) const {
  TJsonEncodeSettings settings;
  if (ADoFormat) settings.Include(jesDoFormat);
  if (ADoEscape) settings.Include(jesDoEscape);
  return Encode(settings, AIndent);
}

std::u16string TQJson::AsJson() const { return Encode(true, false, u"  "); }

// The Value text of arrays and objects.
std::u16string TQJson::JsonText() const { return AsJson(); }

std::u16string TQJson::ToString() const { return AsString(); }

std::u16string TQJson::EncodeDateTime(TDateTime AValue) {
  const double v = AValue;
  const double whole = std::trunc(v);
  const std::u16string* pattern;
  if (whole == 0) pattern = std::fabs(v) <= 1e-12 ? &JsonDatePattern : &JsonTimePattern;
  else pattern = std::fabs(v - whole) <= 1e-16 ? &JsonDatePattern : &JsonDateTimePattern;
  return platform::FormatDateTime(*pattern, AValue);
}

}  // namespace vozaz
