// The encoder: a node and its subtree as JSON text, compact or formatted with
// CR LF line breaks and a caller's indent, through one string builder per
// call. Every value is written with a comma after it and the last comma of a
// list is taken back, so no look-ahead is needed for children that the
// settings leave out.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/escape.h"
#include "json/vozaz.h"
#include "platform/bcd.h"
#include "platform/format.h"
#include "text/scanning.h"
#include "text/string_builder.h"

namespace vozaz {

using dadevar::TDAdevarCatHelperW;

namespace {

constexpr char16_t kLineBreak[] = u"\r\n";
// Around names and strings; constants, so their lengths are known when compiled.
constexpr std::u16string_view kQuote = u"\"";
constexpr std::u16string_view kNameEnd = u"\":";
// What a comment after an object's last value leaves before the closing brace.
constexpr char16_t kTrailingBlanks[] = u" \t\n\r";

// Room kept free ahead of each child; see KeepHeadroom.
constexpr int64_t kHeadroom = 4096;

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
        FEscaper(ASettings),
        FIndent(AIndent),
        FRoot(ARoot),
        FDoFormat(ASettings.Contains(jesDoFormat)),
        FWithComment(ASettings.Contains(jesWithComment)),
        FIgnoreDefault(ASettings.Contains(jesIgnoreDefault)),
        FOmitNull(FIgnoreDefault || ASettings.Contains(jesIgnoreNull)) {}

  // `AMember`: N is a member of an object (and not the encoding root), so its
  // name is written.
  void WriteNode(const TQJson* N, int ALevel, bool AMember) {
    if (FWithComment && HasCommentIn(N, jcsBeforeName)) WriteCommentLines(N);
    if (AMember) {
      if (FDoFormat) WriteIndent(ALevel);
      FEscaper.Append(FBuilder, kQuote, N->FName.View(), kNameEnd);
    }
    switch (N->FDataType) {
      case jdtUnknown:
      case jdtNull:
        if (FSettings.Contains(jesNullAsString)) FBuilder.Cat(u"\"\"", 2);
        else FBuilder.Cat(u"null", 4);
        break;
      case jdtString:
        FEscaper.Append(FBuilder, kQuote, N->FValue.s.View(), kQuote);
        break;
      case jdtInteger:
        FBuilder.Cat(N->FValue.i);
        break;
      case jdtFloat:
        WriteFloat(N->FValue.f);
        break;
      case jdtBcd:
        WriteBcd(N->LoadBcd());
        break;
      case jdtBoolean:
        if (N->FValue.b) FBuilder.Cat(u"true", 4);
        else FBuilder.Cat(u"false", 5);
        break;
      case jdtDateTime:
        WriteDateTime(static_cast<double>(N->FValue.f));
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
    for (const TQJson* const* item = N->begin(); item != N->end(); ++item) {
      const TQJson* child = *item;
      PrefetchNext(item, N->end());
      if (IsOmitted(child)) continue;
      KeepHeadroom();
      if (FDoFormat && TQJson::IsContainerKind(child->FDataType)) {
        FBuilder.Cat(kLineBreak, 2);
        WriteIndent(ALevel + 1);
        brokeLine = true;
      }
      WriteNode(child, ALevel + 1, false);
      wroteChild = true;
    }
    if (wroteChild) FBuilder.Back(1);
    if (brokeLine) {
      FBuilder.Cat(kLineBreak, 2);
      WriteIndent(ALevel);
    }
    FBuilder.Cat(u']');
  }

  // Formatted, each member stands on a line of its own. The line break goes
  // before each member rather than after it, so the end of the list is only
  // its comma to take back. Values never end in white space; only a comment
  // after the last value leaves a line break and an indent to take back.
  void WriteObject(const TQJson* N, int ALevel) {
    FBuilder.Cat(u'{');
    bool wroteChild = false;
    for (const TQJson* const* item = N->begin(); item != N->end(); ++item) {
      const TQJson* child = *item;
      PrefetchNext(item, N->end());
      if (IsOmitted(child)) continue;
      KeepHeadroom();
      if (FDoFormat) FBuilder.Cat(kLineBreak, 2);
      WriteNode(child, ALevel + 1, true);
      wroteChild = true;
    }
    if (wroteChild) {
      FBuilder.Back(1);
      if (FDoFormat) {
        if (FWithComment) FBuilder.BackIf(kTrailingBlanks);
        FBuilder.Cat(kLineBreak, 2);
        WriteIndent(ALevel);
      }
    }
    FBuilder.Cat(u'}');
  }

  // Nodes lie scattered in memory: fetching the next sibling while this one
  // is written hides most of the wait for it.
  static void PrefetchNext(const TQJson* const* AItem, const TQJson* const* AEnd) {
    if (AItem + 1 != AEnd) __builtin_prefetch(AItem[1]);
  }

  // The builder grows by a fixed block at a time, and a reallocation may copy
  // the whole text; growing by at least the text's own size instead keeps
  // the copying of a large document linear in its size.
  void KeepHeadroom() {
    if (FBuilder.Last() - FBuilder.Current() < kHeadroom) FBuilder.IncSize(FBuilder.Position() + kHeadroom);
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
    const CompactString* comment = N->CommentText();
    if (comment == nullptr || comment->Empty()) return false;
    const TQJsonCommentStyle style = N->CommentStyle() == jcsInherited ? FRoot->CommentStyle() : N->CommentStyle();
    return style == AWhere;
  }

  // Each line of the comment as a // line comment, not indented. An empty
  // line is kept as // alone, so the line count survives a reading back.
  void WriteCommentLines(const TQJson* N) {
    const char16_t* p = N->CommentText()->CStr();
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

  // The rarer values are written out of line, which keeps the buffers they
  // need out of the recursive writer's stack frame.
  [[gnu::noinline]] void WriteDateTime(double AValue) {
    FBuilder.Cat(u'"');
    if (FSettings.Contains(jesJavaDateTime)) WriteJavaDate(AValue);
    else FBuilder.Cat(TQJson::DateTimeValueText(AValue));
    FBuilder.Cat(u'"');
  }

  [[gnu::noinline]] void WriteFloat(Extended AValue) {
    char16_t text[platform::FloatToStrMaxLength];
    FBuilder.Cat(text, static_cast<int64_t>(platform::FloatToChars(AValue, text)));
  }

  [[gnu::noinline]] void WriteBcd(const TBcd& AValue) {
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
  const TJsonEscaper FEscaper;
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
  TJsonWriter(ABuilder, ASettings, AIndent, this).WriteNode(this, 0, false);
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
